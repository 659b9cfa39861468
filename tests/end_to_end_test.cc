// The built program, run as a user runs it: in a directory of its own, files in and out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_run.h"
#include "tests/stop_line.h"
#include "tests/stirling.h"

namespace {

const char kIn[] = "partitions.in";
const char kOut[] = "partitions.out";
const std::string kThreeIntoTwo = "1 3 \r\n2 \r\n\r\n1 \r\n2 3 \r\n\r\n1 2 \r\n3 \r\n\r\n";

RunResult RunIn(const ScratchDir& dir, const std::vector<std::string>& args = {},
                const ChildSetup& setup = {}) {
  return RunProgram(PARTITIONS_PROGRAM, dir.path(), args, setup);
}

// Groups in a listing: each ends with an empty line, i.e. with CR LF right after a line end.
std::uint64_t CountGroups(const std::string& text) {
  std::uint64_t groups = 0;
  for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos;
       at = text.find("\r\n\r\n", at + 4)) {
    ++groups;
  }
  return groups;
}

TEST(EndToEnd, ListsThePartitionsAndSaysNothing) {
  const struct {
    const char* name;
    std::string input;
    std::string listing;
  } kCases[] = {
      {"one line", "3 2", kThreeIntoTwo},
      {"two lines", "3\r\n2\r\n", kThreeIntoTwo},
      {"text after the second number", "3 2 $$ \xff garbage", kThreeIntoTwo},
      {"empty input is N = K = 0", "", "\r\n"},
      {"only N is K = 0", "5", ""},
      {"hex input", "$3 0x2", kThreeIntoTwo},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(kIn, c.input);
    dir.Write(kOut, "old content that must go");
    RunResult run = RunIn(dir, {"--ignored", "arguments"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.Read(kOut), c.listing);
  }
}

TEST(EndToEnd, CountsMatchTheStirlingNumbers) {
  for (auto [n, k] : {std::pair{10, 5}, {10, 10}, {12, 11}, {9, 2}}) {
    ScratchDir dir;
    dir.Write(kIn, std::to_string(n) + " " + std::to_string(k));
    RunResult run = RunIn(dir);
    ASSERT_EQ(run.status, 0);
    std::string listing = dir.Read(kOut);
    EXPECT_EQ(CountGroups(listing), Stirling2(n, k)) << n << " " << k;
    EXPECT_EQ(listing.size(), ListingBytes(n, k)) << n << " " << k;
  }
}

TEST(EndToEnd, SampleInputRuns) {
  ScratchDir dir;
  std::filesystem::copy_file(std::string(PARTITIONS_SAMPLE_DIR) + "/partitions.in", dir.File(kIn));
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(CountGroups(dir.Read(kOut)), Stirling2(5, 3));
}

// An input that cannot be opened: its code, and "partitions.out" neither created nor touched.
TEST(EndToEnd, UnopenableInputLeavesTheOutputAlone) {
  const struct {
    const char* name;
    const char* link_to;  // "partitions.in" is a symbolic link to this; none when null
    int code;
  } kCases[] = {
      {"missing", nullptr, 2},
      {"dangling link", "nowhere", 2},
      {"link that loops", kIn, 40},
  };
  for (const auto& c : kCases) {
    for (bool old_output : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (old_output ? ", old output" : ", no output"));
      ScratchDir dir;
      if (c.link_to != nullptr) std::filesystem::create_symlink(c.link_to, dir.File(kIn));
      if (old_output) dir.Write(kOut, "old");
      EXPECT_TRUE(IsStop(RunIn(dir), c.code));
      EXPECT_EQ(dir.Exists(kOut), old_output);
      if (old_output) {
        EXPECT_EQ(dir.Read(kOut), "old");
      }
    }
  }
}

TEST(EndToEnd, MalformedNumberStopsWith106AndAnEmptyOutput) {
  for (const char* input : {"3 q", "3 2x", "q 2", "3 +", "99999999999 1"}) {
    ScratchDir dir;
    dir.Write(kIn, input);
    dir.Write(kOut, "old");
    EXPECT_TRUE(IsStop(RunIn(dir), 106)) << input;
    EXPECT_TRUE(dir.Exists(kOut));
    EXPECT_EQ(dir.Read(kOut), "") << input;
  }
}

TEST(EndToEnd, LocationNamesTheFailedCheckTheSameInEveryRun) {
  ScratchDir missing;
  ScratchDir malformed;
  malformed.Write(kIn, "x");
  std::string first = RunIn(missing).out;
  EXPECT_EQ(RunIn(missing).out, first);
  std::string other = RunIn(malformed).out;
  EXPECT_EQ(RunIn(malformed).out, other);
  ASSERT_EQ(first.size(), 31u);
  ASSERT_EQ(other.size(), 31u);
  EXPECT_NE(first.substr(21, 8), other.substr(21, 8));
}

TEST(EndToEnd, InputDirectoryFailsOnRead) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File(kIn));
  EXPECT_TRUE(IsStop(RunIn(dir), 21));
  EXPECT_TRUE(dir.Exists(kOut));
  EXPECT_EQ(dir.Read(kOut), "");
}

TEST(EndToEnd, OutputDirectoryFailsOnCreate) {
  ScratchDir dir;
  dir.Write(kIn, "3 2");
  std::filesystem::create_directory(dir.File(kOut));
  EXPECT_TRUE(IsStop(RunIn(dir), 21));
  EXPECT_EQ(dir.Read(kIn), "3 2");
}

