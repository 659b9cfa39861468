// The platform layer on POSIX system calls (Linux and other Unix systems).

#include "textio/os_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files this process has open for reading, by device and inode, so that opening one of them
// for writing can be refused before it is cut to length 0 (POSIX has no share modes to do it).
struct ReadingFile {
  int fd;
  dev_t device;
  ino_t inode;
};
constexpr int kMaxReadingFiles = 8;
ReadingFile g_reading_files[kMaxReadingFiles];
int g_reading_count = 0;

// A write to a pipe whose reader has gone, or past the file-size limit, must fail with its error
// number (EPIPE, EFBIG) instead of killing the process before the error line is written.
void IgnoreWriteSignals() {
  static bool done = false;
  if (done) return;
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  done = true;
}

bool IsOpenForReading(const struct stat& info) {
  for (int i = 0; i < g_reading_count; ++i) {
    if (g_reading_files[i].device == info.st_dev && g_reading_files[i].inode == info.st_ino) {
      return true;
    }
  }
  return false;
}

void ForgetReadingFile(int fd) {
  for (int i = 0; i < g_reading_count; ++i) {
    if (g_reading_files[i].fd == fd) {
      g_reading_files[i] = g_reading_files[--g_reading_count];
      return;
    }
  }
}

// Opens `name` with `flags` and reads its status. Returns 0 or the error number, with nothing
// left open on failure.
int OpenWithStatus(const char* name, int flags, int* fd, struct stat* info) {
  do {
    *fd = open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (*fd < 0 && errno == EINTR);
  if (*fd < 0) return errno;
  if (fstat(*fd, info) != 0) {
    int code = errno;
    close(*fd);
    return code;
  }
  return 0;
}

}  // namespace

std::int32_t OsOpenForReading(const char* name, OsFile* file) {
  *file = kOsNoFile;
  int fd;
  struct stat info;
  if (int code = OpenWithStatus(name, O_RDONLY, &fd, &info); code != 0) return code;
  if (g_reading_count < kMaxReadingFiles) {
    g_reading_files[g_reading_count++] = ReadingFile{fd, info.st_dev, info.st_ino};
  }
  *file = fd;
  return 0;
}

std::int32_t OsOpenForWriting(const char* name, OsFile* file) {
  *file = kOsNoFile;
  IgnoreWriteSignals();
  // Opened without O_TRUNC: the file is cut only once it is known not to be an open input.
  int fd;
  struct stat info;
  if (int code = OpenWithStatus(name, O_WRONLY | O_CREAT, &fd, &info); code != 0) return code;
  if (IsOpenForReading(info)) {
    close(fd);
    return EBUSY;
  }
  if (S_ISREG(info.st_mode)) {
    int rc;
    do {
      rc = ftruncate(fd, 0);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int code = errno;
      close(fd);
      return code;
    }
  }
  *file = fd;
  return 0;
}

std::int32_t OsRead(OsFile file, char* buffer, std::int32_t capacity, std::int32_t* count) {
  ssize_t got;
  do {
    got = read(static_cast<int>(file), buffer, static_cast<size_t>(capacity));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    *count = 0;
    return errno;
  }
  *count = static_cast<std::int32_t>(got);
  return 0;
}

std::int32_t OsWrite(OsFile file, const char* data, std::int32_t count) {
  size_t left = static_cast<size_t>(count);
  while (left > 0) {
    ssize_t done = write(static_cast<int>(file), data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return EIO;  // no progress on a non-empty write: never loop on it
    data += done;
    left -= static_cast<size_t>(done);
  }
  return 0;
}

std::int32_t OsClose(OsFile file) {
  int fd = static_cast<int>(file);
  ForgetReadingFile(fd);
  // On Linux the descriptor is released even when close reports EINTR, so it is not retried.
  if (close(fd) != 0) return errno;
  return 0;
}

bool OsIsCharacterDevice(OsFile file) {
  struct stat info;
  return fstat(static_cast<int>(file), &info) == 0 && S_ISCHR(info.st_mode);
}

void OsWriteStandardOutput(const char* data, std::int32_t count) {
  IgnoreWriteSignals();
  OsWrite(STDOUT_FILENO, data, count);
}

std::int32_t OsOutOfMemoryCode() { return ENOMEM; }

void OsExit(int status) { std::exit(status); }
