#include "textio/text_channel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/test_channels.h"

namespace partitions {
namespace {

using namespace std::string_literals;

class TextChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetChannels(); }

  void OpenOutput(bool device = false) {
    OpenTestOutput(device);
    ASSERT_EQ(PendingIoError, 0);
  }

  static void WriteChars(int count) {
    for (int i = 0; i < count; ++i) WriteChar(OutputText, static_cast<char>('A' + i % 26));
  }
  static std::string Chars(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += static_cast<char>('A' + i % 26);
    return text;
  }
};

// One read of a case: the value it must give, or the code it must record (value then ignored).
struct Read {
  std::int32_t value;
  std::int32_t code = 0;
};
struct ReadCase {
  const char* name;
  std::string input;
  std::vector<Read> reads;
};

const Read kMalformed{0, kMalformedNumber};

const std::vector<ReadCase> kReadCases = {
    {"empty", "", {{0}, {0}}},
    {"one line", "3 2", {{3}, {2}, {0}}},
    {"two lines", "3\r\n2\r\n", {{3}, {2}, {0}}},
    {"all control codes are blanks", "\t\x01\x1f 3\0\x0b\x0c\r7"s, {{3}, {7}, {0}}},
    {"signs and leading zeros", "+5 -5 007 -0 +0", {{5}, {-5}, {7}, {0}, {0}}},
    {"32-bit limits", "2147483647 -2147483648", {{INT_MAX}, {INT_MIN}}},
    {"one past the limits", "2147483648 -2147483649", {kMalformed, kMalformed}},
    {"far past the limit", "99999999999999999999999999999999", {kMalformed}},
    {"hex markers", "$1F 0x1f 0X1F x1f X1f", {{31}, {31}, {31}, {31}, {31}}},
    {"hex signs", "-$10 +$10 -0x10", {{-16}, {16}, {-16}}},
    {"hex two's complement",
     "$FFFFFFFF $80000000 -$80000000 -$FFFFFFFF $7fffffff",
     {{-1}, {INT_MIN}, {INT_MIN}, {1}, {INT_MAX}}},
    {"hex leading zeros", "$000000001 0x00000000FF", {{1}, {255}}},
    {"hex over 32 bits", "$100000000 0x1FFFFFFFF", {kMalformed, kMalformed}},
    {"hex digits at their edges",
     "$0 $9 $a $f $A $F 0x9f xF0",
     {{0}, {9}, {10}, {15}, {10}, {15}, {159}, {240}}},
    {"just past the hex digits",
     "$g $G 0xg XG $/ $: $@ $` $1g",
     {kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed,
      kMalformed, kMalformed}},
    {"just past the decimal digits",
     "/ : 1/ 1: -/ +:",
     {kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed}},
    {"marker or sign alone",
     "$ x 0x - + -$ +0X",
     {kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed}},
    {"digits then letters", "12ab 3", {kMalformed, {3}}},
    {"not numbers",
     "3.5 1e3 --5 +-5 $-5 00x5 0x$5 1x5 $G",
     {kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed, kMalformed,
      kMalformed, kMalformed}},
    {"code 127 and above are no blanks",
     "1 \x7f 2 \x80 \xff 3",
     {{1}, kMalformed, {2}, kMalformed, kMalformed, {3}}},
    {"glued high byte", "5\xa0", {kMalformed}},
    {"code 26 ends the data", "5\x1a 7", {{5}, {0}, {0}}},
    {"code 26 after a blank",
     "5 \x1a"
     "7 8",
     {{5}, {0}, {0}}},
    {"code 26 first",
     "\x1a"
     "5",
     {{0}}},
    {"40 zeros split at 32", std::string(40, '0') + " 5", {{0}, {0}, {5}}},
    {"33rd character starts a token", std::string(32, '0') + "12", {{0}, {12}, {0}}},
    {"32 characters are one token", std::string(31, '0') + "3 2", {{3}, {2}, {0}}},
    {"token across a buffer refill", std::string(127, ' ') + "45 6", {{45}, {6}, {0}}},
    {"blanks across refills", std::string(300, '\n') + "9", {{9}, {0}}},
};

