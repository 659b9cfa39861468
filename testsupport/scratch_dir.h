// A scratch directory for the tests that work on real files, the same on every system.

#ifndef TESTSUPPORT_SCRATCH_DIR_H_
#define TESTSUPPORT_SCRATCH_DIR_H_

#include <string>

namespace partitions {

// A fresh, empty temporary directory, removed with everything in it when this goes away, also
// when its test fails. Its name carries the test process's id: a process that is killed before
// it can remove its directories leaves them to the next test process that makes one in the same
// base, which removes every directory of a process no longer running.
class ScratchDir {
 public:
  ScratchDir() : ScratchDir(DefaultBase()) {}
  // In `base` instead of the temporary directory.
  explicit ScratchDir(const std::string& base);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // The system's temporary directory.
  static std::string DefaultBase();

 private:
  std::string path_;
};

// The id of this process, and whether process `id` is running (or may be: one that this process
// may not signal counts as running). One definition per system, in program_run_<system>.cc.
long CurrentProcessId();
bool ProcessMayBeRunning(long id);

}  // namespace partitions

#endif  // TESTSUPPORT_SCRATCH_DIR_H_
