// The cpu time of one run of a command, to the microsecond: the user and system seconds that the
// system counted for it, as wait4 reports them ("USER SYSTEM" on standard output). The command's
// own output goes to the null device. Usage: partitions_cpu_time COMMAND [ARGUMENT...]. Exit
// status: the command's, or 127 when it cannot be started.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t child = fork();
  if (child < 0) return 127;
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return 127;
  std::printf("%ld.%06ld %ld.%06ld\n", static_cast<long>(usage.ru_utime.tv_sec),
              static_cast<long>(usage.ru_utime.tv_usec), static_cast<long>(usage.ru_stime.tv_sec),
              static_cast<long>(usage.ru_stime.tv_usec));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