// Each case again with reads of one and of three bytes, as a pipe may deliver them.
TEST_F(TextChannelTest, ReadIntegerFollowsTheTokenRules) {
  for (std::int32_t chunk : {128, 1, 3}) {
    for (const ReadCase& c : kReadCases) {
      SetUp();
      FakeOsSetReadChunk(chunk);
      FakeOsPutFile("in", c.input);
      OpenForReading(InputText);
      ASSERT_EQ(PendingIoError, 0);
      for (std::size_t i = 0; i < c.reads.size(); ++i) {
        std::int32_t value = ReadInteger(InputText);
        SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(i + 1) + ", chunk " +
                     std::to_string(chunk));
        EXPECT_EQ(PendingIoError, c.reads[i].code);
        if (c.reads[i].code == 0) {
          EXPECT_EQ(value, c.reads[i].value);
        }
        PendingIoError = 0;
      }
    }
  }
}

TEST_F(TextChannelTest, FailedReadRecordsItsCodeAndTheNextReadAsksAgain) {
  FakeOsPutFile("in", "41 42");
  OpenForReading(InputText);
  FakeOsFailRead(1, 5);
  EXPECT_EQ(ReadInteger(InputText), 0);
  EXPECT_EQ(PendingIoError, 5);
  // A successful read leaves the code alone; a later failure overwrites it.
  EXPECT_EQ(ReadInteger(InputText), 41);
  EXPECT_EQ(PendingIoError, 5);
  FakeOsPutFile("in", "41 42 q");
  ReadInteger(InputText);
  ReadInteger(InputText);
  EXPECT_EQ(PendingIoError, kMalformedNumber);
}

// A read that fails inside a token ends the data there, and the token so far is judged: its
// value with the read's code left, or kMalformedNumber over that code. Reads deliver one byte
// each, so read `fail` meets the token's `fail`-th character.
TEST_F(TextChannelTest, FailedReadInsideATokenJudgesTheTokenSoFar) {
  const struct {
    const char* input;
    int fail;
    std::int32_t value;  // when the code left is the read's
    std::int32_t code;
  } kCases[] = {
      {"12 3", 2, 1, 5},
      {"  $1F", 5, 1, 5},
      {"-5", 2, 0, kMalformedNumber},
      {"x12", 2, 0, kMalformedNumber},
      {"0x1", 3, 0, kMalformedNumber},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    SetUp();
    FakeOsSetReadChunk(1);
    FakeOsPutFile("in", c.input);
    OpenForReading(InputText);
    FakeOsFailRead(c.fail, 5);
    const std::int32_t value = ReadInteger(InputText);
    EXPECT_EQ(PendingIoError, c.code);
    if (c.code == 5) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(TextChannelTest, FailedStartRecordsItsCode) {
  PrepareProcess();
  EXPECT_EQ(PendingIoError, 0);
  FakeOsFailStart(24);
  PrepareProcess();
  EXPECT_EQ(PendingIoError, 24);
}

TEST_F(TextChannelTest, OpenForReadingNeverCreatesAFile) {
  OpenForReading(InputText);
  EXPECT_EQ(PendingIoError, kFakeNoFileCode);
  EXPECT_EQ(InputText.mode, ChannelMode::kClosed);
  EXPECT_FALSE(FakeOsHasFile("in"));
}

TEST_F(TextChannelTest, OpenForWritingEmptiesTheFileButRefusesAnOpenInput) {
  FakeOsPutFile("out", "old content");
  OpenForWriting(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(FakeOsFileContent("out"), "");

  FakeOsPutFile("in", "3 2");
  OpenForReading(InputText);
  TextChannel same;
  Bind(same, "in");
  OpenForWriting(same);
  EXPECT_EQ(PendingIoError, kFakeBusyCode);
  EXPECT_EQ(same.mode, ChannelMode::kClosed);
  EXPECT_EQ(FakeOsFileContent("in"), "3 2");
}

TEST_F(TextChannelTest, OpenFailureLeavesTheChannelClosed) {
  FakeOsFailOpen("out", 13);
  OpenForWriting(OutputText);
  EXPECT_EQ(PendingIoError, 13);
  EXPECT_EQ(OutputText.mode, ChannelMode::kClosed);
  WriteChar(OutputText, 'x');  // a closed channel takes nothing
  Close(OutputText);
  EXPECT_TRUE(FakeOsWriteSizes().empty());
}

TEST_F(TextChannelTest, WriteIntegerGivesPlainDecimal) {
  const struct {
    std::int32_t value;
    const char* text;
  } kCases[] = {{0, "0"},
                {7, "7"},
                {10, "10"},
                {99, "99"},
                {100, "100"},
                {-1, "-1"},
                {-10, "-10"},
                {1000000000, "1000000000"},
                {INT_MAX, "2147483647"},
                {INT_MIN, "-2147483648"}};
  for (const auto& c : kCases) {
    SetUp();
    OpenOutput();
    WriteInteger(OutputText, c.value);
    Close(OutputText);
    EXPECT_EQ(FakeOsFileContent("out"), c.text) << c.value;
  }
}

// Numbers, characters and line ends mixed so that every kind of write meets every buffer
// position, on both the inline and the full paths: the bytes and the 128-byte writes must come
// out the same as a plain rendering.
TEST_F(TextChannelTest, MixedWritesGiveExactBytesAtEveryBufferPosition) {
  OpenOutput();
  std::string expected;
  for (std::int32_t i = -150; i < 3000; ++i) {
    std::int32_t value = i % 7 == 0 ? i * 104729 : i;
    WriteInteger(OutputText, value);
    expected += std::to_string(value);
    if (i % 5 == 0) {
      EndLine(OutputText);
      expected += "\r\n";
    } else {
      WriteChar(OutputText, ' ');
      expected += ' ';
    }
  }
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(FakeOsFileContent("out"), expected);
  const std::vector<std::int32_t>& sizes = FakeOsWriteSizes();
  ASSERT_FALSE(sizes.empty());
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_EQ(sizes[i], 128) << "write " << i;
  EXPECT_EQ(sizes.back(), static_cast<std::int32_t>((expected.size() - 1) % 128 + 1));
}

TEST_F(TextChannelTest, OperationsAreBufferedInto128CharacterWrites) {
  OpenOutput();
  WriteInteger(OutputText, 12);
  WriteChar(OutputText, ' ');
  EndLine(OutputText);
  WriteChars(295);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128}));
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128, 44}));
  EXPECT_EQ(FakeOsFileContent("out"), "12 \r\n" + Chars(0, 295));
  EXPECT_EQ(FakeOsOpenFiles(), 0);
}

