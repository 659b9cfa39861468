#include "platform/open_inputs.h"

#include <gtest/gtest.h>

namespace {

// Two file systems may each have a file numbered 7: only the pair of numbers names one file.
TEST(OpenInputs, AFileIsTheSameOnlyOnTheSameDevice) {
  ASSERT_TRUE(RememberOpenInput(10, FileIdentity{1, 7}));
  EXPECT_TRUE(IsOpenInput(FileIdentity{1, 7}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{2, 7}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 8}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{7, 1}));
  ForgetOpenInput(10);
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 7}));
}

TEST(OpenInputs, ForgettingOneKeepsTheOthers) {
  ASSERT_TRUE(RememberOpenInput(10, FileIdentity{1, 7}));
  ASSERT_TRUE(RememberOpenInput(11, FileIdentity{1, 9}));
  ForgetOpenInput(12);  // not recorded: nothing happens
  ForgetOpenInput(10);
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 7}));
  EXPECT_TRUE(IsOpenInput(FileIdentity{1, 9}));
  ForgetOpenInput(11);
  EXPECT_FALSE(IsOpenInput(FileIdentity{1, 9}));
}

// A full record says so, rather than letting an input go untracked.
TEST(OpenInputs, AFullRecordRefusesTheNextInput) {
  for (int i = 0; i < kMaxOpenInputs; ++i) {
    ASSERT_TRUE(RememberOpenInput(20 + i, FileIdentity{3, static_cast<std::uint64_t>(i)}));
  }
  EXPECT_FALSE(RememberOpenInput(99, FileIdentity{3, 99}));
  EXPECT_FALSE(IsOpenInput(FileIdentity{3, 99}));
  ForgetOpenInput(20);
  EXPECT_TRUE(RememberOpenInput(99, FileIdentity{3, 99}));
  for (int i = 1; i < kMaxOpenInputs; ++i) ForgetOpenInput(20 + i);
  ForgetOpenInput(99);
  EXPECT_FALSE(IsOpenInput(FileIdentity{3, 99}));
}

}  // namespace
