// The checks of the program's sources and the locations their error lines show: every check
// names a location of its own, every location belongs to one check, the released table of the
// tests holds them as they were released, and the manual page lists them all. So a new check
// cannot reuse another's location, nor go undocumented, and a released one cannot move.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "testsupport/released_locations.h"
#include "textio/check_site.h"

namespace partitions {
namespace {

std::string ReadSource(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::filesystem::path kTop = PARTITIONS_SOURCE_DIR;

std::string Hex(std::uint32_t location) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(location));
  return text;
}

// The names and values of CheckSite, as check_site.h declares them; no name twice.
std::map<std::string, std::uint32_t> DeclaredSites() {
  const std::string header = ReadSource(kTop / "textio/check_site.h");
  const std::regex declared(R"((k\w+) = 0x([0-9A-Fa-f]{8}),)");
  std::map<std::string, std::uint32_t> sites;
  for (std::sregex_iterator at(header.begin(), header.end(), declared), end; at != end; ++at) {
    const auto value = static_cast<std::uint32_t>(std::stoul((*at)[2], nullptr, 16));
    EXPECT_TRUE(sites.emplace((*at)[1], value).second) << (*at)[1] << " is declared twice";
  }
  return sites;
}

// Every declared name has a value of its own, and the list holds each once.
TEST(CheckSites, TheListHoldsEveryDeclaredLocationOnce) {
  const std::map<std::string, std::uint32_t> declared = DeclaredSites();
  std::map<std::uint32_t, std::string> named;
  for (const auto& [name, value] : declared) {
    const auto [at, added] = named.emplace(value, name);
    EXPECT_TRUE(added) << name << " has the location of " << at->second << ", " << Hex(value);
  }
  std::set<std::uint32_t> listed;
  for (CheckSite site : kCheckSites) listed.insert(static_cast<std::uint32_t>(site));
  EXPECT_FALSE(declared.empty());
  EXPECT_EQ(std::size(kCheckSites), declared.size());
  std::set<std::uint32_t> values;
  for (const auto& [value, name] : named) values.insert(value);
  EXPECT_EQ(listed, values);
}

// The released locations are check_site.h's, name for name and value for value, both ways: no
// check without a released location, no released location without its check.
TEST(CheckSites, TheReleasedLocationsAreTheDeclaredOnes) {
  const std::map<std::string, std::uint32_t> declared = DeclaredSites();
  std::map<std::string, std::string> released;
  for (const ReleasedLocation& entry : kReleasedLocations) {
    EXPECT_TRUE(released.emplace(entry.name, entry.location).second) << entry.name << " twice";
    EXPECT_EQ(Hex(static_cast<std::uint32_t>(entry.site)), entry.location) << entry.name;
  }
  std::map<std::string, std::string> declared_hex;
  for (const auto& [name, value] : declared) declared_hex.emplace(name, Hex(value));
  EXPECT_EQ(released, declared_hex);
}

// Every CheckIo in the program's sources (not its tests) names one of CheckSite's locations, and
// each location is named by exactly one.
TEST(CheckSites, EveryLocationBelongsToExactlyOneCheck) {
  const std::regex check(R"(CheckIo\(([^)]*)\))");
  const std::regex named(R"(CheckSite::(k\w+))");
  std::map<std::string, int> uses;
  for (const char* folder : {"driver", "enumerator", "textio", "platform"}) {
    for (const auto& entry : std::filesystem::directory_iterator(kTop / folder)) {
      const std::string file = entry.path().filename().string();
      const bool source = file.ends_with(".cc") || file.ends_with(".h");
      if (!source || file.ends_with("_test.cc") || file.ends_with("_fuzzer.cc")) continue;
      const std::string text = ReadSource(entry.path());
      for (std::sregex_iterator at(text.begin(), text.end(), check), end; at != end; ++at) {
        const std::string argument = (*at)[1];
        if (argument == "CheckSite site") continue;  // CheckIo's own definition
        std::smatch name;
        if (!std::regex_match(argument, name, named)) {
          ADD_FAILURE() << folder << "/" << file
                        << ": a check without a location of its own: " << at->str();
          continue;
        }
        ++uses[name[1]];
      }
    }
  }
  const std::map<std::string, std::uint32_t> declared = DeclaredSites();
  for (const auto& [name, count] : uses) {
    EXPECT_TRUE(declared.count(name) == 1) << name << " is no CheckSite";
    EXPECT_EQ(count, 1) << name << " is the location of " << count << " checks";
  }
  for (const auto& [name, value] : declared) {
    EXPECT_EQ(uses.count(name), 1u) << name << " (" << Hex(value) << ") is no check's location";
  }
}

// The manual page lists the locations, each with what its check follows (".B LLLLLLLL" under
// ERRORS), and no other.
TEST(CheckSites, TheManualPageListsEveryLocation) {
  const std::string manual = ReadSource(kTop / "doc/partitions.1.in");
  const std::regex listed(R"(\n\.B ([0-9A-F]{8})\n)");
  std::set<std::string> in_manual;
  for (std::sregex_iterator at(manual.begin(), manual.end(), listed), end; at != end; ++at) {
    EXPECT_TRUE(in_manual.insert((*at)[1]).second) << (*at)[1] << " is listed twice";
  }
  std::set<std::string> in_code;
  for (CheckSite site : kCheckSites) in_code.insert(Hex(static_cast<std::uint32_t>(site)));
  EXPECT_EQ(in_manual, in_code);
  std::set<std::string> released;
  for (const ReleasedLocation& entry : kReleasedLocations) released.insert(entry.location);
  EXPECT_EQ(in_manual, released);
}

}  // namespace
}  // namespace partitions
