#include "testsupport/program_run.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace partitions {
namespace {

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "%s failed: error %lu\n", what, GetLastError());
  std::abort();
}

// One argument for a Windows command line: quoted, with quotes and the backslashes before them
// escaped as the C run-time's parser expects.
std::string Quote(const std::string& arg) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const std::vector<std::string>& args, const ChildSetup& setup,
                     const std::vector<std::string>& environment, const RunBounds& bounds) {
  if (setup || !environment.empty()) Die("a child setup or environment (POSIX only)");
  if (bounds.seconds <= 0) Die("a run bound of no time");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) Die("CreatePipe");
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
  if (null_input == INVALID_HANDLE_VALUE) Die("opening NUL");

  std::string command = Quote(program);
  for (const std::string& a : args) {
    command += ' ';
    command += Quote(a);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      dir.c_str(), &startup, &process)) {
    Die("CreateProcess");
  }
  CloseHandle(write_end);
  CloseHandle(null_input);

  // Standard output is read until the program closes it by ending. A program that runs past its
  // time is ended by the watch, which closes it too. (Windows has no limit on the bytes a process
  // may write to a file: only the time bounds a run here.)
  std::atomic<bool> timed_out = false;
  std::thread watch([&] {
    const DWORD milliseconds = static_cast<DWORD>(bounds.seconds) * 1000;
    if (WaitForSingleObject(process.hProcess, milliseconds) == WAIT_TIMEOUT) {
      timed_out = true;
      TerminateProcess(process.hProcess, 1);
    }
  });
  RunResult result;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    result.out.append(chunk, got);
  }
  CloseHandle(read_end);
  watch.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.timed_out = timed_out;
  result.exited = !result.timed_out;
  result.status = static_cast<int>(code);
  return result;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool ProcessMayBeRunning(long id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace partitions
