// A fault for the end-to-end tests, preloaded into the built program (LD_PRELOAD): one system call
// of the program fails as a real one may, so that the tests see what the real platform layer does
// with it. Test code only; the program itself reads no environment.
//
// PARTITIONS_TEST_FAULT="CALL NTH RESULT ERRNO": the NTH call (from 1) of CALL (open, read, write
// or close) on the program's files (descriptors 3 and up; every open) returns RESULT, which must
// be negative, with errno set to ERRNO (0 too: a failure that leaves no error number), and does
// nothing. Every other call is passed to the system unchanged.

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
  long seen = 0;  // calls of that kind so far
};

Fault& TheFault() {
  static Fault fault = [] {
    Fault parsed;
    if (const char* text = std::getenv("PARTITIONS_TEST_FAULT")) {
      if (std::sscanf(text, "%7s %ld %ld %d", parsed.call, &parsed.nth, &parsed.result,
                      &parsed.error) != 4) {
        parsed.call[0] = '\0';
      }
    }
    return parsed;
  }();
  return fault;
}

// True when this call is the one that fails; errno is then set.
bool Fails(const char* call, long fd) {
  Fault& fault = TheFault();
  if (fd < 3 || std::strcmp(call, fault.call) != 0) return false;
  if (++fault.seen != fault.nth) return false;
  errno = fault.error;
  return true;
}

int OpenFile(const char* name, int flags, va_list rest) {
  mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  if (Fails("open", 3)) return static_cast<int>(TheFault().result);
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
  if (Fails("read", fd)) return TheFault().result;
  return syscall(SYS_read, fd, buffer, count);
}

ssize_t write(int fd, const void* data, size_t count) {
  if (Fails("write", fd)) return TheFault().result;
  return syscall(SYS_write, fd, data, count);
}

int close(int fd) {
  if (Fails("close", fd)) return static_cast<int>(TheFault().result);
  return static_cast<int>(syscall(SYS_close, fd));
}

}  // extern "C"
