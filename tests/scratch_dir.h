// A scratch directory for the end-to-end tests, the same on every system.

#ifndef TESTS_SCRATCH_DIR_H_
#define TESTS_SCRATCH_DIR_H_

#include <string>

// A fresh, empty temporary directory, removed with everything in it when this goes away.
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

#endif  // TESTS_SCRATCH_DIR_H_
