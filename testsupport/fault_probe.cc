// The known calls that the fault library's own test makes under its faults: creates "probe.out",
// writes "0123456789" to it and closes it, each call made with errno set to 77 first, and prints
// what each returned and left in errno, one line a call ("open ok 77", "write 10 77",
// "close 0 77"; an open that fails ends the run). Usage: fault_probe.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main() {
  errno = 77;
  const int fd = open("probe.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int error = errno;
  if (fd < 0) {
    std::printf("open -1 %d\n", error);
    return 0;
  }
  std::printf("open ok %d\n", error);
  errno = 77;
  const ssize_t done = write(fd, "0123456789", 10);
  error = errno;
  std::printf("write %ld %d\n", static_cast<long>(done), error);
  errno = 77;
  const int closed = close(fd);
  error = errno;
  std::printf("close %d %d\n", closed, error);
  return 0;
}