TEST_F(TextChannelTest, BufferIsWrittenTheMomentItIsFull) {
  OpenOutput();
  WriteChars(127);
  EXPECT_TRUE(FakeOsWriteSizes().empty());
  EndLine(OutputText);  // CR fills the buffer; LF starts the next one
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128}));
  Close(OutputText);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 1}));
  EXPECT_EQ(FakeOsFileContent("out"), Chars(0, 127) + "\r\n");
}

TEST_F(TextChannelTest, CharacterDeviceGetsEveryWriteAtOnce) {
  OpenOutput(/*device=*/true);
  WriteInteger(OutputText, -123);
  WriteChar(OutputText, ' ');
  EndLine(OutputText);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{4, 1, 2}));
  EXPECT_EQ(FakeOsFileContent("out"), "-123 \r\n");
}

// Once a write to the file has failed, nothing more reaches it: not the rest of the buffer's
// operation, not later statements, not the close, not the stop. The file keeps the writes before.
TEST_F(TextChannelTest, FailedWriteEndsAllOutputToTheFile) {
  OpenOutput();
  FakeOsFailWrite(2, 28);
  WriteChars(300);
  EXPECT_EQ(PendingIoError, 28);
  PendingIoError = 0;
  WriteInteger(OutputText, 12345);
  EndLine(OutputText);
  FlushQuietly(OutputText);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(OutputText.mode, ChannelMode::kClosed);
  EXPECT_EQ(FakeOsOpenFiles(), 0);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128}));
  EXPECT_EQ(FakeOsFileContent("out"), Chars(0, 128));
}

