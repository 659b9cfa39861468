// The platform layer on the Win32 file calls, for the Windows console program.

#include "platform/os_file.h"

#include <cstdlib>

#include "platform/os_file_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace partitions {
namespace {

HANDLE ToHandle(OsFile file) { return reinterpret_cast<HANDLE>(file); }
OsFile FromHandle(HANDLE handle) { return reinterpret_cast<OsFile>(handle); }

// The error of the call that has just failed (Win32FailureCode). Every call whose failure is
// classified runs with the last error cleared first (SetLastError(0)): a successful call may leave
// one behind (CREATE_ALWAYS on an existing file does).
std::int32_t FailureCode() { return Win32FailureCode(GetLastError()); }

// Opens `name` with `access` and `disposition`, letting others read but not write it meanwhile.
// A file already open with such rules, by this process or another, cannot be opened for writing
// (ERROR_SHARING_VIOLATION), which keeps the input from being truncated when it is also the output.
std::int32_t Open(const char* name, DWORD access, DWORD disposition, OsFile* file) {
  *file = kOsNoFile;
  SetLastError(0);
  HANDLE handle = CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a failed call's error counts: CREATE_ALWAYS on an existing file succeeds and still
  // leaves ERROR_ALREADY_EXISTS behind.
  if (handle == INVALID_HANDLE_VALUE) return FailureCode();
  *file = FromHandle(handle);
  return 0;
}

// Writes all of `data` to `handle`, continuing after a partial transfer.
std::int32_t WriteAll(HANDLE handle, const char* data, std::int32_t count) {
  while (count > 0) {
    DWORD done = 0;
    SetLastError(0);
    if (!WriteFile(handle, data, static_cast<DWORD>(count), &done, nullptr)) {
      return FailureCode();
    }
    if (done == 0) return ERROR_WRITE_FAULT;  // no progress on a non-empty write: never loop on it
    data += done;
    count -= static_cast<std::int32_t>(done);
  }
  return 0;
}

}  // namespace

std::int32_t Win32FailureCode(std::uint32_t last_error) {
  return static_cast<std::int32_t>(last_error != 0 ? last_error : ERROR_IO_DEVICE);
}

// Windows has no signals for broken pipes or file sizes, and a file's handle never takes the place
// of a standard stream that is missing: there is nothing to prepare.
std::int32_t OsStartProcess() { return 0; }

std::int32_t OsOpenForReading(const char* name, OsFile* file) {
  return Open(name, GENERIC_READ, OPEN_EXISTING, file);
}

std::int32_t OsOpenForWriting(const char* name, OsFile* file) {
  return Open(name, GENERIC_WRITE, CREATE_ALWAYS, file);
}

std::int32_t OsRead(OsFile file, char* buffer, std::int32_t capacity, std::int32_t* count) {
  DWORD got = 0;
  *count = 0;
  SetLastError(0);
  if (!ReadFile(ToHandle(file), buffer, static_cast<DWORD>(capacity), &got, nullptr)) {
    return FailureCode();
  }
  *count = static_cast<std::int32_t>(got);
  return 0;
}

std::int32_t OsWrite(OsFile file, const char* data, std::int32_t count) {
  return WriteAll(ToHandle(file), data, count);
}

std::int32_t OsWritePieces(OsFile file, const char* data, std::int32_t piece, std::int32_t pieces) {
  return OsWriteEachPiece(file, data, piece, pieces);
}

std::int32_t OsClose(OsFile file) {
  SetLastError(0);
  if (!CloseHandle(ToHandle(file))) return FailureCode();
  return 0;
}

bool OsIsCharacterDevice(OsFile file) { return GetFileType(ToHandle(file)) == FILE_TYPE_CHAR; }

void OsWriteStandardOutput(const char* data, std::int32_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteAll(out, data, count);
}

void* OsAllocateZeroed(std::size_t bytes) { return std::calloc(1, bytes); }

void OsRelease(void* memory) { std::free(memory); }

std::int32_t OsOutOfMemoryCode() { return ERROR_NOT_ENOUGH_MEMORY; }

void OsExit(int status) { std::exit(status); }

}  // namespace partitions
