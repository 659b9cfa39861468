/*
 * Gives an end-to-end test a private directory and runs a program in it as a child process.
 * RunProgram forks, wires the child's standard input and output, replaces the child with the
 * program, then collects its output and only afterwards its end. A system call that fails while
 * the parent sets up ends the test binary through Die. A failure in the child cannot be reported
 * that way, so it comes back as exit status 200 (setup) or 201 (start).
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The harness cannot go on without the system call: end the test binary with the reason.
[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/partitions-e2e-XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and the characters copied
  // from the string come without their terminating null.
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) Die("mkdtemp");
  path_ = name.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& content) const {
  // The temporary stream closes at the end of this statement, so the content is in the file before
  // a program started next can read it.
  std::ofstream(File(name), std::ios::binary) << content;
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  // A link counts even when it points nowhere.
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(File(name), ignored));
}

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
      // _exit skips the exit handlers and the stdio buffers that fork copied from the test binary;
      // exit could run or print them a second time.
      _exit(200);
    }
    if (setup) setup();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(201);
  }
  // The parent's copy of the write end must go before the loop, or read would never see the end of
  // the output.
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
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // block in write and never end.
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(wait_status);
  result.status = result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
  return result;
}
