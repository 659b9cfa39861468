// The Windows console program, run as a user runs it: in a directory of its own, files in and
// out, under the conditions that make Windows' file calls fail, with the codes that Windows gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/end_to_end.h"
#include "testsupport/program_run.h"
#include "testsupport/stop_line.h"

namespace {

RunResult RunIn(const ScratchDir& dir) { return RunProgram(PARTITIONS_PROGRAM, dir.path()); }

// What a run must leave in "partitions.out".
enum class Left {
  kListing,  // the listing of the input
  kEmpty,    // an empty file
  kOld,      // the old output, untouched
  kNoFile,   // no file (a folder, where the row makes one)
};

// Each call of the Windows layer under a condition that a user meets, one row a case: the open
// of the input (missing, a folder, held open for writing by another process), the open of the
// output (a folder, the input itself, held open for writing by another process: a sharing
// violation, as the program lets others read its files but not write them), the read (a token
// that is no number) and the memory (tables too large). The process holding a file open is this
// test's, which is another process to the program. Each row states the status (the code of the
// error line) and what "partitions.out" holds; the input is always left as it was.
TEST(EndToEndWindows, EveryFileCallUnderWhatWindowsGives) {
  enum class Holder { kNone, kInput, kOutput };
  const struct {
    const char* name;
    const char* input;  // null: no "partitions.in"
    bool input_is_folder = false;
    bool old = false;  // an old "partitions.out" is there
    bool output_is_folder = false;
    bool output_is_input = false;  // a hard link to the input
    Holder held = Holder::kNone;   // a file this test holds open for writing during the run
    int status = 0;
    Left left = Left::kListing;
  } kRows[] = {
      {"3 into 2 blocks", "3 2", false, true},
      {"input missing", nullptr, false, true, false, false, Holder::kNone, 2, Left::kOld},
      {"input a folder", nullptr, true, true, false, false, Holder::kNone, 5, Left::kOld},
      {"input held open for writing", "3 2", false, true, false, false, Holder::kInput, 32,
       Left::kOld},
      {"output a folder", "3 2", false, false, true, false, Holder::kNone, 5, Left::kNoFile},
      {"output the input", "3 2\r\n", false, false, false, true, Holder::kNone, 32, Left::kOld},
      {"output held open for writing", "3 2", false, true, false, false, Holder::kOutput, 32,
       Left::kOld},
      {"a token that is no number", "3 q", false, true, false, false, Holder::kNone, 106,
       Left::kEmpty},
      {"tables too large for memory", "2147483647 1", false, true, false, false, Holder::kNone, 8,
       Left::kEmpty},
  };
  const std::string old = "old content";
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    if (row.input != nullptr) dir.Write(kIn, row.input);
    if (row.input_is_folder) std::filesystem::create_directory(dir.File(kIn));
    if (row.old) dir.Write(kOut, old);
    if (row.output_is_folder) std::filesystem::create_directory(dir.File(kOut));
    if (row.output_is_input) std::filesystem::create_hard_link(dir.File(kIn), dir.File(kOut));
    std::ofstream holder;
    if (row.held != Holder::kNone) {
      holder.open(dir.File(row.held == Holder::kInput ? kIn : kOut), std::ios::app);
      ASSERT_TRUE(holder.is_open());
    }
    const RunResult run = RunIn(dir);
    holder.close();
    if (row.status == 0) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_TRUE(IsStop(run, row.status));
    }
    if (row.input != nullptr) {
      EXPECT_EQ(dir.Read(kIn), row.input);
    }
    switch (row.left) {
      case Left::kListing:
        EXPECT_EQ(dir.Read(kOut), kThreeIntoTwo);
        break;
      case Left::kEmpty:
        EXPECT_TRUE(dir.Exists(kOut));
        EXPECT_EQ(dir.Read(kOut), "");
        break;
      case Left::kOld:
        EXPECT_EQ(dir.Read(kOut), row.output_is_input ? row.input : old);
        break;
      case Left::kNoFile:
        EXPECT_TRUE(std::filesystem::is_directory(dir.File(kOut)));
        break;
    }
  }
}

}  // namespace
