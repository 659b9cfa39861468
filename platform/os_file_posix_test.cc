// The POSIX platform layer on real files in a scratch directory.

#include "platform/os_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "testsupport/scratch_dir.h"

namespace partitions {
namespace {

class OsFilePosixTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  void Put(const std::string& name, const std::string& content) const { dir_.Write(name, content); }
  std::string Content(const std::string& name) const { return dir_.Read(name); }

 private:
  ScratchDir dir_;
};

// While an input is open, a second input is refused rather than opened without protection; the
// open one stays protected from being opened for writing and truncated; once it is closed the
// refused one opens, protected in turn.
TEST_F(OsFilePosixTest, ASecondInputIsRefusedWhileOneIsOpen) {
  Put("first", "input 1");
  Put("second", "input 2");
  OsFile first = kOsNoFile;
  ASSERT_EQ(OsOpenForReading(File("first").c_str(), &first), 0);
  OsFile refused = 7;
  EXPECT_EQ(OsOpenForReading(File("second").c_str(), &refused), EMFILE);
  EXPECT_EQ(refused, kOsNoFile);
  OsFile output = 7;
  EXPECT_EQ(OsOpenForWriting(File("first").c_str(), &output), EBUSY);
  EXPECT_EQ(output, kOsNoFile);
  EXPECT_EQ(Content("first"), "input 1");

  EXPECT_EQ(OsClose(first), 0);
  OsFile second = kOsNoFile;
  ASSERT_EQ(OsOpenForReading(File("second").c_str(), &second), 0);
  EXPECT_EQ(OsOpenForWriting(File("second").c_str(), &output), EBUSY);
  EXPECT_EQ(Content("second"), "input 2");
  EXPECT_EQ(OsClose(second), 0);
}

}  // namespace
}  // namespace partitions
