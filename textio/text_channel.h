// Text channels: the buffered files through which all of the program's input and output passes.
//
// A TextChannel is bound to a file name and opened for reading or for writing. Reading delivers
// integers (ReadInteger) from chunks of up to 128 characters; writing takes decimal integers,
// single characters and CR LF line ends, or whole statements of ready text that a caller renders
// itself (ReadyText). Output reaches the file in writes of 128 characters, each made as soon as
// 128 are held, and the rest when the channel is closed and when the program stops; a character
// device gets every write operation at once. Once a write to the file has failed, nothing more
// is written to it, so the file always holds the output up to the failed write.
//
// Error model: no operation stops the program or returns an error. A failing operation records
// its code in PendingIoError (the operating system's error number, or kMalformedNumber) and
// returns; the operations after it in the same statement still run. The caller places CheckIo()
// after every input/output statement; it is the one place that acts on a pending code, and it
// does so by ending the process through StopWithRuntimeError.
//
// The program's two channels, InputText and OutputText, and PendingIoError are process-wide and
// live until the process ends. Nothing here allocates memory. One thread only.

#ifndef TEXTIO_TEXT_CHANNEL_H_
#define TEXTIO_TEXT_CHANNEL_H_

#include <array>
#include <cstdint>

#include "textio/os_file.h"
#include "textio/runtime_error.h"

// Output reaches the file in writes of this many characters, the last one of a run shorter.
inline constexpr std::int32_t kChannelBufferSize = 128;

// Ready text (see ReadyText): the most characters one statement may hand over, and the bytes past
// them that a caller's wide stores may touch without counting them.
inline constexpr std::ptrdiff_t kMaxReadyText = 4096;
inline constexpr std::ptrdiff_t kReadyTextSlack = 64;
static_assert(kReadyTextSlack <= kChannelBufferSize);

// How far written-out output may advance through the buffer before the characters still held
// move back to its start: ready text that fills buffers is written from where it stands, and
// the move is paid once per kSlideLimit characters.
inline constexpr std::ptrdiff_t kSlideLimit = 32 * kChannelBufferSize;

// Recorded by ReadInteger for a token that is not a valid integer.
inline constexpr std::int32_t kMalformedNumber = 106;

enum class ChannelMode : std::uint8_t { kClosed, kReading, kWriting };

// The buffer holds char8_t rather than char: stores to it then cannot alias the channel's other
// fields or the program's tables, so the compiler keeps them in registers across a run of writes.
struct TextChannel {
  const char* name = nullptr;        // file name given to Bind; must outlive the channel
  ChannelMode mode = ChannelMode::kClosed;
  OsFile file = kOsNoFile;           // the open file while mode is not kClosed
  // Indices into the buffer are pointer-sized, so the inline writes need no conversions.
  std::ptrdiff_t position = 0;       // writing: end of the held characters; reading: next unread
  std::ptrdiff_t count = 0;          // reading: valid characters in the buffer
  // Writing: the characters before it have been written out; those held are [written, position),
  // fewer than kChannelBufferSize between statements.
  std::ptrdiff_t written = 0;
  // Writing to a file that holds output back: written + kChannelBufferSize - 2; otherwise 0.
  // Below it, up to two characters fit without filling the buffer, and the write operations take
  // their inline path: no flush can be due and nothing can fail.
  std::ptrdiff_t fast_end = 0;
  // Writing to a file that holds output back: written + kChannelBufferSize; otherwise 0. Ready
  // text that ends below it stays buffered and is taken inline; the rest goes to the full commit.
  std::ptrdiff_t ready_end = 0;
  bool data_ended = false;           // reading: a character of code 26 has ended the data
  bool flush_each_write = false;     // writing to a character device: no output is held back
  // Writing: a write of the buffer to the file has failed. From then on nothing more is taken or
  // written, so the file holds exactly the output up to the failed write's buffer.
  bool write_failed = false;
  // The held characters start before kSlideLimit; the room after them takes one statement's
  // ready text and its slack, and a full buffer's worth beyond the text can be read, so that
  // moving the held characters back is one copy of fixed size. Aligned so that every write of a
  // full buffer's worth covers whole cache lines and never crosses a page.
  alignas(kChannelBufferSize) char8_t
      buffer[kSlideLimit + kChannelBufferSize + kMaxReadyText + kChannelBufferSize];
};

// The program's input ("partitions.in") and output ("partitions.out") channels.
extern TextChannel InputText;
extern TextChannel OutputText;

// Code of the most recent failed operation; 0 while none has failed. Only failures write it.
extern std::int32_t PendingIoError;

// Prepares the process for the channels; call it once, before any channel is opened. A closed
// standard stream is given the null device, so that no channel's file takes its place, and
// writes to broken pipes fail instead of ending the process. On failure records the OS error
// number.
void StartChannels();

// Stores `name` (a string that outlives the channel); the channel is closed, its buffer empty.
// Touches no file and cannot fail.
void Bind(TextChannel& channel, const char* name);

// Opens the existing file for reading. On failure records the OS error number; the channel stays
// closed. REQUIRES: the channel is bound and closed.
void OpenForReading(TextChannel& channel);

