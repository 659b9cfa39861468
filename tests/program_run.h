// Runs the built program in a directory of its own, for the end-to-end tests.

#ifndef TESTS_PROGRAM_RUN_H_
#define TESTS_PROGRAM_RUN_H_

#include <functional>
#include <string>
#include <vector>

// A fresh, empty temporary directory, removed with everything in it when this goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

struct RunResult {
  bool exited = false;     // ended through exit, not killed by a signal
  int status = -1;         // exit status when exited, else the signal number
  std::string out;         // everything written to standard output
};

// What a test may change in the child just before the program starts (limits, signals).
using ChildSetup = std::function<void()>;

// Runs `program` with `args` in `dir`, standard input from /dev/null, standard output captured.
RunResult RunProgram(const std::string& program, const std::string& dir,
                     const std::vector<std::string>& args = {}, const ChildSetup& setup = {});

#endif  // TESTS_PROGRAM_RUN_H_
