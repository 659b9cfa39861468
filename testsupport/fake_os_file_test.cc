// The in-memory platform layer's own behaviour: a write it does only in part is continued as the
// real layers continue one, so that above it a write is complete or failed, as on a system; and a
// stop inside a run comes back to the test as C++ leaves a function.

#include "testsupport/fake_os_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_file.h"

namespace partitions {
namespace {

OsFile OpenNew(const char* name) {
  OsFile file = kOsNoFile;
  EXPECT_EQ(OsOpenForWriting(name, &file), 0);
  return file;
}

// Writes done in part, several in a row, are continued to the whole text, each rest with a call
// of its own; a write that then takes nothing fails with an I/O error, the file holding exactly
// what the calls before it took; and a piece's failure stops the pieces after it.
TEST(FakeOsFile, WritesDoneInPartAreContinued) {
  const std::string text(300, 'x');
  FakeOsReset();
  FakeOsShortWrite(1, 100);
  FakeOsShortWrite(2, 20);
  FakeOsShortWrite(3, 1);
  OsFile file = OpenNew("out");
  EXPECT_EQ(OsWrite(file, text.data(), 300), 0);
  EXPECT_EQ(FakeOsFileContent("out"), text);
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{300, 200, 180, 179}));
  EXPECT_EQ(OsClose(file), 0);

  FakeOsReset();
  FakeOsShortWrite(2, 50);
  FakeOsShortWrite(3, 0);
  file = OpenNew("out");
  EXPECT_EQ(OsWritePieces(file, text.data(), 100, 3), kFakeIoErrorCode);
  EXPECT_EQ(FakeOsFileContent("out"), text.substr(0, 150));
  EXPECT_EQ(FakeOsWriteSizes(), (std::vector<std::int32_t>{100, 100, 50}));
  EXPECT_EQ(OsClose(file), 0);
}

// A stop inside FakeOsRunUntilExit comes back there with its status, and the frames it leaves run
// their destructors: an object that a test holds across the stop is released. A run that returns
// gives -1, and a stop in a run nested inside another comes back to the inner one only.
TEST(FakeOsFile, StopComesBackWithItsStatusThroughDestructors) {
  struct Released {
    int* count;
    ~Released() { ++*count; }
  };
  int released = 0;
  int after_stop = 0;
  EXPECT_EQ(FakeOsRunUntilExit([&] {
              Released held{&released};
              OsExit(27);
              ++after_stop;
            }),
            27);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(after_stop, 0);

  EXPECT_EQ(FakeOsRunUntilExit([] {}), -1);

  int inner = 0;
  EXPECT_EQ(FakeOsRunUntilExit([&] {
              inner = FakeOsRunUntilExit([] { OsExit(5); });
              OsExit(13);
            }),
            13);
  EXPECT_EQ(inner, 5);
}

// An exception of the test's own leaves the run as well, and the run is over: a stop after it,
// outside any run, ends the process with its status.
TEST(FakeOsFile, RunLeftByAnotherExceptionIsOver) {
  struct Thrown {};
  EXPECT_THROW(FakeOsRunUntilExit([] { throw Thrown{}; }), Thrown);
  EXPECT_EXIT(OsExit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace partitions