// Creates the file, or cuts an existing one to length 0, and opens it for writing. On failure
// records the OS error number; the channel stays closed. REQUIRES: bound and closed.
void OpenForWriting(TextChannel& channel);

// Skips blanks (codes 0 to 32 but 26), takes a token of at most 32 characters and returns its
// value. Returns 0 and records nothing when the data ends first. Records kMalformedNumber for a
// token that is no integer, or the OS error number of a failed read; the result then means
// nothing. REQUIRES: open for reading.
std::int32_t ReadInteger(TextChannel& channel);

// Write `value` in decimal (a minus sign first when negative), the character `c`, or CR LF.
// A failed write of the buffer records the OS error number and drops that buffer, the rest of the
// operation and everything written to the channel after it. REQUIRES: open for writing.
inline void WriteInteger(TextChannel& channel, std::int32_t value);
inline void WriteChar(TextChannel& channel, char c);
inline void EndLine(TextChannel& channel);

// Ready text, for a caller that renders a whole statement itself: it stores up to kMaxReadyText
// characters from ReadyText(channel) on (and may store up to kReadyTextSlack bytes past them,
// which are not counted), then hands them over with CommitReadyText(channel, end of the text).
// The characters are taken as if written one by one: each full kChannelBufferSize of them is
// written to the file, a character device gets them at once, and a failed write records its code
// and drops the rest. A channel that takes no output (closed, or after a failed write) takes
// nothing. REQUIRES: nothing else written to the channel between ReadyText and the commit.
inline char8_t* ReadyText(TextChannel& channel);
inline void CommitReadyText(TextChannel& channel, char8_t* end);

// True while the channel collects its output into full writes: open for writing to a file that
// is not a character device, and no write has failed.
inline bool HoldsOutputBack(const TextChannel& channel) { return channel.ready_end != 0; }

// Writes out a writing channel's buffer, then closes the file. When that write fails the code is
// recorded and the channel stays open, its buffer empty. After an earlier failed write there is
// nothing to write, and the file is just closed. A failed close records its code. A closed
// channel is left as it is.
void Close(TextChannel& channel);

// For the stop alone: write out the buffer, then close, ignoring every failure.
void FlushQuietly(TextChannel& channel);
void CloseQuietly(TextChannel& channel);

// Records the system's code for memory that it cannot give, as a failed operation does.
void RecordOutOfMemory();

// Ends the process through StopWithRuntimeError when an operation has failed; otherwise returns.
// The error line names the place of this call.
inline void CheckIo(const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE()) {
  if (PendingIoError != 0) [[unlikely]] {
    StopWithRuntimeError(PendingIoError, file, line);
  }
}

// The write operations in full: any value, any buffer state, flushing and failures.
[[gnu::cold]] void WriteIntegerSlow(TextChannel& channel, std::int32_t value);
[[gnu::cold]] void WriteCharSlow(TextChannel& channel, char c);
[[gnu::cold]] void EndLineSlow(TextChannel& channel);
[[gnu::cold]] void CommitReadyTextSlow(TextChannel& channel, std::ptrdiff_t end);

// Inline paths for the common case: the characters fit without filling the buffer, so nothing is
// written to the file and nothing can fail; everything else goes to the full operations.

// Decimal digits of 0 .. 99, two characters each, and their count (4 bytes an entry).
struct SmallIntegerText {
  char8_t digits[2];
  std::uint8_t length;
  std::uint8_t unused;
};
inline constexpr std::int32_t kSmallIntegers = 100;
extern const std::array<SmallIntegerText, kSmallIntegers> kSmallIntegerTexts;

inline void WriteInteger(TextChannel& channel, std::int32_t value) {
  std::ptrdiff_t at = channel.position;
  if (static_cast<std::uint32_t>(value) < kSmallIntegers && at < channel.fast_end) [[likely]] {
    const SmallIntegerText& text = kSmallIntegerTexts[value];
    channel.buffer[at] = text.digits[0];
    channel.buffer[at + 1] = text.digits[1];  // past the end of a 1-digit number: not counted
    channel.position = at + text.length;
    return;
  }
  WriteIntegerSlow(channel, value);
}

inline void WriteChar(TextChannel& channel, char c) {
  std::ptrdiff_t at = channel.position;
  if (at < channel.fast_end) [[likely]] {
    channel.buffer[at] = static_cast<char8_t>(c);
    channel.position = at + 1;
    return;
  }
  WriteCharSlow(channel, c);
}

inline void EndLine(TextChannel& channel) {
  std::ptrdiff_t at = channel.position;
  if (at < channel.fast_end) [[likely]] {
    channel.buffer[at] = u8'\r';
    channel.buffer[at + 1] = u8'\n';
    channel.position = at + 2;
    return;
  }
  EndLineSlow(channel);
}

inline char8_t* ReadyText(TextChannel& channel) { return channel.buffer + channel.position; }

inline void CommitReadyText(TextChannel& channel, char8_t* end) {
  std::ptrdiff_t at = end - channel.buffer;
  if (at < channel.ready_end) [[likely]] {
    channel.position = at;
    return;
  }
  CommitReadyTextSlow(channel, at);
}

#endif  // TEXTIO_TEXT_CHANNEL_H_
