#include "platform/open_input.h"

#include <gtest/gtest.h>

namespace partitions {
namespace {

// Two file systems may each have a file numbered 7: only the pair of numbers names one file.
TEST(OpenInput, AFileIsTheSameOnlyOnTheSameDevice) {
  ASSERT_TRUE(RememberOpenInput(10, FileIdentity{1, 7}));
  EXPECT_TRUE(IsOpenInput(FileIdentity{1, 7}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{2, 7}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 8}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{7, 1}));
  ForgetOpenInput(10);
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 7}));
}

// A second input is refused rather than left untracked; forgetting another handle keeps the
// record, forgetting the input's own frees it for the next.
TEST(OpenInput, OneInputIsRecordedAndASecondRefused) {
  ASSERT_TRUE(RememberOpenInput(10, FileIdentity{1, 7}));
  EXPECT_FALSE(RememberOpenInput(11, FileIdentity{1, 9}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 9}));
  ForgetOpenInput(11);  // not recorded: nothing happens
  EXPECT_TRUE(IsOpenInput(FileIdentity{1, 7}));
  ForgetOpenInput(10);
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 7}));
  ASSERT_TRUE(RememberOpenInput(11, FileIdentity{1, 9}));
  EXPECT_TRUE(IsOpenInput(FileIdentity{1, 9}));
  ForgetOpenInput(11);
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 9}));
}

}  // namespace
}  // namespace partitions
