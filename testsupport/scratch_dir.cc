/*
 * Names each directory after a fixed prefix, the process id and a random number, so that a later
 * process can tell from the name whether its maker still runs. The constructor first sweeps the
 * base for leftovers, then creates its own directory. The file methods build their paths on that
 * directory until the destructor removes it.
 */
#include "testsupport/scratch_dir.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace partitions {
namespace {

constexpr char kPrefix[] = "partitions-e2e-";

// Removes, once per base, the directories there of test processes that are no longer running:
// named kPrefix, the process id, a dash and a random number.
void RemoveLeftBehind(const std::filesystem::path& base) {
  static std::set<std::filesystem::path> cleaned;
  if (!cleaned.insert(base).second) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const char* const digits = name.c_str() + (sizeof kPrefix - 1);
    const char* const end = name.c_str() + name.size();
    long id = 0;
    const auto [after, failure] = std::from_chars(digits, end, id);
    // "-5-6" parses as -5 and is refused, "123" stops at the end, and twenty nines overflow to an
    // error. The end is tested before `after` is read.
    if (failure != std::errc() || after == end || *after != '-' || id <= 0) {
      continue;  // not a name this class gives
    }
    if (id != CurrentProcessId() && !ProcessMayBeRunning(id)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }
}

}  // namespace

std::string ScratchDir::DefaultBase() { return std::filesystem::temp_directory_path().string(); }

ScratchDir::ScratchDir(const std::string& base_name) {
  const std::filesystem::path base = base_name;
  RemoveLeftBehind(base);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path =
        base / (kPrefix + std::to_string(CurrentProcessId()) + "-" + std::to_string(random()));
    std::error_code error;
    // Returns false when the name is already taken, so an existing directory is not adopted and
    // the next attempt draws another number.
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
  // The error_code overload reports a failure rather than throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream(File(name), std::ios::binary) << content;
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream text;
  // A missing file inserts nothing, so it reads as an empty string, just like an empty one.
  text << in.rdbuf();
  return text.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  // A link counts even when it points nowhere.
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(File(name), ignored));
}

}  // namespace partitions
