/*
 * Starts a program through fork and execv and returns its standard output and how it ended. Parent
 * and child share one pipe: the child writes its standard output into it, and the parent reads
 * until the write end is closed everywhere, then waits for the child.
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The harness cannot go on without the system call: end the test binary with the reason.
[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const std::vector<std::string>& args, const ChildSetup& setup) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) Die("pipe");
  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    close(pipe_fds[0]);
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(pipe_fds[1], 1) < 0 || chdir(dir.c_str()) != 0) {
      _exit(200);
    }
    // Runs only in the child, after the redirections and chdir, so limits or signal settings made
    // here leave the test binary as it was.
    if (setup) setup();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only on failure and does not search PATH. As chdir came first, a relative
    // program path is looked up from dir.
    execv(program.c_str(), argv.data());
    _exit(201);
  }
  close(pipe_fds[1]);
  RunResult result;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
    if (got > 0) {
      result.out.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(wait_status);
  // An exit with status 3 gives exited true and status 3; a death by SIGKILL gives exited false
  // and status 9.
  result.status = result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
  return result;
}
