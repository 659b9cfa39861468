// Text channels: the buffered files through which all of the program's input and output passes.
//
// A TextChannel is bound to a file name, opened for reading or for writing, and holds a buffer of
// 128 characters. Reading delivers integers (ReadInteger); writing takes decimal integers,
// single characters and CR LF line ends. Output reaches the file when the buffer is full, when the
// channel is closed and when the program stops; on a character device also after every write.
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

#include <cstdint>

#include "textio/os_file.h"
#include "textio/runtime_error.h"

inline constexpr std::int32_t kChannelBufferSize = 128;

// Recorded by ReadInteger for a token that is not a valid integer.
inline constexpr std::int32_t kMalformedNumber = 106;

enum class ChannelMode : std::uint8_t { kClosed, kReading, kWriting };

struct TextChannel {
  const char* name = nullptr;        // file name given to Bind; must outlive the channel
  ChannelMode mode = ChannelMode::kClosed;
  OsFile file = kOsNoFile;           // the open file while mode is not kClosed
  std::int32_t position = 0;         // writing: characters buffered; reading: next unread one
  std::int32_t count = 0;            // reading: valid characters in the buffer
  bool data_ended = false;           // reading: a character of code 26 has ended the data
  bool flush_each_write = false;     // writing to a character device: no output is held back
  char buffer[kChannelBufferSize];
};

// The program's input ("partitions.in") and output ("partitions.out") channels.
extern TextChannel InputText;
extern TextChannel OutputText;

// Code of the most recent failed operation; 0 while none has failed. Only failures write it.
extern std::int32_t PendingIoError;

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
// A failed write of the buffer records the OS error number and drops that buffer together with
// the rest of the operation. REQUIRES: open for writing.
void WriteInteger(TextChannel& channel, std::int32_t value);
void WriteChar(TextChannel& channel, char c);
void EndLine(TextChannel& channel);

// Writes out a writing channel's buffer, then closes the file. When that write fails the code is
// recorded and the channel stays open, its buffer empty. A failed close records its code.
// A closed channel is left as it is.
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

#endif  // TEXTIO_TEXT_CHANNEL_H_
