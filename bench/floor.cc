// The floor for the program's wall time: copies a file in the program's write pattern, 128-byte
// writes, reading it in large chunks. Usage: partitions_floor IN OUT. Both are opened as a plain
// tool opens them (OUT created, or truncated, in one call), with nothing of the program's own
// layer. Exit status 0, or the error number of the failed call.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Writes `count` bytes in one call; false when the call fails or takes fewer.
bool WriteAll(int fd, const char* data, size_t count) {
  return write(fd, data, count) == static_cast<ssize_t>(count);
}

int Failure() { return errno != 0 ? errno : 5; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return Failure();
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return Failure();
  // A multiple of 128, so a full buffer is written out whole; aligned as the program's buffer is.
  alignas(128) static char data[1 << 16];
  size_t held = 0;  // bytes read but not yet written
  for (;;) {
    ssize_t got = read(in, data + held, sizeof data - held);
    if (got < 0) return Failure();
    held += static_cast<size_t>(got);
    size_t at = 0;
    for (; held - at >= 128; at += 128) {
      if (!WriteAll(out, data + at, 128)) return Failure();
    }
    if (got == 0) {
      if (held > at && !WriteAll(out, data + at, held - at)) return Failure();
      break;
    }
    for (size_t i = at; i < held; ++i) data[i - at] = data[i];
    held -= at;
  }
  close(in);
  return close(out) == 0 ? 0 : Failure();
}