// A write that fails inside an operation drops the rest of it, and the operations after it in
// the same statement add nothing that the stop could write out: every kind of operation, failing
// at the first character it writes or at a later one.
TEST_F(TextChannelTest, FailedWriteLeavesNothingForTheStopToWrite) {
  const struct {
    const char* name;
    int filler;  // characters written before the operation
    void (*operation)();
  } kCases[] = {
      {"number, first digit", 127, [] { WriteInteger(OutputText, 12345); }},
      {"number, inner digit", 125, [] { WriteInteger(OutputText, -12345); }},
      {"negative number, its minus sign", 127, [] { WriteInteger(OutputText, -12345); }},
      {"small number", 127, [] { WriteInteger(OutputText, 42); }},
      {"character", 127, [] { WriteChar(OutputText, 'x'); }},
      {"line end, CR", 127, [] { EndLine(OutputText); }},
      {"line end, LF", 126, [] { EndLine(OutputText); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    OpenOutput();
    WriteChars(c.filler);
    FakeOsFailWrite(1, 32);
    c.operation();
    EXPECT_EQ(PendingIoError, 32);
    WriteChar(OutputText, ' ');  // the rest of the statement still runs, and adds nothing
    EndLine(OutputText);
    FlushQuietly(OutputText);
    CloseQuietly(OutputText);
    EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128}));
    EXPECT_EQ(FakeOsFileContent("out"), "");
  }
}

TEST_F(TextChannelTest, CharacterDeviceTakesNothingAfterAFailedWrite) {
  OpenOutput(/*device=*/true);
  FakeOsFailWrite(2, 28);
  WriteInteger(OutputText, 7);
  WriteChar(OutputText, ' ');
  EXPECT_EQ(PendingIoError, 28);
  WriteInteger(OutputText, 8);
  EndLine(OutputText);
  Close(OutputText);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(FakeOsFileContent("out"), "7");
}

// Hands `text` over as one direct write, with the slack after it scribbled on, as wide stores may
// leave it: none of that may reach the file.
void PutDirectWrite(const std::string& text) {
  char8_t* out = BeginDirectWrite(OutputText);
  std::memcpy(out, text.data(), text.size());
  std::memset(out + text.size(), '#', kDirectWriteSlack);
  EndDirectWrite(OutputText, out + text.size());
}

// Direct writes of every size from 1 to the most one may hold, between single writes, over many
// buffers' worth, so that they start and end at every buffer position: the bytes, and the writes
// of exactly 128 characters each but the last, are those of writing it all character by character.
TEST_F(TextChannelTest, DirectWriteGivesTheBytesAndWritesOfCharacterWrites) {
  OpenOutput();
  std::string expected;
  std::int64_t size = 1;
  for (int write = 0; expected.size() < 40 * kMaxDirectWrite; ++write) {
    size = size * 37 % kMaxDirectWrite + 1;  // 1 .. kMaxDirectWrite, scattered
    std::string text;
    for (std::int64_t i = 0; i < size; ++i) text += static_cast<char>('a' + (write + i) % 26);
    PutDirectWrite(text);
    expected += text;
    if (write % 3 == 0) {
      WriteInteger(OutputText, write);
      EndLine(OutputText);
      expected += std::to_string(write) + "\r\n";
    }
  }
  PutDirectWrite(std::string(kMaxDirectWrite, 'z'));
  expected += std::string(kMaxDirectWrite, 'z');
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  ASSERT_EQ(FakeOsFileContent("out"), expected);
  const std::vector<std::int32_t>& sizes = FakeOsWriteSizes();
  ASSERT_EQ(sizes.size(), (expected.size() + 127) / 128);
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_EQ(sizes[i], 128) << "write " << i;
}

// A direct write that ends exactly on a full buffer is written when it is handed over, not held
// until the next operation or the close: alone, after characters already held, and ending on
// the second full buffer.
TEST_F(TextChannelTest, DirectWriteEndingOnAFullBufferIsWrittenAtOnce) {
  const struct {
    int held;  // characters written before the direct write
    int size;  // the direct write's characters
  } kCases[] = {{0, 128}, {28, 100}, {127, 1}, {5, 251}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.held) + " held, " + std::to_string(c.size) + " ready");
    SetUp();
    OpenOutput();
    WriteChars(c.held);
    PutDirectWrite(std::string(static_cast<std::size_t>(c.size), 'r'));
    const std::vector<std::int32_t> full(static_cast<std::size_t>(c.held + c.size) / 128, 128);
    EXPECT_EQ(FakeOsWriteSizes(), full);
    EXPECT_EQ(FakeOsFileContent("out"),
              Chars(0, c.held) + std::string(static_cast<std::size_t>(c.size), 'r'));
    Close(OutputText);
    EXPECT_EQ(FakeOsWriteSizes(), full);  // nothing was left for the close
  }
}

