#include "textio/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/test_channels.h"
#include "textio/text_channel.h"

namespace {

std::string Line(std::int32_t code, std::uint32_t site) {
  char text[kRuntimeErrorLineLength];
  FormatRuntimeErrorLine(code, site, text);
  return std::string(text, kRuntimeErrorLineLength);
}

TEST(RuntimeError, LineShowsTheCodeModulo256AndTheSiteInHex) {
  const struct {
    std::int32_t code;
    std::uint32_t site;
    const char* line;
  } kCases[] = {
      {2, 0x0001000Cu, "Runtime error   2 at 0001000C\r\n"},
      {28, 0u, "Runtime error  28 at 00000000\r\n"},
      {106, 0xDEADBEEFu, "Runtime error 106 at DEADBEEF\r\n"},
      {255, 0xFFFFFFFFu, "Runtime error 255 at FFFFFFFF\r\n"},
      {256, 0x00ab00cdu, "Runtime error   0 at 00AB00CD\r\n"},
      {300, 0x10u, "Runtime error  44 at 00000010\r\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Line(c.code, c.site), c.line) << c.code;
}

TEST(RuntimeError, ExitStatusIsTheLow8BitsButNeverSuccess) {
  const struct {
    std::int32_t code;
    int status;
  } kCases[] = {{2, 2}, {106, 106}, {255, 255}, {256, 255}, {300, 44}, {512, 255}, {-1, 255}};
  for (const auto& c : kCases) EXPECT_EQ(RuntimeErrorExitStatus(c.code), c.status) << c.code;
}

TEST(RuntimeError, SiteCodeNamesFileAndLineWhereverTheTreeIs) {
  std::uint32_t site = CheckSiteCode("driver/run_partitions.cc", 0x2A);
  EXPECT_EQ(site & 0xFFFFu, 0x2Au);
  EXPECT_EQ(CheckSiteCode("/some/where/driver/run_partitions.cc", 0x2A), site);
  EXPECT_EQ(CheckSiteCode("C:\\build\\driver\\run_partitions.cc", 0x2A), site);
  EXPECT_NE(CheckSiteCode("run_partitions.cc", 0x2B), site);
  // The program's files with checks in them carry tags of their own.
  EXPECT_NE(CheckSiteCode("partition_enumerator.cc", 0x2A), site);
  EXPECT_NE(CheckSiteCode("text_channel_test.cc", 0x2A), site);
}

// The README lists these tags so that a user can find the failed check.
TEST(RuntimeError, FileTagsAreTheOnesTheReadmeLists) {
  EXPECT_EQ(CheckSiteCode("run_partitions.cc", 0x0F), 0x3877000Fu);
  EXPECT_EQ(CheckSiteCode("partition_enumerator.cc", 0), 0x92820000u);
}

class StopTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetChannels(); }
};

TEST_F(StopTest, CheckIoReturnsWhileNothingFailed) {
  CheckIo();
  SUCCEED();
}

// A statement that fails and its check, on a line the test knows.
const std::uint32_t kFailingCheckLine = __LINE__ + 4;
void WriteThenFailCheck() {
  WriteChar(OutputText, 'z');
  PendingIoError = 28;
  CheckIo();
}

TEST_F(StopTest, FailedCheckWritesBufferThenTheLineAndExitsWithTheCode) {
  FakeOsPutFile("in", "1 2");
  OpenForReading(InputText);
  OpenTestOutput();
  FakeOsReportAtExit("out");
  std::string line = Line(28, CheckSiteCode(__FILE__, kFailingCheckLine));
  EXPECT_EXIT(WriteThenFailCheck(), ::testing::ExitedWithCode(28),
              "^" + line + "\\[exit 28 out=z open=0\\]$");
}

TEST_F(StopTest, CodeWithZeroLow8BitsShowsZeroAndExits255) {
  EXPECT_EXIT(StopWithRuntimeError(512), ::testing::ExitedWithCode(255),
              "^Runtime error   0 at " + kAnySite + "\r\n$");
}

TEST_F(StopTest, StopWithNothingOpenStillWritesTheLine) {
  EXPECT_EXIT(StopWithRuntimeError(2), ::testing::ExitedWithCode(2),
              "^Runtime error   2 at " + kAnySite + "\r\n$");
}

TEST_F(StopTest, StopClosesBothChannelsAndIgnoresAFailingBufferWrite) {
  FakeOsPutFile("in", "1 2");
  OpenForReading(InputText);
  OpenTestOutput();
  WriteChar(OutputText, 'z');
  FakeOsFailWrite(1, 28);
  FakeOsReportAtExit("out");
  EXPECT_EXIT(StopWithRuntimeError(32), ::testing::ExitedWithCode(32),
              "^Runtime error  32 at " + kAnySite + "\r\n\\[exit 32 out= open=0\\]$");
}

}  // namespace
