/*
 * Checks the error line and exit status first as pure functions, against texts and numbers written
 * out in full, then as the last acts of a stop. The stop tests run the failing statement in a
 * death test's child process, so the exit ends only the child. There they compare the status and
 * the whole of standard error, which also carries the end report when one was asked for, with
 * StopLine, a second formatter that shares no code with the one under test.
 */
#include "textio/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/stop_line.h"
#include "testsupport/test_channels.h"
#include "textio/text_channel.h"

namespace partitions {
namespace {

std::string Line(std::int32_t code, std::uint32_t location) {
  char text[kRuntimeErrorLineLength];
  FormatRuntimeErrorLine(code, location, text);
  // The array has no terminating zero, so the length must be given.
  return std::string(text, kRuntimeErrorLineLength);
}

TEST(RuntimeError, LineShowsTheCodeModulo256AndTheLocationInHex) {
  const struct {
    std::int32_t code;
    std::uint32_t location;
    const char* line;
  } kCases[] = {
      {2, 0x0001000Cu, "Runtime error   2 at 0001000C\r\n"},
      {28, 0u, "Runtime error  28 at 00000000\r\n"},
      {106, 0xDEADBEEFu, "Runtime error 106 at DEADBEEF\r\n"},
      {255, 0xFFFFFFFFu, "Runtime error 255 at FFFFFFFF\r\n"},
      {256, 0x00ab00cdu, "Runtime error   0 at 00AB00CD\r\n"},
      {300, 0x10u, "Runtime error  44 at 00000010\r\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Line(c.code, c.location), c.line) << c.code;
}

// 300 is 256 + 44 and gives 44; 512 leaves 0 and becomes 255; -1 has all low bits set, so it is
// 255 already.
TEST(RuntimeError, ExitStatusIsTheLow8BitsButNeverSuccess) {
  const struct {
    std::int32_t code;
    int status;
  } kCases[] = {{2, 2}, {106, 106}, {255, 255}, {256, 255}, {300, 44}, {512, 255}, {-1, 255}};
  for (const auto& c : kCases) EXPECT_EQ(RuntimeErrorExitStatus(c.code), c.status) << c.code;
}

// What a death test's standard error must be: `line`, then `after` (a regular expression).
// (Built by appending: GCC 12 sees a false overlap in "^" + std::string.)
std::string Exactly(const std::string& line, const std::string& after = "") {
  // The anchors reject extra output on either side. `line` goes in unescaped, which works because
  // an error line holds no regular expression operators; brackets in `after` must be escaped.
  return std::string("^").append(line).append(after).append("$");
}

// Each stop starts from fresh channels on the in-memory layer.
class StopTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetChannels(); }
};

// A statement that fails, and its check.
void WriteThenFailCheck() {
  WriteChar(OutputText, 'z');
  // Set by hand while z is still held in the buffer, so z reaches the file only if the stop
  // flushes it.
  PendingIoError = 28;
  CheckIo(CheckSite::kWriteElement);
}

TEST_F(StopTest, FailedCheckWritesBufferThenTheLineAndExitsWithTheCode) {
  FakeOsPutFile("in", "1 2");
  OpenForReading(InputText);
  OpenTestOutput();
  FakeOsReportAtExit("out");
  EXPECT_EXIT(WriteThenFailCheck(), ::testing::ExitedWithCode(28),
              Exactly(StopLine(28, CheckSite::kWriteElement), "\\[exit 28 out=z open=0\\]"));
}

// A check with nothing pending returns, and the run goes on to the next statement, whose check
// then stops it.
TEST_F(StopTest, CheckIoActsOnlyOnAPendingCode) {
  OpenTestOutput();
  FakeOsReportAtExit("out");
  auto run = [] {
    WriteChar(OutputText, 'a');
    CheckIo(CheckSite::kWriteElement);
    WriteChar(OutputText, 'b');
    PendingIoError = 5;
    CheckIo(CheckSite::kWriteLineEnd);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(5),
              Exactly(StopLine(5, CheckSite::kWriteLineEnd), "\\[exit 5 out=ab open=0\\]"));
}

TEST_F(StopTest, CodeWithZeroLow8BitsShowsZeroAndExits255) {
  EXPECT_EXIT(StopWithRuntimeError(512, CheckSite::kCloseOutput), ::testing::ExitedWithCode(255),
              Exactly(StopLine(512, CheckSite::kCloseOutput)));
}

// Both channels are closed, so flushing and closing do nothing; the line needs no channel.
TEST_F(StopTest, StopWithNothingOpenStillWritesTheLine) {
  EXPECT_EXIT(StopWithRuntimeError(2, CheckSite::kOpenInput), ::testing::ExitedWithCode(2),
              Exactly(StopLine(2, CheckSite::kOpenInput)));
}

TEST_F(StopTest, StopClosesBothChannelsAndIgnoresAFailingBufferWrite) {
  FakeOsPutFile("in", "1 2");
  OpenForReading(InputText);
  OpenTestOutput();
  WriteChar(OutputText, 'z');
  // The stop's flush fails with 28 and drops z, yet the line and status keep 32, the code passed
  // in.
  FakeOsFailWrite(1, 28);
  FakeOsReportAtExit("out");
  EXPECT_EXIT(StopWithRuntimeError(32, CheckSite::kOpenOutput), ::testing::ExitedWithCode(32),
              Exactly(StopLine(32, CheckSite::kOpenOutput), "\\[exit 32 out= open=0\\]"));
}

}  // namespace
}  // namespace partitions
