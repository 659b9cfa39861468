// The runner of the built program: its bounds and the environment it gives the program.

#include "testsupport/program_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
  EXPECT_EQ(std::filesystem::file_size(large.File("partitions.out")), 1u << 20);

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

}  // namespace
}  // namespace partitions