// Whatever empties the buffer, the channel goes on writing exactly: after the stop's quiet
// flush, which follows a direct write that has filled buffers, more writes still come out in writes
// of 128 characters with nothing lost or run past.
TEST_F(TextChannelTest, WritesAfterAQuietFlushAreExact) {
  OpenOutput();
  PutDirectWrite(std::string(300, 'r'));
  FlushQuietly(OutputText);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128, 44}));
  WriteChars(400);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128, 44, 128, 128, 128, 16}));
  EXPECT_EQ(FakeOsFileContent("out"), std::string(300, 'r') + Chars(0, 400));
}

TEST_F(TextChannelTest, DirectWriteReachesACharacterDeviceAtOnce) {
  OpenOutput(/*device=*/true);
  PutDirectWrite(std::string(300, 'x'));
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128, 44}));
  PutDirectWrite("ab");
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128, 44, 2}));
  EXPECT_EQ(FakeOsFileContent("out"), std::string(300, 'x') + "ab");
}

// A write that fails inside a direct write ends the output there, as any failed write:
// the rest of the statement and everything after it are dropped.
TEST_F(TextChannelTest, FailedWriteInADirectWriteEndsAllOutput) {
  OpenOutput();
  WriteChars(100);
  FakeOsFailWrite(2, 28);
  PutDirectWrite(std::string(600, 'r'));
  EXPECT_EQ(PendingIoError, 28);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128}));
  PendingIoError = 0;
  PutDirectWrite("more");
  WriteChar(OutputText, 'c');
  FlushQuietly(OutputText);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{128, 128}));
  EXPECT_EQ(FakeOsFileContent("out"), Chars(0, 100) + std::string(28, 'r'));
}

TEST_F(TextChannelTest, ClosedChannelTakesNoDirectWrite) {
  EXPECT_FALSE(HoldsOutputBack(OutputText));
  PutDirectWrite("nothing");
  OpenOutput();
  EXPECT_TRUE(HoldsOutputBack(OutputText));
  Close(OutputText);
  PutDirectWrite("nothing");
  EXPECT_TRUE(FakeOsWriteSizes().empty());
  EXPECT_EQ(FakeOsFileContent("out"), "");
}

TEST_F(TextChannelTest, PartlyDoneWriteLeavesExactlyWhatFitted) {
  OpenOutput();
  FakeOsLimitFileSize(200, 27);
  WriteChars(300);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 27);
  EXPECT_EQ(FakeOsFileContent("out"), Chars(0, 200));
}

TEST_F(TextChannelTest, CloseWhoseBufferWriteFailsKeepsTheChannelOpen) {
  OpenOutput();
  WriteChars(5);
  FakeOsFailWrite(1, 28);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 28);
  EXPECT_EQ(OutputText.mode, ChannelMode::kWriting);
  EXPECT_EQ(FakeOsOpenFiles(), 1);
  FlushQuietly(OutputText);  // the failed buffer is gone: the stop has nothing to write
  CloseQuietly(OutputText);
  EXPECT_EQ(OutputText.mode, ChannelMode::kClosed);
  EXPECT_EQ(FakeOsOpenFiles(), 0);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{5}));
  EXPECT_EQ(FakeOsFileContent("out"), "");
}

TEST_F(TextChannelTest, FailedCloseRecordsItsCodeAndClosesTheChannel) {
  OpenOutput();
  WriteChars(5);
  FakeOsFailClose(5);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 5);
  EXPECT_EQ(OutputText.mode, ChannelMode::kClosed);
  EXPECT_EQ(FakeOsFileContent("out"), Chars(0, 5));
}

}  // namespace
}  // namespace partitions
