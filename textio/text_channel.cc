// Buffering, number formatting and integer reading for the text channels. No system calls here:
// files are reached through the platform layer (os_file.h).

#include "textio/text_channel.h"

#include <cassert>
#include <cstring>

#include "textio/integer_token.h"

TextChannel InputText;
TextChannel OutputText;
std::int32_t PendingIoError = 0;

constexpr std::array<SmallIntegerText, kSmallIntegers> kSmallIntegerTexts = [] {
  std::array<SmallIntegerText, kSmallIntegers> texts{};
  for (int value = 0; value < kSmallIntegers; ++value) {
    if (value < 10) {
      texts[value] = SmallIntegerText{{static_cast<char8_t>(u8'0' + value), u8' '}, 1, 0};
    } else {
      texts[value] = SmallIntegerText{
          {static_cast<char8_t>(u8'0' + value / 10), static_cast<char8_t>(u8'0' + value % 10)}, 2,
          0};
    }
  }
  return texts;
}();

namespace {

constexpr int kEndOfData = -1;
constexpr char8_t kDataEndCharacter = 26;
constexpr std::int32_t kMaxTokenLength = 32;

void Record(std::int32_t code) { PendingIoError = code; }


// True when the channel takes output: open for writing, and no write to its file has failed.
bool TakesOutput(const TextChannel& channel) {
  return channel.mode == ChannelMode::kWriting && !channel.write_failed;
}

// Sets the limits of the inline paths for the characters held from `written` on: none when the
// channel takes no output or a character device must get every write at once. Every path that
// opens, empties, fails or closes a channel ends here, so the limits never go stale.
void SetWriteLimits(TextChannel& channel) {
  bool inline_paths = TakesOutput(channel) && !channel.flush_each_write;
  channel.fast_end = inline_paths ? channel.written + kChannelBufferSize - 2 : 0;
  channel.ready_end = inline_paths ? channel.written + kChannelBufferSize : 0;
}

// Between operations a writing channel holds fewer than a buffer's worth, and its inline limits
// are open at the held characters' start or closed. Checked in debug builds.
void AssertHeld([[maybe_unused]] const TextChannel& channel) {
  assert(channel.written >= 0 && channel.position >= channel.written &&
         channel.position - channel.written < kChannelBufferSize);
  assert((channel.fast_end == 0 && channel.ready_end == 0) ||
         (channel.fast_end == channel.written + kChannelBufferSize - 2 &&
          channel.ready_end == channel.written + kChannelBufferSize));
}

// A write to the channel's file has failed with `code`: it is recorded, and the channel takes
// nothing more (the inline paths are closed, the full ones check write_failed).
void RecordFailedWrite(TextChannel& channel, std::int32_t code) {
  Record(code);
  channel.write_failed = true;
  SetWriteLimits(channel);
}

// Writes `count` characters to the channel's file. Returns false, with the failure recorded, when
// the write fails.
bool WriteOut(TextChannel& channel, const char8_t* data, std::int32_t count) {
  std::int32_t code = OsWrite(channel.file, reinterpret_cast<const char*>(data), count);
  if (code != 0) {
    RecordFailedWrite(channel, code);
    return false;
  }
  return true;
}

// Writes out the held characters and empties the buffer. Returns false, with the code recorded
// and the characters dropped, when the write fails.
bool FlushBuffer(TextChannel& channel) {
  const char8_t* held = channel.buffer + channel.written;
  std::int32_t count = static_cast<std::int32_t>(channel.position - channel.written);
  channel.position = channel.written = 0;
  bool done = count == 0 || WriteOut(channel, held, count);
  SetWriteLimits(channel);
  return done;
}

// Buffers one character, writing the buffer out the moment it is full. False when that failed.
bool PutChar(TextChannel& channel, char c) {
  channel.buffer[channel.position++] = static_cast<char8_t>(c);
  if (channel.position - channel.written == kChannelBufferSize) return FlushBuffer(channel);
  return true;
}

// The channel's state once its file is closed.
void MarkClosed(TextChannel& channel) {
  channel.file = kOsNoFile;
  channel.mode = ChannelMode::kClosed;
  channel.position = channel.written = 0;
  SetWriteLimits(channel);
}

// The end of a write operation: a character device gets its output at once.
void EndWrite(TextChannel& channel) {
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

}  // namespace

void StartChannels() {
  if (std::int32_t code = OsStartProcess(); code != 0) Record(code);
}

void Bind(TextChannel& channel, const char* name) {
  channel = TextChannel{};
  channel.name = name;
}

void OpenForReading(TextChannel& channel) {
  OsFile file = kOsNoFile;
  std::int32_t code = OsOpenForReading(channel.name, &file);
  if (code != 0) {
    Record(code);
    return;
  }
  channel.file = file;
  channel.mode = ChannelMode::kReading;
  channel.position = 0;
  channel.count = 0;
  channel.data_ended = false;
}

void OpenForWriting(TextChannel& channel) {
  OsFile file = kOsNoFile;
  std::int32_t code = OsOpenForWriting(channel.name, &file);
  if (code != 0) {
    Record(code);
    return;
  }
  channel.file = file;
  channel.mode = ChannelMode::kWriting;
  channel.position = channel.written = 0;
  channel.write_failed = false;
  channel.flush_each_write = OsIsCharacterDevice(file);
  SetWriteLimits(channel);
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
    if (c == kEndOfData || c <= ' ') break;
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

void WriteIntegerSlow(TextChannel& channel, std::int32_t value) {
  if (!TakesOutput(channel)) return;
  // Digits are produced from the unsigned magnitude, so the most negative value needs no care.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  // Digits from the last to the first, two at a time; the leading one or two from the table.
  char8_t digits[10];
  int first = 10;
  while (magnitude >= 100) {
    std::uint32_t pair = magnitude % 100;
    digits[--first] = static_cast<char8_t>(u8'0' + pair % 10);
    digits[--first] = static_cast<char8_t>(u8'0' + pair / 10);
    magnitude /= 100;
  }
  const SmallIntegerText& lead = kSmallIntegerTexts[magnitude];
  if (lead.length == 2) digits[--first] = lead.digits[1];
  digits[--first] = lead.digits[0];
  if (value < 0 && !PutChar(channel, '-')) return;
  for (int i = first; i < 10; ++i) {
    if (!PutChar(channel, static_cast<char>(digits[i]))) return;
  }
  EndWrite(channel);
}

void WriteCharSlow(TextChannel& channel, char c) {
  if (!TakesOutput(channel)) return;
  if (!PutChar(channel, c)) return;
  EndWrite(channel);
}

void EndLineSlow(TextChannel& channel) {
  if (!TakesOutput(channel)) return;
  if (!PutChar(channel, '\r')) return;
  if (!PutChar(channel, '\n')) return;
  EndWrite(channel);
}

void CommitReadyTextSlow(TextChannel& channel, std::ptrdiff_t end) {
  if (!TakesOutput(channel)) return;
  // Every full buffer's worth, in order, each in a write of its own, as the characters would
  // have filled the buffer one by one.
  std::ptrdiff_t written = channel.written;
  if (std::int32_t buffers = static_cast<std::int32_t>((end - written) / kChannelBufferSize)) {
    std::int32_t done = 0;
    std::int32_t code =
        OsWritePieces(channel.file, reinterpret_cast<const char*>(channel.buffer + written),
                      kChannelBufferSize, buffers, &done);
    if (code != 0) {
      RecordFailedWrite(channel, code);
      channel.position = channel.written = 0;
      return;
    }
    written += std::ptrdiff_t{buffers} * kChannelBufferSize;
  }
  // Far enough in: the characters held, fewer than a buffer's worth, move back to the start. A
  // full buffer's worth is copied, which the room after the text allows: a fixed size that needs
  // no loop. The two ranges do not overlap.
  if (written >= kSlideLimit) {
    std::memcpy(channel.buffer, channel.buffer + written, kChannelBufferSize);
    end -= written;
    written = 0;
  }
  channel.position = end;
  channel.written = written;
  SetWriteLimits(channel);
  EndWrite(channel);
}

void Close(TextChannel& channel) {
  if (channel.mode == ChannelMode::kClosed) return;
  if (channel.mode == ChannelMode::kWriting && !FlushBuffer(channel)) return;
  std::int32_t code = OsClose(channel.file);
  MarkClosed(channel);
  if (code != 0) Record(code);
}

void FlushQuietly(TextChannel& channel) {
  if (!TakesOutput(channel) || channel.position == channel.written) return;
  std::int32_t count = static_cast<std::int32_t>(channel.position - channel.written);
  // The failure is not recorded, but the file takes nothing more after it, as after any other.
  std::int32_t code =
      OsWrite(channel.file, reinterpret_cast<const char*>(channel.buffer + channel.written), count);
  channel.write_failed = channel.write_failed || code != 0;
  channel.position = channel.written = 0;
  SetWriteLimits(channel);
  AssertHeld(channel);
}

void CloseQuietly(TextChannel& channel) {
  if (channel.mode == ChannelMode::kClosed) return;
  OsClose(channel.file);
  MarkClosed(channel);
}

void RecordOutOfMemory() { Record(OsOutOfMemoryCode()); }
