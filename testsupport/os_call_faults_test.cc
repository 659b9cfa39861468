// The fault library's own rules, on a probe that makes known calls (fault_probe.cc): each outcome
// a fault can give (failing with an error number, with none, leaving the number as it was, a
// write done in part, a write that takes nothing), which calls it counts (the NTH of them, those
// on a named file alone), and the log of what was applied; checked on what each call returned,
// what it left in errno and what reached the file.

#include <gtest/gtest.h>

#include <string>

#include "testsupport/program_run.h"
#include "testsupport/same_bytes.h"
#include "testsupport/scratch_dir.h"

namespace partitions {
namespace {

TEST(OsCallFaults, EachOutcomeLeavesWhatItSays) {
  if (!IsLinkedDynamically(PARTITIONS_FAULT_PROBE)) {
    GTEST_SKIP() << "the program is linked statically: no library preloaded through LD_PRELOAD "
                    "reaches it";
  }
  constexpr const char* kNoFile = nullptr;
  const struct {
    const char* name;
    const char* faults;  // none when null: no "faults" file
    const char* out;     // what the probe printed
    const char* file;    // what "probe.out" holds; none when null
    const char* log;     // "faults.log"
  } kRows[] = {
      {"no faults file", nullptr, "open ok 77\nwrite 10 77\nclose 0 77\n", "0123456789", ""},
      {"failing with a number", "write 1 -1 28", "open ok 77\nwrite -1 28\nclose 0 77\n", "",
       "write 1\n"},
      {"failing without a number", "write 1 -1 0", "open ok 77\nwrite -1 0\nclose 0 77\n", "",
       "write 1\n"},
      {"failing, the number left as it was", "write 1 -1 -",
       "open ok 77\nwrite -1 77\nclose 0 77\n", "", "write 1\n"},
      {"done in part", "write 1 3 0", "open ok 77\nwrite 3 77\nclose 0 77\n", "012", "write 1\n"},
      {"taking nothing", "write 1 0 0", "open ok 77\nwrite 0 77\nclose 0 77\n", "", "write 1\n"},
      {"a call past those made", "write 2 -1 28", "open ok 77\nwrite 10 77\nclose 0 77\n",
       "0123456789", ""},
      {"another file's calls", "write@other.out 1 -1 28", "open ok 77\nwrite 10 77\nclose 0 77\n",
       "0123456789", ""},
      {"this file's calls", "write@probe.out 1 -1 28", "open ok 77\nwrite -1 28\nclose 0 77\n", "",
       "write@probe.out 1\n"},
      {"the open failing", "open 1 -1 13", "open -1 13\n", kNoFile, "open 1\n"},
      {"the close failing", "close 1 -1 5", "open ok 77\nwrite 10 77\nclose -1 5\n", "0123456789",
       "close 1\n"},
      {"two faults", "write 1 4 0; close 1 -1 -", "open ok 77\nwrite 4 77\nclose -1 77\n", "0123",
       "write 1\nclose 1\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.name) + ": " + (row.faults != nullptr ? row.faults : "none"));
    ScratchDir dir;
    if (row.faults != nullptr) dir.Write("faults", row.faults);
    const RunResult run = RunProgram(PARTITIONS_FAULT_PROBE, dir.path(), {}, {},
                                     {"LD_PRELOAD=" PARTITIONS_FAULT_LIBRARY});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(dir.Exists("probe.out"), row.file != nullptr);
    if (row.file != nullptr) {
      EXPECT_TRUE(SameBytes(dir.Read("probe.out"), row.file));
    }
    EXPECT_EQ(dir.Exists("faults.log") ? dir.Read("faults.log") : "", row.log);
  }
}

}  // namespace
}  // namespace partitions
