// The runner of the built program: its bounds and the environment it gives the program.

#include "testsupport/program_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/listing_model.h"
#include "testsupport/same_bytes.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/stop_line.h"

namespace partitions {
namespace {

// Every run is bounded: one that would write past its bound of bytes stops there (27), and one
// that never ends (its input a pipe that nobody opens) is killed when its time is up.
TEST(ProgramRun, EveryRunIsBounded) {
  ScratchDir large;
  large.Write("partitions.in", "13 4");
  RunResult run = RunProgram(PARTITIONS_PROGRAM, large.path(), {}, {}, {}, RunBounds{1 << 20, 60});
  EXPECT_TRUE(IsStop(run, 27, CheckSite::kWriteBatch));
  EXPECT_TRUE(SameBytes(large.Read("partitions.out"), ListingModel(13, 4, 1 << 20).Text()));

  ScratchDir stuck;
  ASSERT_EQ(mkfifo(stuck.File("partitions.in").c_str(), 0600), 0);
  run = RunProgram(PARTITIONS_PROGRAM, stuck.path(), {}, {}, {}, RunBounds{1 << 20, 1});
  EXPECT_TRUE(run.timed_out);
  EXPECT_FALSE(run.exited);
}

// The runner's environment for the program: an added name replaces the inherited one, LD_PRELOAD
// is extended with the inherited libraries after the added ones, and nothing else is dropped.
TEST(ProgramRun, AddedEnvironmentReplacesButExtendsThePreload) {
  const struct {
    const char* name;
    std::vector<std::string> inherited;
    std::vector<std::string> added;
    std::vector<std::string> expected;  // in any order
  } kCases[] = {
      {"preload inherited",
       {"A=1", "LD_PRELOAD=libfake.so", "B=2"},
       {"LD_PRELOAD=shim.so", "A=9"},
       {"B=2", "LD_PRELOAD=shim.so libfake.so", "A=9"}},
      {"nothing preloaded",
       {"PATH=/bin"},
       {"LD_PRELOAD=shim.so"},
       {"PATH=/bin", "LD_PRELOAD=shim.so"}},
      {"nothing added", {"LD_PRELOAD=libfake.so", "X="}, {}, {"LD_PRELOAD=libfake.so", "X="}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<char*> inherited;
    for (const std::string& e : c.inherited) inherited.push_back(const_cast<char*>(e.c_str()));
    inherited.push_back(nullptr);
    std::vector<std::string> got = ChildEnvironment(c.added, inherited.data());
    std::vector<std::string> expected = c.expected;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

// An ELF file's header and program headers, as bytes: 64-bit or 32-bit, in either byte order,
// with one program header of each of `types` (3 the interpreter, 1 a loaded segment).
std::string ElfImage(bool wide, bool big_end, const std::vector<std::uint32_t>& types) {
  const std::size_t header = wide ? 64 : 52;
  const std::size_t entry = wide ? 56 : 32;
  std::string image(header + entry * types.size(), '\0');
  auto put = [&](std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      image[at + (big_end ? size - 1 - i : i)] = static_cast<char>(value >> (8 * i) & 0xff);
    }
  };
  image.replace(0, 4,
                "\x7f"
                "ELF");
  image[4] = wide ? 2 : 1;
  image[5] = big_end ? 2 : 1;
  put(wide ? 0x20 : 0x1c, header, wide ? 8 : 4);  // where the program headers start
  put(wide ? 0x36 : 0x2a, entry, 2);
  put(wide ? 0x38 : 0x2c, types.size(), 2);
  for (std::size_t i = 0; i < types.size(); ++i) put(header + i * entry, types[i], 4);
  return image;
}

// A program takes a preloaded library only when its headers name an interpreter, whatever its
// word size and byte order; what is no ELF program, or is cut short, takes none.
TEST(ProgramRun, ADynamicallyLinkedProgramIsToldByItsInterpreter) {
  const struct {
    const char* name;
    std::string bytes;
    bool dynamic;
  } kCases[] = {
      {"64-bit, little-endian, interpreter after a segment", ElfImage(true, false, {1, 3}), true},
      {"64-bit, big-endian, interpreter", ElfImage(true, true, {3}), true},
      {"32-bit, little-endian, interpreter", ElfImage(false, false, {1, 3}), true},
      {"32-bit, big-endian, interpreter", ElfImage(false, true, {3, 1}), true},
      {"64-bit, segments alone (static)", ElfImage(true, false, {1, 1}), false},
      {"32-bit, big-endian, segments alone", ElfImage(false, true, {1}), false},
      {"cut inside its program header", ElfImage(true, false, {3}).substr(0, 66), false},
      {"a script", "#!/bin/sh\n" + std::string(100, ' '), false},
  };
  ScratchDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    dir.Write("program", c.bytes);
    EXPECT_EQ(IsLinkedDynamically(dir.File("program")), c.dynamic);
  }
}

}  // namespace
}  // namespace partitions
