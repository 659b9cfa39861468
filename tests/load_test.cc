// A listing of over 1 GB to a regular file: complete, exact in size and in number of partitions.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testsupport/program_run.h"
#include "testsupport/stirling.h"

namespace partitions {
namespace {

// Empty lines in the file: CR LF at its start or right after a line end. Read in chunks.
std::uint64_t CountEmptyLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  std::uint64_t empty = 0;
  char before = '\n';  // the character before the last one seen
  char last = '\0';
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      char c = chunk[static_cast<std::size_t>(i)];
      if (c == '\n' && last == '\r' && before == '\n') ++empty;
      before = last;
      last = c;
    }
  }
  return empty;
}

TEST(LoadHeavy, OverAGigabyteIsWrittenWhole) {
  const int n = 14;
  const int k = 8;
  const std::uint64_t bytes = ListingBytes(n, k);
  ASSERT_GT(bytes, 1000000000u);
  ScratchDir dir;
  if (std::filesystem::space(dir.path()).available < bytes + (256u << 20)) {
    GTEST_SKIP() << "needs " << bytes << " bytes free in " << dir.path();
  }
  dir.Write("partitions.in", std::to_string(n) + " " + std::to_string(k));
  // Room for the whole listing, and time for a slow disk.
  RunResult run = RunProgram(PARTITIONS_PROGRAM, dir.path(), {}, {}, {}, RunBounds{2 * bytes, 600});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::filesystem::file_size(dir.File("partitions.out")), bytes);
  EXPECT_EQ(CountEmptyLines(dir.File("partitions.out")), Stirling2(n, k));
}

}  // namespace
}  // namespace partitions
