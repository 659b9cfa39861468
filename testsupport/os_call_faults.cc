// Faults for the end-to-end tests, preloaded (LD_PRELOAD) into the built program, or into Wine's
// process for the Windows program, whose Windows calls Wine makes with these: some system calls
// fail, or a write does only part of its work, as real ones may, so that the tests see what the
// real platform layer does with them. Test code only: the program itself reads no such file.
//
// The faults are read from the file "faults" (at most 1023 bytes) in the process's current
// directory, the run's scratch directory, when the first call is made; a process that finds none
// is left alone. "CALL[@FILE] NTH RESULT ERRNO[; ...]", at most eight: the NTH call (from 1) of
// CALL (open, read, write, close, fstat, ftruncate, or calloc, whose RESULT must be negative: no
// memory) returns RESULT. Without @FILE, the calls counted are those on the program's files
// (descriptors 3 and up; every open; every calloc); with it, only those on a file named FILE (the
// last part of the descriptor's path, or of the name an open is given; never a calloc), which
// picks the program's calls out of the many that Wine makes of its own.
//
// A negative RESULT fails the call: it does nothing, and errno is set to ERRNO (0 too: a failure
// that gives no error number), or left as it was for "-". A write or a read may take RESULT >= 0
// instead: it really writes or reads its first RESULT bytes (or fewer when it is asked for fewer)
// and returns how many it moved, as a call that the system does only in part; ERRNO is then not
// used. Every other call is passed to the system unchanged.
//
// A line "CALL[@FILE] NTH" is added to "faults.log", in the same directory, for every fault that
// is applied, so that a test can tell that its faults met the calls it meant.

// Linux only: it names a descriptor's file by /proc/self/fd, and makes the calls it passes on with
// the system's own numbers. It takes the place of each call by every name a program may reach it
// through: the POSIX names, which musl's programs call, and glibc's own entry points (below).
//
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

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Fault {
  char call[48] = "";  // as given, with its @FILE
  char file[40] = "";  // FILE, or empty
  long nth = 0;
  long result = 0;
  int error = 0;
  bool keeps_errno = false;
  long seen = 0;  // the calls this fault has counted so far
};

constexpr int kMaxFaults = 8;

// The calls that can be made to fail, in the order of Faults::seen.
enum Call { kOpen, kRead, kWrite, kClose, kFstat, kFtruncate, kCalloc, kCalls };
const char* const kCallNames[kCalls] = {"open",  "read",      "write", "close",
                                        "fstat", "ftruncate", "calloc"};

struct Faults {
  Fault fault[kMaxFaults];
  int count = 0;
};

// The text of the file "faults" in the current directory, or "" when there is none. Read with
// the system's own calls, which this library does not count.
void ReadFaultsFile(char* text, std::size_t capacity) {
  text[0] = '\0';
  const long fd = syscall(SYS_openat, AT_FDCWD, "faults", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const long got = syscall(SYS_read, fd, text, capacity - 1);
  text[got > 0 ? got : 0] = '\0';
  syscall(SYS_close, fd);
}

// The faults, read and parsed at the first call that asks; errno is kept for that call's caller,
// as the reading and parsing may change it.
Faults& TheFaults() {
  static Faults faults = [] {
    const int saved = errno;
    Faults parsed;
    char buffer[1024];
    ReadFaultsFile(buffer, sizeof buffer);
    const char* text = buffer;
    while (text != nullptr && parsed.count < kMaxFaults) {
      Fault& fault = parsed.fault[parsed.count];
      char error[8] = "";
      if (std::sscanf(text, " %47s %ld %ld %7[^; \t\n]", fault.call, &fault.nth, &fault.result,
                      error) != 4) {
        break;
      }
      if (char* at = std::strchr(fault.call, '@'); at != nullptr) {
        std::snprintf(fault.file, sizeof fault.file, "%s", at + 1);
      }
      fault.keeps_errno = std::strcmp(error, "-") == 0;
      fault.error = fault.keeps_errno ? 0 : std::atoi(error);
      ++parsed.count;
      text = std::strchr(text, ';');
      if (text != nullptr) ++text;
    }
    errno = saved;
    return parsed;
  }();
  return faults;
}

// True when the last part of `path` is `file`.
bool Names(const char* path, const char* file) {
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, file) == 0;
}

// True when the call counts for `fault`: its kind, and the program's file (descriptor `fd`, or
// `name` for an open) or the fault's own file. The name of a descriptor is its link in
// /proc/self/fd.
bool Counts(const Fault& fault, Call kind, long fd, const char* name) {
  const char* call = fault.call;
  const std::size_t length = std::strlen(kCallNames[kind]);
  if (std::strncmp(call, kCallNames[kind], length) != 0) return false;
  if (call[length] != '\0' && call[length] != '@') return false;
  if (fault.file[0] == '\0') return fd >= 3;
  if (kind == kCalloc) return false;
  if (name != nullptr) return Names(name, fault.file);
  char link[32];
  char path[512];
  std::snprintf(link, sizeof link, "/proc/self/fd/%ld", fd);
  const long got = syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
  if (got < 0) return false;
  path[got] = '\0';
  return Names(path, fault.file);
}

// Adds "CALL NTH" to the log of applied faults; with the system's own calls, which this library
// does not count, and errno kept for the call's caller.
void LogApplied(const Fault& fault) {
  const int saved = errno;
  char line[80];
  const int length = std::snprintf(line, sizeof line, "%s %ld\n", fault.call, fault.nth);
  const long fd =
      syscall(SYS_openat, AT_FDCWD, "faults.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0 && length > 0) {
    syscall(SYS_write, fd, line, static_cast<size_t>(length));
    syscall(SYS_close, fd);
  }
  errno = saved;
}