TEST(EndToEnd, OutputThatIsTheInputIsRefusedBeforeAnythingIsCut) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    ScratchDir dir;
    dir.Write(kIn, "3 2\n");
    if (hard) {
      std::filesystem::create_hard_link(dir.File(kIn), dir.File(kOut));
    } else {
      std::filesystem::create_symlink(kIn, dir.File(kOut));
    }
    EXPECT_TRUE(IsStop(RunIn(dir), 16));
    EXPECT_EQ(dir.Read(kIn), "3 2\n");
  }
}

TEST(EndToEnd, FullDeviceFailsAsSoonAsAnythingIsWritten) {
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/full", dir.File(kOut));
  dir.Write(kIn, "3 2");
  EXPECT_TRUE(IsStop(RunIn(dir), 28));
  dir.Write(kIn, "5 0");  // writes nothing
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(EndToEnd, NullDeviceTakesTheListing) {
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/null", dir.File(kOut));
  dir.Write(kIn, "9 4");
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

// Permissions bind root only through another user: as root, the child runs as "nobody", from a
// copy of the program in the scratch directory (the build tree may be closed to that user).
TEST(EndToEnd, PermissionDeniedStopsWith13) {
  const bool root = geteuid() == 0;
  ChildSetup as_user = [root] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(202);
  };
  for (bool input_side : {true, false}) {
    SCOPED_TRACE(input_side ? "input unreadable" : "output directory not writable");
    ScratchDir dir;
    std::filesystem::copy_file(PARTITIONS_PROGRAM, dir.File("partitions"));
    dir.Write(kIn, "3 2");
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    if (input_side) {
      fs::permissions(dir.File(kIn), fs::perms::none);
    } else {
      fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    }
    RunResult run = RunProgram(dir.File("partitions"), dir.path(), {}, as_user);
    EXPECT_TRUE(IsStop(run, 13));
    EXPECT_FALSE(dir.Exists(kOut));
    fs::permissions(dir.path(), fs::perms::owner_all);
  }
}

// The child may write no more than `bytes` to any file.
ChildSetup FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

TEST(EndToEnd, FileSizeLimitStopsWith27KeepingExactlyWhatFitted) {
  // In the last buffer written at close, in a buffer in mid-run, and on a buffer boundary.
  for (auto [input, limit] : {std::pair{"3 2", 10}, {"7 3", 1000}, {"7 3", 1024}}) {
    ScratchDir full;
    full.Write(kIn, input);
    ASSERT_EQ(RunIn(full).status, 0);
    std::string listing = full.Read(kOut);
    ASSERT_GT(listing.size(), static_cast<std::size_t>(limit));

    ScratchDir dir;
    dir.Write(kIn, input);
    RunResult run = RunIn(dir, {}, FileSizeLimit(static_cast<rlim_t>(limit)));
    EXPECT_TRUE(IsStop(run, 27)) << input << " limit " << limit;
    EXPECT_EQ(dir.Read(kOut), listing.substr(0, static_cast<std::size_t>(limit)));
  }
}

TEST(EndToEnd, PipeWhoseReaderLeavesStopsWith32) {
  ScratchDir dir;
  dir.Write(kIn, "10 4");
  ASSERT_EQ(mkfifo(dir.File(kOut).c_str(), 0600), 0);
  std::thread reader([&dir] {
    int fd = open(dir.File(kOut).c_str(), O_RDONLY);
    char some[100];
    ssize_t got = read(fd, some, sizeof some);
    (void)got;
    close(fd);
  });
  RunResult run = RunIn(dir);
  reader.join();
  EXPECT_TRUE(IsStop(run, 32));
}

TEST(EndToEnd, PipeReadToTheEndGetsTheExactListing) {
  ScratchDir file;
  file.Write(kIn, "8 3");
  ASSERT_EQ(RunIn(file).status, 0);

  ScratchDir dir;
  dir.Write(kIn, "8 3");
  ASSERT_EQ(mkfifo(dir.File(kOut).c_str(), 0600), 0);
  std::string received;
  std::thread reader([&dir, &received] {
    int fd = open(dir.File(kOut).c_str(), O_RDONLY);
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
  });
  RunResult run = RunIn(dir);
  reader.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(received, file.Read(kOut));
}

TEST(EndToEnd, AMillionElementsInOneBlock) {
  ScratchDir dir;
  dir.Write(kIn, "1000000 1");
  RunResult run = RunIn(dir);
  ASSERT_EQ(run.status, 0);
  std::uint64_t expected = 4;
  for (int e = 1; e <= 1000000; ++e) expected += std::to_string(e).size() + 1;
  EXPECT_EQ(std::filesystem::file_size(dir.File(kOut)), expected);
}

TEST(EndToEnd, InputTooLargeForMemoryStopsWith12) {
  for (const char* input : {"2147483647 1", "1000000 500000", "2147483647 2147483647"}) {
    ScratchDir dir;
    dir.Write(kIn, input);
    EXPECT_TRUE(IsStop(RunIn(dir), 12)) << input;
    EXPECT_TRUE(dir.Exists(kOut));
    EXPECT_EQ(dir.Read(kOut), "");
  }
}

}  // namespace
