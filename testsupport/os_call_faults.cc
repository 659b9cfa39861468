// Faults for the end-to-end tests, preloaded into the built program (LD_PRELOAD): some system
// calls of the program fail, or a write does only part of its work, as real ones may, so that the
// tests see what the real platform layer does with them. Test code only; the program itself reads
// no environment.
//
// PARTITIONS_TEST_FAULT="CALL NTH RESULT ERRNO[; CALL NTH RESULT ERRNO ...]", at most eight: the
// NTH call (from 1) of CALL (open, read, write, close, fstat or ftruncate) on the program's files
// (descriptors 3 and up; every open) returns RESULT. A negative RESULT fails the call: it does
// nothing, and errno is set to ERRNO (0 too: a failure that gives no error number), or left as it
// was for "-". A write or a read may take RESULT >= 0 instead: it really writes or reads its first
// RESULT bytes (or fewer when it is asked for fewer) and returns how many it moved, as a call that
// the system does only in part; ERRNO is then not used. Every other call is passed to the system
// unchanged.
//
// PARTITIONS_TEST_FAULT_LOG names a file (relative to the program's directory) to which a line
// "CALL NTH" is added for every fault that is applied, so that a test can tell that its faults
// met the calls it meant.

// This library defines read, write, fstat and ftruncate itself, in both their plain and their
// 64-bit names: the C library's checked inline versions, which a release build's _FORTIFY_SOURCE
// brings in, would clash with them, and so would the renaming of the plain names that
// _FILE_OFFSET_BITS=64 makes on 32-bit systems.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Fault {
  char call[16] = "";
  long nth = 0;
  long result = 0;
  int error = 0;
  bool keeps_errno = false;
};

constexpr int kMaxFaults = 8;

// The calls that can be made to fail, in the order of Faults::seen.
enum Call { kOpen, kRead, kWrite, kClose, kFstat, kFtruncate, kCalls };
const char* const kCallNames[kCalls] = {"open", "read", "write", "close", "fstat", "ftruncate"};

struct Faults {
  Fault fault[kMaxFaults];
  int count = 0;
  long seen[kCalls] = {};  // calls so far of each kind
};

Faults& TheFaults() {
  static Faults faults = [] {
    Faults parsed;
    const char* text = std::getenv("PARTITIONS_TEST_FAULT");
    while (text != nullptr && parsed.count < kMaxFaults) {
      Fault& fault = parsed.fault[parsed.count];
      char error[8] = "";
      if (std::sscanf(text, " %15s %ld %ld %7[^; \t]", fault.call, &fault.nth, &fault.result,
                      error) != 4) {
        break;
      }
      fault.keeps_errno = std::strcmp(error, "-") == 0;
      fault.error = fault.keeps_errno ? 0 : std::atoi(error);
      ++parsed.count;
      text = std::strchr(text, ';');
      if (text != nullptr) ++text;
    }
    return parsed;
  }();
  return faults;
}

// Adds "CALL NTH" to the log of applied faults, if one is named; with the system's own calls,
// which this library does not count, and errno kept for the call's caller.
void LogApplied(const Fault& fault) {
  const char* log = std::getenv("PARTITIONS_TEST_FAULT_LOG");
  if (log == nullptr) return;
  const int saved = errno;
  char line[40];
  const int length = std::snprintf(line, sizeof line, "%s %ld\n", fault.call, fault.nth);
  const long fd = syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0 && length > 0) {
    syscall(SYS_write, fd, line, static_cast<size_t>(length));
    syscall(SYS_close, fd);
  }
  errno = saved;
}

// The fault for this call, or null when it is passed on; errno is then set as the fault says.
const Fault* Fails(Call kind, long fd) {
  if (fd < 3) return nullptr;
  Faults& faults = TheFaults();
  long nth = ++faults.seen[kind];
  for (int i = 0; i < faults.count; ++i) {
    const Fault& fault = faults.fault[i];
    if (fault.nth == nth && std::strcmp(kCallNames[kind], fault.call) == 0) {
      LogApplied(fault);
      if (fault.result < 0 && !fault.keeps_errno) errno = fault.error;
      return &fault;
    }
  }
  return nullptr;
}

// The C library's own function `name`, for calls passed on whose system call differs between
// architectures.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int OpenFile(const char* name, int flags, va_list rest) {
  mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  if (const Fault* fault = Fails(kOpen, 3)) return static_cast<int>(fault->result);
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, name, flags, mode));
}

}  // namespace

extern "C" {

int open(const char* name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  int fd = OpenFile(name, flags, rest);
  va_end(rest);
  return fd;
}

int open64(const char* name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  int fd = OpenFile(name, flags | O_LARGEFILE, rest);  // as the C library's open64 does
  va_end(rest);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (const Fault* fault = Fails(kRead, fd)) {
    if (fault->result < 0) return fault->result;
    const size_t asked = static_cast<size_t>(fault->result);
    return syscall(SYS_read, fd, buffer, asked < count ? asked : count);
  }
  return syscall(SYS_read, fd, buffer, count);
}

ssize_t write(int fd, const void* data, size_t count) {
  if (const Fault* fault = Fails(kWrite, fd)) {
    if (fault->result < 0) return fault->result;
    const size_t asked = static_cast<size_t>(fault->result);
    const size_t part = asked < count ? asked : count;
    return part == 0 ? 0 : syscall(SYS_write, fd, data, part);
  }
  return syscall(SYS_write, fd, data, count);
}

int close(int fd) {
  if (const Fault* fault = Fails(kClose, fd)) return static_cast<int>(fault->result);
  return static_cast<int>(syscall(SYS_close, fd));
}

int fstat(int fd, struct stat* info) {
  if (const Fault* fault = Fails(kFstat, fd)) return static_cast<int>(fault->result);
  return Next<int (*)(int, struct stat*)>("fstat")(fd, info);
}

int fstat64(int fd, struct stat64* info) {
  if (const Fault* fault = Fails(kFstat, fd)) return static_cast<int>(fault->result);
  return Next<int (*)(int, struct stat64*)>("fstat64")(fd, info);
}

int ftruncate(int fd, off_t length) {
  if (const Fault* fault = Fails(kFtruncate, fd)) return static_cast<int>(fault->result);
  return Next<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  if (const Fault* fault = Fails(kFtruncate, fd)) return static_cast<int>(fault->result);
  return Next<int (*)(int, off64_t)>("ftruncate64")(fd, length);
}

}  // extern "C"
