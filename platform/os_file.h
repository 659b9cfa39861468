// The thin platform layer under the text channels: the only code of the program that talks to the
// operating system. Everything above it (buffering, number formatting and parsing, the error stop)
// is the same on every system; a second system is added by a second os_file_<system>.cc.
//
// Every call that can fail returns 0 on success or the operating system's error number of the
// failed call, passed through unchanged; a failed call that leaves no error number gives the
// system's code for an I/O error, so a failure never reads as success. Short transfers and
// interrupted calls are handled here, so a caller sees a write as either complete or failed.

#ifndef PLATFORM_OS_FILE_H_
#define PLATFORM_OS_FILE_H_

#include <cstddef>
#include <cstdint>

namespace partitions {

// An open file of the operating system; kOsNoFile when none.
using OsFile = std::intptr_t;
inline constexpr OsFile kOsNoFile = -1;

// Prepares the process for the program's files, once, before any is opened: a write to a pipe
// whose reader has gone, or past the file-size limit, fails with its error number instead of
// ending the process by a signal; and a standard stream (input, output, error) that is closed is
// given the null device, so that no file of the program takes its number and the error line
// never lands in one. Returns 0 or the error number of the failed call.
std::int32_t OsStartProcess();

// Opens the existing file `name` for reading; others may read it meanwhile where the system has
// such rules. Never creates a file. On failure *file is kOsNoFile.
std::int32_t OsOpenForReading(const char* name, OsFile* file);

// Creates `name`, or truncates an existing file to length 0, and opens it for writing. Fails,
// before anything is truncated, when `name` is a file this process has open for reading (the code
// then is the system's number for a busy resource, or its sharing violation). On failure *file is
// kOsNoFile.
std::int32_t OsOpenForWriting(const char* name, OsFile* file);

// Reads up to `capacity` bytes; *count is the number read, 0 at the end of the file.
std::int32_t OsRead(OsFile file, char* buffer, std::int32_t capacity, std::int32_t* count);

// Writes all `count` bytes: a partial transfer is continued, an interrupted call retried. Fails
// when the system refuses a call, or when a call takes nothing of a non-empty write (no progress:
// the system's code for an I/O error, never a loop); what was transferred before stays written.
std::int32_t OsWrite(OsFile file, const char* data, std::int32_t count);

// Writes `pieces` pieces of `piece` bytes each, one after another from `data`, each piece with a
// write of its own, as OsWrite would one by one: a reader, a size limit or a failure meets the same
// writes. Stops at the first piece that fails and returns its code.
std::int32_t OsWritePieces(OsFile file, const char* data, std::int32_t piece, std::int32_t pieces);

// OsWritePieces as a loop over OsWrite, for a layer that has no faster way to write a run of
// pieces (the Windows one, the in-memory one of the tests, the benchmark's sink).
inline std::int32_t OsWriteEachPiece(OsFile file, const char* data, std::int32_t piece,
                                     std::int32_t pieces) {
  for (std::int32_t i = 0; i < pieces; ++i, data += piece) {
    if (std::int32_t code = OsWrite(file, data, piece); code != 0) return code;
  }
  return 0;
}

// Closes the file. The file is released even when the system reports an error.
std::int32_t OsClose(OsFile file);

// True when `file` is a character device (a terminal, /dev/null), whose output is not held back.
bool OsIsCharacterDevice(OsFile file);

// Writes `count` bytes straight to the standard output stream, unbuffered; failures are ignored.
void OsWriteStandardOutput(const char* data, std::int32_t count);

// `bytes` of zeroed memory, or null when the system cannot give them. Released by OsRelease
// (null is ignored there).
void* OsAllocateZeroed(std::size_t bytes);
void OsRelease(void* memory);

// The system's error number for memory that it cannot give.
std::int32_t OsOutOfMemoryCode();

// Ends the process with `status` (0 to 255).
[[noreturn]] void OsExit(int status);

}  // namespace partitions

#endif  // PLATFORM_OS_FILE_H_
