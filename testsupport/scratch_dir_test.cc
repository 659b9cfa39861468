#include "testsupport/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace partitions {
namespace {

// A scratch folder that a killed test process left behind is removed by the next one that makes
// a folder in the same base, and only such a folder: not those of running processes, this one's,
// nor anything whose name this class does not give.
TEST(ScratchDir, RemovesOnlyTheFoldersOfProcessesNoLongerRunning) {
  ScratchDir base;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // ended and reaped: no longer running
  const std::string prefix = "partitions-e2e-";
  const struct {
    std::string name;
    bool removed;
  } kCases[] = {
      {prefix + std::to_string(child) + "-1", true},
      {prefix + std::to_string(getppid()) + "-2", false},
      {prefix + std::to_string(getpid()) + "-3", false},
      {prefix + "x-4", false},
      {prefix + "-5-6", false},
      {prefix + "123", false},
      {prefix + "99999999999999999999-7", false},
      {"other-" + std::to_string(child) + "-8", false},
  };
  for (const auto& c : kCases) std::filesystem::create_directory(base.File(c.name));
  ScratchDir fresh(base.path());
  for (const auto& c : kCases) {
    EXPECT_EQ(std::filesystem::exists(base.File(c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(fresh.path()));
}

}  // namespace
}  // namespace partitions
