/*
 * Makes a uniquely named directory through the standard filesystem library, gives tests whole-file
 * access inside it, and removes the tree at the end. The constructor either leaves path_ naming a
 * directory it created itself or ends the test binary, so the other methods can rely on path_.
 */
#include "tests/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

std::string ScratchDir::DefaultBase() { return std::filesystem::temp_directory_path().string(); }

ScratchDir::ScratchDir(const std::string& base_name) {
  const std::filesystem::path base = base_name;
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = base / ("partitions-e2e-" + std::to_string(random()));
    std::error_code error;
    // True only when this call made the directory. A name already taken gives false, so two test
    // processes cannot share one; a missing base gives false each time, until the attempts run
    // out.
    if (std::filesystem::create_directory(path, error)) {
      path_ = path.string();
      return;
    }
  }
  std::fprintf(stderr, "cannot create a scratch directory in %s\n", base.string().c_str());
  std::abort();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, as an exception leaving a
  // destructor would end the process.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& content) const {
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
