// Text channels: the buffered files through which all of the program's input and output passes.
//
// A TextChannel is bound to a file name and opened for reading or for writing. Reading delivers
// integers (ReadInteger) from chunks of up to 128 characters; writing takes decimal integers,
// single characters and CR LF line ends, or runs of text that a caller renders itself
// straight into the buffer (direct writes, BeginDirectWrite). Output reaches the file in writes of
// 128 characters, each made as soon as 128 are held, and the rest when the channel is closed and
// when the program stops; a character device gets every write operation at once. Once a write to
// the file has failed, nothing more is written to it, so the file always holds the output up to the
// failed write.
//
// Error model: no operation stops the program or returns an error. A failing operation records
// its code in PendingIoError (the operating system's error number, or kMalformedNumber) and
// returns; the operations after it in the same statement still run. The caller places a CheckIo,
// naming the check (check_site.h), after every input/output statement; it is the one place that
// acts on a pending code, and it does so by ending the process through StopWithRuntimeError.
//
// The program's two channels, InputText and OutputText, and PendingIoError are process-wide and
// live until the process ends. Nothing here allocates memory. One thread only.

#ifndef TEXTIO_TEXT_CHANNEL_H_
#define TEXTIO_TEXT_CHANNEL_H_

#include <cassert>
#include <cstdint>
#include <cstring>

#include "platform/os_file.h"
#include "textio/check_site.h"

namespace partitions {

// Output reaches the file in writes of this many characters, the last one of a run shorter.
inline constexpr std::int32_t kChannelBufferSize = 128;

// Direct writes (see BeginDirectWrite): the most characters one may hand over, and the bytes
// past them that a caller's wide stores may touch without counting them.
inline constexpr std::ptrdiff_t kMaxDirectWrite = 4096;
inline constexpr std::ptrdiff_t kDirectWriteSlack = 64;
static_assert(kDirectWriteSlack <= kChannelBufferSize);

// Recorded by ReadInteger for a token that is not a valid integer.
inline constexpr std::int32_t kMalformedNumber = 106;

enum class ChannelMode : std::uint8_t { kClosed, kReading, kWriting };

// The buffer holds char8_t rather than char: stores to it then cannot alias the channel's other
// fields or the program's tables, so the compiler keeps them in registers across a run of writes.
struct TextChannel {
  const char* name = nullptr;  // file name given to Bind; must outlive the channel
  ChannelMode mode = ChannelMode::kClosed;
  OsFile file = kOsNoFile;  // the open file while mode is not kClosed
  // Indices into the buffer are pointer-sized, so the inline writes need no conversions.
  // Writing: the characters held, fewer than kChannelBufferSize between operations. Reading: the
  // next unread character.
  std::ptrdiff_t position = 0;
  std::ptrdiff_t count = 0;  // reading: valid characters in the buffer
  // kChannelBufferSize while the channel holds its output back (writing to a file that is not a
  // character device, no write failed); 0 otherwise. A write operation whose characters end
  // below it takes the inline path: the buffer cannot fill, so nothing is written and nothing
  // can fail. Set only by SetInlineEnd, whenever the channel opens, fails or closes.
  std::ptrdiff_t inline_end = 0;
  bool data_ended = false;        // reading: a character of code 26 has ended the data
  bool flush_each_write = false;  // writing to a character device: no output is held back
  // Writing: a write of the buffer to the file has failed. From then on nothing more is taken or
  // written, so the file holds exactly the output up to the failed write's buffer.
  bool write_failed = false;
  // The held characters, room for one direct write and its slack, and up to a buffer's worth
  // past that, so that moving what is left after the full buffers' writes is one copy of fixed
  // size. Aligned so that every write of a full buffer covers whole cache lines.
  static constexpr std::ptrdiff_t kBufferBytes =
      kChannelBufferSize + kMaxDirectWrite + kChannelBufferSize;
  alignas(kChannelBufferSize) char8_t buffer[kBufferBytes];
};

// The program's input ("partitions.in") and output ("partitions.out") channels.
extern TextChannel InputText;
extern TextChannel OutputText;

// Code of the most recent failed operation; 0 while none has failed. Only failures write it.
extern std::int32_t PendingIoError;

// Prepares the process for its files; call it once, before any channel is opened. A closed
// standard stream is given the null device, so that no channel's file takes its place, and
// writes to broken pipes fail instead of ending the process. On failure records the OS error
// number.
void PrepareProcess();

// Stores `name` (a string that outlives the channel); the channel is closed, its buffer empty.
// Touches no file and cannot fail.
void Bind(TextChannel& channel, const char* name);

// Opens the existing file for reading. On failure records the OS error number; the channel stays
// closed. REQUIRES: the channel is bound and closed.
void OpenForReading(TextChannel& channel);

// Creates the file, or truncates an existing one to length 0, and opens it for writing. On failure
// records the OS error number; the channel stays closed. REQUIRES: bound and closed.
void OpenForWriting(TextChannel& channel);

// Skips blanks (codes 0 to 32 but 26), takes a token of at most 32 characters and returns its
// value. Returns 0 and records nothing when the data ends first. Records kMalformedNumber for a
// token that is no integer, or the OS error number of a failed read; the result then means
// nothing. A failed read ends the data for this call (the next call asks the file again): before
// a token it leaves its code and returns 0; inside one, the token so far is still judged, so a
// valid one leaves the read's code and a malformed one records kMalformedNumber over it.
// REQUIRES: open for reading.
std::int32_t ReadInteger(TextChannel& channel);

// Write `value` in decimal (a minus sign first when negative), the character `c`, or CR LF.
// A failed write of the buffer records the OS error number and drops that buffer, the rest of the
// operation and everything written to the channel after it. REQUIRES: open for writing.
inline void WriteInteger(TextChannel& channel, std::int32_t value);
inline void WriteChar(TextChannel& channel, char c);
inline void EndLine(TextChannel& channel);

// Direct writes, for a caller that renders a run of text itself: it stores up to
// kMaxDirectWrite characters from BeginDirectWrite(channel) on (and may store up to
// kDirectWriteSlack bytes past them, which are not counted), then hands them over with
// EndDirectWrite(channel, end of the text). The characters are taken as if written one by one:
// each full kChannelBufferSize of them is written to the file in a write of its own, a character
// device gets them at once, and a failed write records its code and drops the rest. A channel
// that takes no output (closed, or after a failed write) takes nothing.
// REQUIRES: nothing else written to the channel between the two calls.
inline char8_t* BeginDirectWrite(TextChannel& channel);
inline void EndDirectWrite(TextChannel& channel, const char8_t* end);

// True while the channel collects its output into full writes: open for writing to a file that
// is not a character device, and no write has failed.
inline bool HoldsOutputBack(const TextChannel& channel) { return channel.inline_end != 0; }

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

// Ends the process after a failure with `code` at the check `site`: writes out what OutputText
// still holds (unless a write to it has failed), writes the error line for the code and the
// site's location straight to standard output, closes both channels, ignoring every failure, and
// exits with the code's low 8 bits, or 255 when those are 0 (runtime_error.h). The only way the
// program ends after a failure. Never returns.
[[noreturn]] void StopWithRuntimeError(std::int32_t code, CheckSite site);

// Ends the process with status 0 after a normal run; no other code of the program ends it.
[[noreturn]] void EndProgram();

// Ends the process through StopWithRuntimeError when an operation has failed; otherwise returns.
// `site` is this check's own (check_site.h): the error line shows its location.
inline void CheckIo(CheckSite site) {
  if (PendingIoError != 0) [[unlikely]] {
    StopWithRuntimeError(PendingIoError, site);
  }
}

// The write operations in full, for what the inline paths do not take: any value, any buffer
// state, writes to the file and their failures.
[[gnu::cold]] void WriteIntegerInFull(TextChannel& channel, std::int32_t value);
[[gnu::cold]] void WriteCharInFull(TextChannel& channel, char c);
[[gnu::cold]] void EndLineInFull(TextChannel& channel);
// The end of a direct write that fills the buffer, or on a channel that does not hold its output
// back: the common case for long runs of text, so not cold.
void EndDirectWriteInFull(TextChannel& channel, std::ptrdiff_t end);

// Inline paths for the common case: the characters end below inline_end, so nothing is written
// to the file and nothing can fail; everything else goes to the full operations.

// "00", "01", ... "99": the decimal digits of every pair, and the literal's closing zero.
extern const char8_t kDigitPairs[201];

// The most characters a 32-bit integer takes in decimal: ten digits, and a minus sign.
inline constexpr std::ptrdiff_t kMaxIntegerText = 11;

// The number of decimal digits of `value`.
inline std::ptrdiff_t DecimalLength(std::uint32_t value) {
  std::ptrdiff_t length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

// Stores the decimal digits of `value` at `out`, two at a time from the last; returns their count.
inline std::ptrdiff_t PutDecimal(char8_t* out, std::uint32_t value) {
  const std::ptrdiff_t length = DecimalLength(value);
  char8_t* at = out + length;
  for (; value >= 100; value /= 100) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[std::size_t{2} * (value % 100)], 2);
  }
  // The one or two digits left lead the number.
  if (value >= 10) {
    std::memcpy(out, &kDigitPairs[std::size_t{2} * value], 2);
  } else {
    *out = static_cast<char8_t>(u8'0' + value);
  }
  return length;
}

