// The bare system calls of a listing: BYTES bytes (all zero) written to OUT in 128-byte writes from
// one aligned buffer, with nothing to compute. Usage: partitions_bare BYTES OUT. OUT is opened as
// a plain tool opens its output (created, or truncated, in one call); nothing of the program's own
// layer is used, so that what the program takes beyond this is its own work. Exit status 0, or
// the error number of the failed call.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  long long bytes = std::atoll(argv[1]);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return errno;
  alignas(128) static char data[128];
  for (; bytes > 0; bytes -= 128) {
    size_t count = bytes < 128 ? static_cast<size_t>(bytes) : 128;
    if (write(out, data, count) != static_cast<ssize_t>(count)) return errno != 0 ? errno : 5;
  }
  return close(out) == 0 ? 0 : errno;
}
