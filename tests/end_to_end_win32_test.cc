// The Windows console program, run as a user runs it: in a directory of its own, files in and
// out, the error codes that Windows gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/end_to_end.h"
#include "testsupport/program_run.h"
#include "testsupport/stop_line.h"

namespace {

RunResult RunIn(const ScratchDir& dir) { return RunProgram(PARTITIONS_PROGRAM, dir.path()); }

TEST(EndToEndWindows, ThreeIntoTwoIsThe36ByteListing) {
  ScratchDir dir;
  dir.Write(kIn, "3 2");
  dir.Write(kOut, "old content that must go");
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Read(kOut), kThreeIntoTwo);
}

TEST(EndToEndWindows, MissingInputLeavesAnOldOutputUntouched) {
  ScratchDir dir;
  dir.Write(kOut, "old");
  EXPECT_TRUE(IsStop(RunIn(dir), 2));
  EXPECT_EQ(dir.Read(kOut), "old");
}

// Inputs that stop after "partitions.out" is created and before anything is written to it.
TEST(EndToEndWindows, BadInputStopsWithItsCodeAndAnEmptyOutput) {
  const struct {
    const char* input;
    int code;
  } kCases[] = {
      {"3 q", 106},         // a token that is no number
      {"2147483647 1", 8},  // too large for memory: not enough memory
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    ScratchDir dir;
    dir.Write(kIn, c.input);
    EXPECT_TRUE(IsStop(RunIn(dir), c.code));
    EXPECT_TRUE(dir.Exists(kOut));
    EXPECT_EQ(dir.Read(kOut), "");
  }
}

TEST(EndToEndWindows, DirectoryAsOutputIsAccessDenied) {
  ScratchDir dir;
  dir.Write(kIn, "3 2");
  std::filesystem::create_directory(dir.File(kOut));
  EXPECT_TRUE(IsStop(RunIn(dir), 5));
  EXPECT_EQ(dir.Read(kIn), "3 2");
}

// The input is open sharing reading only, so opening the same file for writing is refused
// before anything is cut.
TEST(EndToEndWindows, OutputThatIsTheInputIsASharingViolation) {
  ScratchDir dir;
  dir.Write(kIn, "3 2\r\n");
  std::filesystem::create_hard_link(dir.File(kIn), dir.File(kOut));
  EXPECT_TRUE(IsStop(RunIn(dir), 32));
  EXPECT_EQ(dir.Read(kIn), "3 2\r\n");
}

}  // namespace
