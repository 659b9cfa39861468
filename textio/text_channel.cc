// Buffering, number formatting and integer reading for the text channels. No system calls here:
// files are reached through the platform layer (os_file.h).

#include "textio/text_channel.h"

#include <cassert>
#include <cstring>

#include "textio/integer_token.h"
#include "textio/runtime_error.h"

namespace partitions {

TextChannel InputText;
TextChannel OutputText;
std::int32_t PendingIoError = 0;

// A plain array rather than a std::array: a library container's checked indexing
// (_GLIBCXX_ASSERTIONS, in some distributions' flags) makes the program need the C++ run-time
// library for its failure handler wherever the optimiser does not prove the index in range.
const char8_t kDigitPairs[201] =
    u8"00010203040506070809"
    u8"10111213141516171819"
    u8"20212223242526272829"
    u8"30313233343536373839"
    u8"40414243444546474849"
    u8"50515253545556575859"
    u8"60616263646566676869"
    u8"70717273747576777879"
    u8"80818283848586878889"
    u8"90919293949596979899";

namespace {

constexpr int kEndOfData = -1;
constexpr char8_t kDataEndCharacter = 26;
constexpr std::int32_t kMaxTokenLength = 32;

void Record(std::int32_t code) { PendingIoError = code; }

// True when the channel takes output: open for writing, and no write to its file has failed.
bool TakesOutput(const TextChannel& channel) {
  return channel.mode == ChannelMode::kWriting && !channel.write_failed;
}

// Opens the inline paths, or closes them when the channel takes no output or a character device
// must get every write at once. Every path that opens, empties, fails or closes a channel ends
// here, so the limit never goes stale.
bool InlinePathsOpen(const TextChannel& channel) {
  return TakesOutput(channel) && !channel.flush_each_write;
}
void SetInlineEnd(TextChannel& channel) {
  channel.inline_end = InlinePathsOpen(channel) ? kChannelBufferSize : 0;
}

// Between operations a writing channel holds fewer than a buffer's worth, and its inline paths
// are open exactly while it holds its output back. Checked in debug builds.
void AssertHeld([[maybe_unused]] const TextChannel& channel) {
  assert(channel.position >= 0 && channel.position < kChannelBufferSize);
  assert(channel.inline_end == (InlinePathsOpen(channel) ? kChannelBufferSize : 0));
}

// A write to the channel's file has failed: the channel takes nothing more (the inline paths
// are closed, the full ones check write_failed), and what it held is dropped.
void StopTakingOutput(TextChannel& channel) {
  channel.write_failed = true;
  channel.position = 0;
  SetInlineEnd(channel);
}

// Writes out the held characters and empties the buffer. Returns 0, or the failed write's code;
// the characters are dropped either way.
std::int32_t WriteHeld(TextChannel& channel) {
  std::int32_t count = static_cast<std::int32_t>(channel.position);
  channel.position = 0;
  std::int32_t code =
      count == 0 ? 0 : OsWrite(channel.file, reinterpret_cast<const char*>(channel.buffer), count);
  SetInlineEnd(channel);
  if (code != 0) StopTakingOutput(channel);
  return code;
}

// WriteHeld, with a failure recorded. False when the write failed.
bool FlushBuffer(TextChannel& channel) {
  std::int32_t code = WriteHeld(channel);
  if (code != 0) Record(code);
  return code == 0;
}

// Buffers one character, writing the buffer out the moment it is full. False when that failed.
bool PutChar(TextChannel& channel, char c) {
  channel.buffer[channel.position++] = static_cast<char8_t>(c);
  if (channel.position == kChannelBufferSize) return FlushBuffer(channel);
  return true;
}

// The channel's state once its file is closed.
void MarkClosed(TextChannel& channel) {
  channel.file = kOsNoFile;
  channel.mode = ChannelMode::kClosed;
  channel.position = 0;
  SetInlineEnd(channel);
}

// The end of a write operation: a character device gets its output at once.
void FinishOperation(TextChannel& channel) {
  if (channel.flush_each_write) FlushBuffer(channel);
  AssertHeld(channel);
}

// The code of the next unread character (0 to 255), or kEndOfData. A failed read records its code
// and counts as the end of the data for now; a character of code 26 ends the data for good.
int PeekChar(TextChannel& channel) {
  if (channel.position == channel.count) {
    if (channel.data_ended) return kEndOfData;
    std::int32_t got = 0;
    std::int32_t code =
        OsRead(channel.file, reinterpret_cast<char*>(channel.buffer), kChannelBufferSize, &got);
    channel.position = 0;
    channel.count = got;
    if (code != 0) {
      Record(code);
      channel.count = 0;
      return kEndOfData;
    }
    if (got == 0) return kEndOfData;
  }
  char8_t c = channel.buffer[channel.position];
  if (c == kDataEndCharacter) {
    channel.data_ended = true;
    channel.count = channel.position;
    return kEndOfData;
  }
  return c;
}

// Opens the channel's file through `open`, the platform's call for `mode`, and sets the state
// that both modes share. False when the open failed: its code is recorded and the channel stays
// closed.
bool OpenFile(TextChannel& channel, ChannelMode mode, std::int32_t (*open)(const char*, OsFile*)) {
  OsFile file = kOsNoFile;
  if (std::int32_t code = open(channel.name, &file); code != 0) {
    Record(code);
    return false;
  }
  channel.file = file;
  channel.mode = mode;
  channel.position = 0;
  return true;
}

}  // namespace

void PrepareProcess() {
  if (std::int32_t code = OsStartProcess(); code != 0) Record(code);
}

void Bind(TextChannel& channel, const char* name) {
  channel = TextChannel{};
  channel.name = name;
}

void OpenForReading(TextChannel& channel) {
  if (!OpenFile(channel, ChannelMode::kReading, OsOpenForReading)) return;
  channel.count = 0;
  channel.data_ended = false;
}

void OpenForWriting(TextChannel& channel) {
  if (!OpenFile(channel, ChannelMode::kWriting, OsOpenForWriting)) return;
  channel.write_failed = false;
  channel.flush_each_write = OsIsCharacterDevice(channel.file);
  SetInlineEnd(channel);
}

std::int32_t ReadInteger(TextChannel& channel) {
  if (channel.mode != ChannelMode::kReading) return 0;
  int c = PeekChar(channel);
  while (c != kEndOfData && c <= ' ') {
    ++channel.position;
    c = PeekChar(channel);
  }
  if (c == kEndOfData) return 0;

  char token[kMaxTokenLength];
  std::int32_t length = 0;
  while (length < kMaxTokenLength) {
    c = PeekChar(channel);
    if (c <= ' ') break;  // kEndOfData too
    token[length++] = static_cast<char>(c);
    ++channel.position;
  }
  std::int32_t value = 0;
  if (!ParseIntegerToken(token, length, &value)) {
    Record(kMalformedNumber);
    return 0;
  }
  return value;
}

void WriteIntegerInFull(TextChannel& channel, std::int32_t value) {
  if (!TakesOutput(channel)) return;
  // Digits from the unsigned magnitude, so the most negative value needs no care.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  char8_t digits[kMaxIntegerText] = {};
  const std::ptrdiff_t length = PutDecimal(digits, magnitude);
  if (value < 0 && !PutChar(channel, '-')) return;
  for (std::ptrdiff_t i = 0; i < length; ++i) {
    if (!PutChar(channel, static_cast<char>(digits[i]))) return;
  }
  FinishOperation(channel);
}

void WriteCharInFull(TextChannel& channel, char c) {
  if (!TakesOutput(channel)) return;
  if (!PutChar(channel, c)) return;
  FinishOperation(channel);
}

void EndLineInFull(TextChannel& channel) {
  if (!TakesOutput(channel)) return;
  if (!PutChar(channel, '\r')) return;
  if (!PutChar(channel, '\n')) return;
  FinishOperation(channel);
}

void EndDirectWriteInFull(TextChannel& channel, std::ptrdiff_t end) {
  if (!TakesOutput(channel)) return;
  // Every full buffer's worth, in order, each in a write of its own, as the characters would
  // have filled the buffer one by one; then what is left, fewer than a buffer's worth, moves to
  // the start. A whole buffer's worth is copied, which the room after the text allows: a fixed
  // size that needs no loop. The two ranges do not overlap.
  const std::int32_t buffers = static_cast<std::int32_t>(end / kChannelBufferSize);
  if (buffers > 0) {
    std::int32_t code = OsWritePieces(channel.file, reinterpret_cast<const char*>(channel.buffer),
                                      kChannelBufferSize, buffers);
    if (code != 0) {
      Record(code);
      StopTakingOutput(channel);
      return;
    }
    const std::ptrdiff_t written = std::ptrdiff_t{buffers} * kChannelBufferSize;
    std::memcpy(channel.buffer, channel.buffer + written, kChannelBufferSize);
    end -= written;
  }
  channel.position = end;
  FinishOperation(channel);
}

void Close(TextChannel& channel) {
  if (channel.mode == ChannelMode::kClosed) return;
  if (channel.mode == ChannelMode::kWriting && !FlushBuffer(channel)) return;
  std::int32_t code = OsClose(channel.file);
  MarkClosed(channel);
  if (code != 0) Record(code);
}

void FlushQuietly(TextChannel& channel) {
  // A failure is not recorded, but the file takes nothing more after it, as after any other.
  if (TakesOutput(channel)) WriteHeld(channel);
  AssertHeld(channel);
}

void CloseQuietly(TextChannel& channel) {
  if (channel.mode == ChannelMode::kClosed) return;
  OsClose(channel.file);
  MarkClosed(channel);
}

void RecordOutOfMemory() { Record(OsOutOfMemoryCode()); }

void StopWithRuntimeError(std::int32_t code, CheckSite site) {
  FlushQuietly(OutputText);
  char text[kRuntimeErrorLineLength];
  FormatRuntimeErrorLine(code, static_cast<std::uint32_t>(site), text);
  OsWriteStandardOutput(text, kRuntimeErrorLineLength);
  CloseQuietly(InputText);
  CloseQuietly(OutputText);
  OsExit(RuntimeErrorExitStatus(code));
}

void EndProgram() { OsExit(0); }

}  // namespace partitions
