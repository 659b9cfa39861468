// The platform layer on POSIX system calls (Linux and other Unix systems).

#include "platform/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/open_input.h"

namespace partitions {
namespace {

// Every call whose failure is classified runs with errno cleared first, so that a failure that
// sets no error number (a wrapper or shim may) is told from one left over by an earlier call.
// A failed call must never read as success: one without an error number counts as an I/O error.
void ClearErrno() { errno = 0; }
int FailureCode() {
  const int error = errno;
  return error != 0 ? error : EIO;
}

// Makes `call`, a system call that fails with a negative result, with errno cleared, and again
// each time a signal interrupts it. Returns its last result.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    ClearErrno();
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Opens `name` with `flags` and reads its status. Returns 0 or the error number, with nothing
// left open on failure.
int OpenWithStatus(const char* name, int flags, int* fd, struct stat* info) {
  *fd = RetryInterrupted([&] { return open(name, flags | O_CLOEXEC | O_NOCTTY, 0666); });
  if (*fd < 0) return FailureCode();
  ClearErrno();
  if (fstat(*fd, info) != 0) {
    int code = FailureCode();
    close(*fd);
    return code;
  }
  return 0;
}

// The rest of a write whose first call took less than all, or failed: a partial transfer is
// continued, an interrupted call retried. `done` is what the first call returned.
[[gnu::noinline]] std::int32_t FinishWrite(int fd, const char* data, size_t left, ssize_t done) {
  auto write_rest = [&] { return write(fd, data, left); };
  if (done < 0 && errno == EINTR) done = RetryInterrupted(write_rest);
  for (;;) {
    if (done < 0) return FailureCode();
    if (done == 0) return EIO;  // no progress on a non-empty write: never loop on it
    data += done;
    left -= static_cast<size_t>(done);
    if (left == 0) return 0;
    done = RetryInterrupted(write_rest);
  }
}

}  // namespace

std::int32_t OsStartProcess() {
  // A write to a pipe whose reader has gone, or past the file-size limit, must fail with its
  // error number (EPIPE, EFBIG) instead of killing the process before the error line is written.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A closed standard descriptor would be taken by the next file opened, and the error line would
  // then be written into that file. Each one closed gets the null device instead.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    ClearErrno();
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // An open takes the lowest free number, and every number below fd is open (it was, or this
    // loop filled it): the null device lands on fd itself.
    if (RetryInterrupted([] { return open("/dev/null", O_RDWR | O_NOCTTY); }) < 0) {
      return FailureCode();
    }
  }
  return 0;
}

std::int32_t OsOpenForReading(const char* name, OsFile* file) {
  *file = kOsNoFile;
  int fd;
  struct stat info;
  if (int code = OpenWithStatus(name, O_RDONLY, &fd, &info); code != 0) return code;
  // An input that cannot be recorded could later be opened for writing and truncated: refuse it.
  if (!RememberOpenInput(fd, IdentityOf(info))) {
    close(fd);
    return EMFILE;
  }
  *file = fd;
  return 0;
}

std::int32_t OsOpenForWriting(const char* name, OsFile* file) {
  *file = kOsNoFile;
  // Opened without O_TRUNC: the file is truncated only once it is known not to be the open input.
  int fd;
  struct stat info;
  if (int code = OpenWithStatus(name, O_WRONLY | O_CREAT, &fd, &info); code != 0) return code;
  if (IsOpenInput(IdentityOf(info))) {
    close(fd);
    return EBUSY;
  }
  // Only a file that holds something is truncated. Truncating an empty one would change nothing,
  // yet on some file systems (ext4) it marks the file so that its close writes back everything
  // written meanwhile, which costs a large listing a noticeable wait.
  if (S_ISREG(info.st_mode) && info.st_size != 0) {
    if (RetryInterrupted([&] { return ftruncate(fd, 0); }) != 0) {
      int code = FailureCode();
      close(fd);
      return code;
    }
  }
  *file = fd;
  return 0;
}

std::int32_t OsRead(OsFile file, char* buffer, std::int32_t capacity, std::int32_t* count) {
  ssize_t got = RetryInterrupted(
      [&] { return read(static_cast<int>(file), buffer, static_cast<size_t>(capacity)); });
  if (got < 0) {
    *count = 0;
    return FailureCode();
  }
  *count = static_cast<std::int32_t>(got);
  return 0;
}

std::int32_t OsWrite(OsFile file, const char* data, std::int32_t count) {
  if (count <= 0) return 0;
  return OsWritePieces(file, data, count, 1);
}

std::int32_t OsWritePieces(OsFile file, const char* data, std::int32_t piece, std::int32_t pieces) {
  // The common case, kept short and with the system call inline: the system takes each piece
  // whole at once. Anything else goes on in FinishWrite.
  int fd = static_cast<int>(file);
  size_t size = static_cast<size_t>(piece);
  // errno's address found once, not before every write as -Os builds would (one call a write).
  int* const error = &errno;
  for (std::int32_t i = 0; i < pieces; ++i, data += size) {
    *error = 0;
    ssize_t done = write(fd, data, size);
    if (done != piece) [[unlikely]] {
      if (std::int32_t code = FinishWrite(fd, data, size, done); code != 0) return code;
    }
  }
  return 0;
}

std::int32_t OsClose(OsFile file) {
  int fd = static_cast<int>(file);
  ForgetOpenInput(fd);
  // On Linux the descriptor is released even when close reports EINTR, so it is not retried.
  ClearErrno();
  if (close(fd) != 0) return FailureCode();
  return 0;
}

bool OsIsCharacterDevice(OsFile file) {
  struct stat info;
  return fstat(static_cast<int>(file), &info) == 0 && S_ISCHR(info.st_mode);
}

void OsWriteStandardOutput(const char* data, std::int32_t count) {
  OsWrite(STDOUT_FILENO, data, count);
}

void* OsAllocateZeroed(std::size_t bytes) { return std::calloc(1, bytes); }

void OsRelease(void* memory) { std::free(memory); }

std::int32_t OsOutOfMemoryCode() { return ENOMEM; }

void OsExit(int status) { std::exit(status); }

}  // namespace partitions