inline void WriteInteger(TextChannel& channel, std::int32_t value) {
  std::ptrdiff_t at = channel.position;
  if (value >= 0 && at + kMaxIntegerText < channel.inline_end) [[likely]] {
    channel.position = at + PutDecimal(channel.buffer + at, static_cast<std::uint32_t>(value));
    return;
  }
  WriteIntegerInFull(channel, value);
}

inline void WriteChar(TextChannel& channel, char c) {
  std::ptrdiff_t at = channel.position;
  if (at + 1 < channel.inline_end) [[likely]] {
    channel.buffer[at] = static_cast<char8_t>(c);
    channel.position = at + 1;
    return;
  }
  WriteCharInFull(channel, c);
}

inline void EndLine(TextChannel& channel) {
  std::ptrdiff_t at = channel.position;
  if (at + 2 < channel.inline_end) [[likely]] {
    channel.buffer[at] = u8'\r';
    channel.buffer[at + 1] = u8'\n';
    channel.position = at + 2;
    return;
  }
  EndLineInFull(channel);
}

inline char8_t* BeginDirectWrite(TextChannel& channel) { return channel.buffer + channel.position; }

inline void EndDirectWrite(TextChannel& channel, const char8_t* end) {
  std::ptrdiff_t at = end - channel.buffer;
  assert(at >= channel.position && at - channel.position <= kMaxDirectWrite);
  if (at < channel.inline_end) [[likely]] {
    channel.position = at;
    return;
  }
  EndDirectWriteInFull(channel, at);
}

}  // namespace partitions

#endif  // TEXTIO_TEXT_CHANNEL_H_
