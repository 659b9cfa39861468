// Faults for the end-to-end tests, preloaded into the built program (LD_PRELOAD): some system
// calls of the program fail as real ones may, so that the tests see what the real platform layer
// does with them. Test code only; the program itself reads no environment.
//
// PARTITIONS_TEST_FAULT="CALL NTH RESULT ERRNO[; CALL NTH RESULT ERRNO ...]", at most four: the
// NTH call (from 1) of CALL (open, read, write or close) on the program's files (descriptors 3
// and up; every open) returns RESULT, which must be negative, and does nothing. errno is then set
// to ERRNO (0 too: a failure that gives no error number), or left as it was for "-". Every other
// call is passed to the system unchanged.

// This library defines read and write itself: the C library's checked inline versions, which a
// release build's _FORTIFY_SOURCE brings in, would clash with them.
#undef _FORTIFY_SOURCE

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Fault {
  char call[8] = "";
  long nth = 0;
  long result = 0;
  int error = 0;
  bool keeps_errno = false;
};

struct Faults {
  Fault fault[4];
  int count = 0;
  long seen[4] = {};  // calls so far of open, read, write, close
};

Faults& TheFaults() {
  static Faults faults = [] {
    Faults parsed;
    const char* text = std::getenv("PARTITIONS_TEST_FAULT");
    while (text != nullptr && parsed.count < 4) {
      Fault& fault = parsed.fault[parsed.count];
      char error[8] = "";
      if (std::sscanf(text, " %7s %ld %ld %7s", fault.call, &fault.nth, &fault.result, error) != 4) {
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

// The fault for this call, or null when it is passed on; errno is then set as the fault says.
const Fault* Fails(int kind, const char* call, long fd) {
  if (fd < 3) return nullptr;
  Faults& faults = TheFaults();
  long nth = ++faults.seen[kind];
  for (int i = 0; i < faults.count; ++i) {
    const Fault& fault = faults.fault[i];
    if (fault.nth == nth && std::strcmp(call, fault.call) == 0) {
      if (!fault.keeps_errno) errno = fault.error;
      return &fault;
    }
  }
  return nullptr;
}

int OpenFile(const char* name, int flags, va_list rest) {
  mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  if (const Fault* fault = Fails(0, "open", 3)) return static_cast<int>(fault->result);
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
  int fd = OpenFile(name, flags, rest);
  va_end(rest);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (const Fault* fault = Fails(1, "read", fd)) return fault->result;
  return syscall(SYS_read, fd, buffer, count);
}

ssize_t write(int fd, const void* data, size_t count) {
  if (const Fault* fault = Fails(2, "write", fd)) return fault->result;
  return syscall(SYS_write, fd, data, count);
}

int close(int fd) {
  if (const Fault* fault = Fails(3, "close", fd)) return static_cast<int>(fault->result);
  return static_cast<int>(syscall(SYS_close, fd));
}

}  // extern "C"
