// The folder that the installed manual page and Debian changelog name, after installs that choose
// where they go in each way: it must be the install's own, not that of the configured prefix.
// Each row runs the install script of doc/ alone (its cmake_install.cmake), which writes no
// install manifest, so that the build's own install_manifest.txt is left as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/program_run.h"
#include "testsupport/scratch_dir.h"

namespace partitions {
namespace {

// Where a folder of the build's layout (`folder`, under the prefix unless absolute) is, for
// `prefix`.
std::string Under(const std::string& prefix, const std::string& folder) {
  return folder.starts_with('/') ? folder : prefix + "/" + folder;
}

TEST(InstalledDocuments, NameTheFolderOfTheirInstall) {
  const ScratchDir dir;
  // The scratch folder as the install sees it from inside: its real path, links resolved.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  const std::string page = std::string(PARTITIONS_INSTALL_MANDIR) + "/man1/partitions.1.gz";
  auto see_also = [](const std::string& prefix) {
    return ".IR " + Under(prefix, PARTITIONS_INSTALL_DOCDIR) + "/ .";
  };
  const struct {
    const char* name;
    std::string prefix;     // as given to the install
    std::string destdir;    // DESTDIR, or empty for none
    const char* component;  // the component installed, or null for the default one
    std::string file;       // where the file must be
    std::string line;       // the line that names the folder
  } kRows[] = {
      {"a prefix", real + "/usr-a", "", nullptr, Under(real + "/usr-a", page),
       see_also(real + "/usr-a")},
      {"a prefix staged in DESTDIR", "/opt/partitions-a", real + "/stage", nullptr,
       real + "/stage" + Under("/opt/partitions-a", page), see_also("/opt/partitions-a")},
      // In the same second as the row before, to the same file: not taken for up to date.
      {"the staged files installed again, where they were staged", real + "/stage/opt/partitions-a",
       "", nullptr, real + "/stage" + Under("/opt/partitions-a", page),
       see_also(real + "/stage/opt/partitions-a")},
      {"a relative prefix, with .. and a trailing slash", "up/../usr-r/", "", nullptr,
       Under(real + "/usr-r", page), see_also(real + "/usr-r")},
      {"the Debian changelog", real + "/usr-d", "", "deb",
       Under(real + "/usr-d", PARTITIONS_INSTALL_DOCDIR) + "/changelog.gz",
       "    " + Under(real + "/usr-d", PARTITIONS_INSTALL_DOCDIR) + "/CHANGELOG.md."},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"-DCMAKE_INSTALL_PREFIX=" + row.prefix};
    if (row.component) args.push_back(std::string("-DCMAKE_INSTALL_COMPONENT=") + row.component);
    args.insert(args.end(), {"-P", PARTITIONS_DOC_INSTALL_SCRIPT});
    // DESTDIR as the row gives it, empty when it gives none, whatever the test's own environment
    // holds.
    const std::vector<std::string> environment = {"DESTDIR=" + row.destdir};
    const RunResult install = RunProgram(PARTITIONS_CMAKE, dir.path(), args, {}, environment);
    ASSERT_TRUE(install.exited && install.status == 0) << install.out;

    ASSERT_TRUE(std::filesystem::exists(row.file)) << install.out;
    const RunResult text = RunProgram(PARTITIONS_GZIP, dir.path(), {"-dc", row.file});
    ASSERT_TRUE(text.exited && text.status == 0);
    // A line of its own, and not the first.
    EXPECT_NE(text.out.find("\n" + row.line + "\n"), std::string::npos)
        << "no line \"" << row.line << "\" in " << row.file << ":\n"
        << text.out;
    EXPECT_EQ(text.out.find("@PARTITIONS"), std::string::npos) << text.out;
  }
  // What each install made in the build tree on its way is gone: an install as root leaves
  // nothing there that the build's owner could not remove.
  const auto build_folder = std::filesystem::path(PARTITIONS_DOC_INSTALL_SCRIPT).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(build_folder)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("installing-")) << entry.path();
  }
}

}  // namespace
}  // namespace partitions
