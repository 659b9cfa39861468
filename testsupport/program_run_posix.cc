#include "testsupport/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

extern char** environ;

namespace partitions {
namespace {

// A cross build that runs its programs under an emulator (CMAKE_CROSSCOMPILING_EMULATOR, e.g.
// qemu-user) names it, its path and arguments, in PARTITIONS_EMULATOR: the program is then
// started as "emulator arguments... program arguments...", since the system cannot start a
// foreign binary itself.
#ifdef PARTITIONS_EMULATOR
const char* const kEmulator[] = {PARTITIONS_EMULATOR};
#endif

// The harness cannot go on without the system call: end the test binary with the reason.
[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

// In the child: closes every descriptor from 3 up, so that the program inherits nothing of the
// test's (another thread may have files open, even a pipe's end the program writes to). One call
// where the system has one (Linux, FreeBSD), else one call a descriptor up to the limit.
void CloseInheritedFiles(int limit) {
#ifdef PARTITIONS_HAVE_CLOSE_RANGE
  if (close_range(3, ~0u, 0) == 0) return;
#endif
  for (int fd = 3; fd < limit; ++fd) close(fd);
}

// A pipe whose ends are closed on exec. Where pipe2 is missing (macOS), another thread's child may
// inherit them between the two calls; it closes them all the same (CloseInheritedFiles).
int OpenPipe(int fds[2]) {
#ifdef PARTITIONS_HAVE_PIPE2
  return pipe2(fds, O_CLOEXEC);
#else
  if (pipe(fds) != 0) return -1;
  for (int i = 0; i < 2; ++i) {
    if (fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0) return -1;
  }
  return 0;
#endif
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added,
                                          char* const* inherited) {
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result;
  for (char* const* entry = inherited; *entry != nullptr; ++entry) {
    const std::string name = name_of(*entry);
    bool replaced = false;
    for (const std::string& a : added) replaced = replaced || name_of(a) == name;
    if (!replaced) result.emplace_back(*entry);
  }
  for (const std::string& a : added) {
    std::string entry = a;
    const std::string name = name_of(a);
    if (name == "LD_PRELOAD") {
      // The loader takes one LD_PRELOAD: the added libraries first, then the inherited ones
      // (fakeroot's, say), so that both are loaded.
      for (char* const* e = inherited; *e != nullptr; ++e) {
        const std::string old = *e;
        if (name_of(old) == name && old.size() > name.size() + 1) {
          entry.append(" ").append(old, name.size() + 1, std::string::npos);
        }
      }
    }
    result.push_back(entry);
  }
  return result;
}

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const std::vector<std::string>& args, const ChildSetup& setup,
                     const std::vector<std::string>& environment, const RunBounds& bounds) {
  if (bounds.seconds <= 0) Die("a run bound of no time");
  // Everything that allocates or may take a lock is done before fork(): another thread of the
  // test may hold the allocator's lock, and the child may only make async-signal-safe calls.
  std::vector<char*> argv;
#ifdef PARTITIONS_EMULATOR
  for (const char* word : kEmulator) argv.push_back(const_cast<char*>(word));
#endif
  const char* const started = argv.empty() ? program.c_str() : argv.front();
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> added = ChildEnvironment(environment, environ);
  std::vector<char*> envp;
  for (const std::string& e : added) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  struct rlimit files;
  int file_limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536
                       ? static_cast<int>(files.rlim_cur)
                       : 65536;
  int pipe_fds[2];
  if (OpenPipe(pipe_fds) != 0) Die("pipe");
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) Die("open /dev/null");

  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    if (dup2(null_fd, 0) < 0 || dup2(pipe_fds[1], 1) < 0 || chdir(dir.c_str()) != 0) _exit(200);
    CloseInheritedFiles(file_limit);
    // The program must protect itself from these signals; the test's own handling is not passed on.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // The bounds go with the program, so that they hold even when the test itself is killed:
    // the file-size limit, and an alarm that ends it when its time is up (an alarm outlives exec).
    const rlim_t most = bounds.file_bytes < std::numeric_limits<rlim_t>::max()
                            ? static_cast<rlim_t>(bounds.file_bytes)
                            : std::numeric_limits<rlim_t>::max();
    const struct rlimit file_bytes = {most, most};
    if (setrlimit(RLIMIT_FSIZE, &file_bytes) != 0) _exit(204);
    signal(SIGALRM, SIG_DFL);
    alarm(static_cast<unsigned>(bounds.seconds));
    if (setup) setup();
    execve(started, argv.data(), envp.data());
    _exit(201);
  }
  close(pipe_fds[1]);
  close(null_fd);
  RunResult result;
  // Standard output is read until the program closes it by ending. A program that runs past its
  // time is ended by its alarm, which closes it too; should that fail (a program that ignores
  // the signal), it is killed a little later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(bounds.seconds + 5);
  char chunk[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    struct pollfd ready = {pipe_fds[0], POLLIN, 0};
    const int events = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (events == 0 && !result.timed_out) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      continue;
    }
    if (events < 0 && errno == EINTR) continue;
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
  result.status = result.exited ? WEXITSTATUS(wait_status) : WTERMSIG(wait_status);
  if (!result.exited && result.status == SIGALRM) result.timed_out = true;
  return result;
}

bool IsLinkedDynamically(const std::string& program) {
  std::ifstream file(program, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 64 || bytes[0] != 0x7f || bytes[1] != 'E' || bytes[2] != 'L' ||
      bytes[3] != 'F') {
    return false;
  }
  const bool wide = bytes[4] == 2;     // 64-bit, else 32-bit
  const bool big_end = bytes[5] == 2;  // the byte order of every field
  // The field of `size` bytes at `at`; 0 past the end of the file.
  auto field = [&](std::uint64_t at, std::size_t size) -> std::uint64_t {
    if (at > bytes.size() || size > bytes.size() - at) return 0;
    const auto start = static_cast<std::size_t>(at);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value = value << 8 | bytes[start + (big_end ? i : size - 1 - i)];
    }
    return value;
  };
  const std::uint64_t headers = wide ? field(0x20, 8) : field(0x1c, 4);
  const std::uint64_t header_size = wide ? field(0x36, 2) : field(0x2a, 2);
  const std::uint64_t count = wide ? field(0x38, 2) : field(0x2c, 2);
  constexpr std::uint64_t kProgramInterpreter = 3;  // PT_INTERP
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = headers + i * header_size;
    if (field(at, 4) == kProgramInterpreter) return true;
  }
  return false;
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool ProcessMayBeRunning(long id) { return kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH; }

}  // namespace partitions
