// The POSIX platform layer on real files in a scratch directory.

#include "platform/os_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/open_inputs.h"
#include "testsupport/scratch_dir.h"

namespace {

class OsFilePosixTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  void Put(const std::string& name, const std::string& content) const { dir_.Write(name, content); }
  std::string Content(const std::string& name) const { return dir_.Read(name); }

 private:
  ScratchDir dir_;
};

// When the record of open inputs is full, the next input is refused rather than opened without
// protection; every recorded one stays protected from being opened for writing and cut, and a
// freed place takes the refused one, protected in turn.
TEST_F(OsFilePosixTest, AFullRecordOfInputsRefusesTheNextOpen) {
  std::vector<OsFile> inputs;
  for (int i = 0; i <= kMaxOpenInputs; ++i)
    Put("in" + std::to_string(i), "input " + std::to_string(i));
  for (int i = 0; i < kMaxOpenInputs; ++i) {
    OsFile file = kOsNoFile;
    ASSERT_EQ(OsOpenForReading(File("in" + std::to_string(i)).c_str(), &file), 0);
    inputs.push_back(file);
  }
  const std::string extra = File("in" + std::to_string(kMaxOpenInputs));
  OsFile refused = 7;
  EXPECT_EQ(OsOpenForReading(extra.c_str(), &refused), EMFILE);
  EXPECT_EQ(refused, kOsNoFile);
  for (int i = 0; i < kMaxOpenInputs; ++i) {
    OsFile output = kOsNoFile;
    EXPECT_EQ(OsOpenForWriting(File("in" + std::to_string(i)).c_str(), &output), EBUSY) << i;
    EXPECT_EQ(output, kOsNoFile);
    EXPECT_EQ(Content("in" + std::to_string(i)), "input " + std::to_string(i));
  }

  EXPECT_EQ(OsClose(inputs.back()), 0);
  inputs.pop_back();
  OsFile taken = kOsNoFile;
  ASSERT_EQ(OsOpenForReading(extra.c_str(), &taken), 0);
  inputs.push_back(taken);
  OsFile output = kOsNoFile;
  EXPECT_EQ(OsOpenForWriting(extra.c_str(), &output), EBUSY);
  EXPECT_EQ(Content("in" + std::to_string(kMaxOpenInputs)),
            "input " + std::to_string(kMaxOpenInputs));
  for (OsFile input : inputs) EXPECT_EQ(OsClose(input), 0);
}

}  // namespace