// True while a call is passed on to the next library's function: a library preloaded after this
// one (fakeroot's) may make it again by another of its names (fstat64 as __fxstat64), and that is
// the same call, which neither counts nor fails again.
thread_local bool passing_on = false;

// The fault for this call (on descriptor `fd`, or opening `name`), or null when it is passed on;
// errno is then set as the fault says. Every fault counts the calls that concern it.
const Fault* Fails(Call kind, long fd, const char* name = nullptr) {
  if (passing_on) return nullptr;
  Faults& faults = TheFaults();
  const Fault* applied = nullptr;
  for (int i = 0; i < faults.count; ++i) {
    Fault& fault = faults.fault[i];
    if (!Counts(fault, kind, fd, name)) continue;
    if (++fault.seen == fault.nth && applied == nullptr) applied = &fault;
  }
  if (applied == nullptr) return nullptr;
  LogApplied(*applied);
  if (applied->result < 0 && !applied->keeps_errno) errno = applied->error;
  return applied;
}

// The C library's own function `name`, for calls passed on whose system call differs between
// architectures.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A call of `kind` on descriptor `fd` that fails as its fault says, or else is made with
// `arguments` through the next library's function `name` (passing_on).
template <typename Function, typename... Arguments>
int FailOrPassOn(Call kind, int fd, const char* name, Arguments... arguments) {
  if (const Fault* fault = Fails(kind, fd)) return static_cast<int>(fault->result);
  passing_on = true;
  const int result = Next<Function>(name)(arguments...);
  passing_on = false;
  return result;
}

int OpenFile(const char* name, int flags, mode_t mode) {
  if (const Fault* fault = Fails(kOpen, 3, name)) return static_cast<int>(fault->result);
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, name, flags, mode));
}

// The mode that follows the flags of an open that creates its file.
mode_t ModeOf(int flags, va_list rest) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
}

// A calloc for the calls made while the next one is being looked up: glibc's own, which its
// dlsym may call; elsewhere none (musl's dlsym allocates nothing).
#ifdef __GLIBC__
extern "C" void* __libc_calloc(size_t count, size_t size);
void* CallocWhileLookingUp(size_t count, size_t size) { return __libc_calloc(count, size); }
#else
void* CallocWhileLookingUp(size_t, size_t) { return nullptr; }
#endif

// The calloc after this library's (the C library's, or a sanitizer's), looked up once, when the
// library is loaded, before the process starts threads of its own (Wine does). A calloc made
// while the lookup is under way (by the lookup itself, or by another thread) gets
// CallocWhileLookingUp.
using CallocFunction = void* (*)(size_t, size_t);
std::atomic<CallocFunction> next_calloc{nullptr};
CallocFunction NextCalloc() {
  static std::atomic<bool> looking_up{false};
  if (CallocFunction next = next_calloc.load(); next != nullptr) return next;
  if (looking_up.exchange(true)) return CallocWhileLookingUp;
  CallocFunction next = Next<CallocFunction>("calloc");
  next_calloc.store(next != nullptr ? next : CallocWhileLookingUp);
  return next_calloc.load();
}
[[gnu::constructor]] void LookUpCalloc() { NextCalloc(); }

}  // namespace

extern "C" {

int open(const char* name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return OpenFile(name, flags, mode);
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
  return FailOrPassOn<int (*)(int, struct stat*)>(kFstat, fd, "fstat", fd, info);
}

int ftruncate(int fd, off_t length) {
  return FailOrPassOn<int (*)(int, off_t)>(kFtruncate, fd, "ftruncate", fd, length);
}

// Every calloc counts (the program's memory is two of them: its tables, then its texts); a
// refused one sets errno, as the C library's does.
void* calloc(size_t count, size_t size) {
  if (Fails(kCalloc, 3) != nullptr) return nullptr;
  return NextCalloc()(count, size);
}

// glibc's own entry points, which its programs call in place of the POSIX names: the 64-bit names
// (under _FILE_OFFSET_BITS=64, on every architecture); the checked open of _FORTIFY_SOURCE (which
// GCC's programs call for an open that creates a file without a mode, and clang's, with glibc
// 2.40 and later, for every open given no mode); and, before glibc 2.33, fstat's versioned name.
#ifdef __GLIBC__

int open64(const char* name, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return OpenFile(name, flags | O_LARGEFILE, mode);  // as the C library's open64 does
}

int __open_2(const char* name, int flags) { return OpenFile(name, flags, 0); }

int __open64_2(const char* name, int flags) { return OpenFile(name, flags | O_LARGEFILE, 0); }

int fstat64(int fd, struct stat64* info) {
  return FailOrPassOn<int (*)(int, struct stat64*)>(kFstat, fd, "fstat64", fd, info);
}

int __fxstat(int version, int fd, struct stat* info) {
  return FailOrPassOn<int (*)(int, int, struct stat*)>(kFstat, fd, "__fxstat", version, fd, info);
}

int __fxstat64(int version, int fd, struct stat64* info) {
  return FailOrPassOn<int (*)(int, int, struct stat64*)>(kFstat, fd, "__fxstat64", version, fd,
                                                         info);
}

int ftruncate64(int fd, off64_t length) {
  return FailOrPassOn<int (*)(int, off64_t)>(kFtruncate, fd, "ftruncate64", fd, length);
}

#endif  // __GLIBC__

}  // extern "C"
