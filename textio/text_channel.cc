// Buffering, number formatting and integer reading for the text channels. No system calls here:
// files are reached through the platform layer (os_file.h).

#include "textio/text_channel.h"

#include "textio/integer_token.h"

TextChannel InputText;
TextChannel OutputText;
std::int32_t PendingIoError = 0;

namespace {

constexpr int kEndOfData = -1;
constexpr char kDataEndCharacter = 26;
constexpr std::int32_t kMaxTokenLength = 32;

void Record(std::int32_t code) { PendingIoError = code; }

// Writes out the buffered characters and empties the buffer. Returns false, with the code
// recorded and the characters dropped, when the write fails.
bool FlushBuffer(TextChannel& channel) {
  std::int32_t count = channel.position;
  channel.position = 0;
  if (count == 0) return true;
  std::int32_t code = OsWrite(channel.file, channel.buffer, count);
  if (code != 0) {
    Record(code);
    return false;
  }
  return true;
}

// Buffers one character, writing the buffer out the moment it is full. False when that failed.
bool PutChar(TextChannel& channel, char c) {
  channel.buffer[channel.position++] = c;
  if (channel.position == kChannelBufferSize) return FlushBuffer(channel);
  return true;
}

// The end of a write operation: a character device gets its output at once.
void EndWrite(TextChannel& channel) {
  if (channel.flush_each_write) FlushBuffer(channel);
}

// The code of the next unread character (0 to 255), or kEndOfData. A failed read records its code
// and counts as the end of the data for now; a character of code 26 ends the data for good.
int PeekChar(TextChannel& channel) {
  if (channel.position == channel.count) {
    if (channel.data_ended) return kEndOfData;
    std::int32_t got = 0;
    std::int32_t code = OsRead(channel.file, channel.buffer, kChannelBufferSize, &got);
    channel.position = 0;
    channel.count = got;
    if (code != 0) {
      Record(code);
      channel.count = 0;
      return kEndOfData;
    }
    if (got == 0) return kEndOfData;
  }
  char c = channel.buffer[channel.position];
  if (c == kDataEndCharacter) {
    channel.data_ended = true;
    channel.count = channel.position;
    return kEndOfData;
  }
  return static_cast<unsigned char>(c);
}

}  // namespace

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
  channel.position = 0;
  channel.flush_each_write = OsIsCharacterDevice(file);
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

void WriteInteger(TextChannel& channel, std::int32_t value) {
  if (channel.mode != ChannelMode::kWriting) return;
  // Digits are produced from the unsigned magnitude, so the most negative value needs no care.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0 && !PutChar(channel, '-')) return;
  while (count > 0) {
    if (!PutChar(channel, digits[--count])) return;
  }
  EndWrite(channel);
}

void WriteChar(TextChannel& channel, char c) {
  if (channel.mode != ChannelMode::kWriting) return;
  if (!PutChar(channel, c)) return;
  EndWrite(channel);
}

void EndLine(TextChannel& channel) {
  if (channel.mode != ChannelMode::kWriting) return;
  if (!PutChar(channel, '\r')) return;
  if (!PutChar(channel, '\n')) return;
  EndWrite(channel);
}

void Close(TextChannel& channel) {
  if (channel.mode == ChannelMode::kClosed) return;
  if (channel.mode == ChannelMode::kWriting && !FlushBuffer(channel)) return;
  std::int32_t code = OsClose(channel.file);
  channel.file = kOsNoFile;
  channel.mode = ChannelMode::kClosed;
  if (code != 0) Record(code);
}

void FlushQuietly(TextChannel& channel) {
  if (channel.mode != ChannelMode::kWriting || channel.position == 0) return;
  std::int32_t count = channel.position;
  channel.position = 0;
  OsWrite(channel.file, channel.buffer, count);
}

void CloseQuietly(TextChannel& channel) {
  if (channel.mode == ChannelMode::kClosed) return;
  OsClose(channel.file);
  channel.file = kOsNoFile;
  channel.mode = ChannelMode::kClosed;
}

void RecordOutOfMemory() { Record(OsOutOfMemoryCode()); }
