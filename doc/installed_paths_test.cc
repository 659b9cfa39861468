// The folder that the installed manual page and Debian changelog name, after installs that choose
// where they go in each way: it must be the install's own, not that of the configured prefix.
// Each row runs the install script of doc/ alone (its cmake_install.cmake), which writes no
// install manifest, so that the build's own install_manifest.txt is left as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/program_run.h"
#include "testsupport/scratch_dir.h"

namespace partitions {
namespace {

// The lines of `text`.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(InstalledDocuments, NameTheFolderOfTheirInstall) {
  const ScratchDir dir;
  // The scratch folder as the install sees it from inside: its real path, links resolved.
  const std::string real_dir = std::filesystem::canonical(dir.path()).string();
  const std::string docdir = PARTITIONS_INSTALL_DOCDIR;
  const struct {
    const char* name;
    std::string prefix;     // as given to the install
    std::string destdir;    // DESTDIR, or empty
    const char* component;  // the component installed, or null for the default one
    std::string file;       // where the file must be, from the scratch folder
    std::string line;       // the line that names the folder
  } kRows[] = {
      {"a prefix", real_dir + "/usr-a", "", nullptr, "usr-a/share/man/man1/partitions.1.gz",
       ".IR " + real_dir + "/usr-a/" + docdir + "/ ."},
      {"a prefix staged in DESTDIR", "/opt/partitions-a", real_dir + "/stage", nullptr,
       "stage/opt/partitions-a/share/man/man1/partitions.1.gz",
       ".IR /opt/partitions-a/" + docdir + "/ ."},
      {"a relative prefix, with .. and a trailing slash", "up/../usr-r/", "", nullptr,
       "usr-r/share/man/man1/partitions.1.gz", ".IR " + real_dir + "/usr-r/" + docdir + "/ ."},
      {"the Debian changelog", real_dir + "/usr-d", "", "deb", "usr-d/" + docdir + "/changelog.gz",
       "    " + real_dir + "/usr-d/" + docdir + "/CHANGELOG.md."},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"-DCMAKE_INSTALL_PREFIX=" + row.prefix};
    if (row.component) args.push_back(std::string("-DCMAKE_INSTALL_COMPONENT=") + row.component);
    args.insert(args.end(), {"-P", PARTITIONS_DOC_INSTALL_SCRIPT});
    std::vector<std::string> environment;
    if (!row.destdir.empty()) environment.push_back("DESTDIR=" + row.destdir);
    const RunResult install = RunProgram(PARTITIONS_CMAKE, dir.path(), args, {}, environment);
    ASSERT_TRUE(install.exited && install.status == 0) << install.out;

    ASSERT_TRUE(dir.Exists(row.file)) << install.out;
    const RunResult text = RunProgram(PARTITIONS_GZIP, dir.path(), {"-dc", row.file});
    ASSERT_TRUE(text.exited && text.status == 0);
    const std::vector<std::string> lines = Lines(text.out);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), row.line) != lines.end())
        << "no line \"" << row.line << "\" in " << row.file << ":\n"
        << text.out;
    EXPECT_EQ(text.out.find("@PARTITIONS"), std::string::npos) << text.out;
  }
  // Nothing went to the staged prefix itself.
  EXPECT_FALSE(std::filesystem::exists("/opt/partitions-a/share/man/man1/partitions.1.gz"));
}

}  // namespace
}  // namespace partitions
