// The Windows layer's own rules: a failed call's code is the last error it left, or an I/O
// device error when it left none (which Wine never gives, so only this test reaches it); and a
// real failure gives its own error.

#include "platform/os_file_win32.h"

#include <gtest/gtest.h>

#include "platform/os_file.h"

namespace partitions {
namespace {

TEST(OsFileWin32, FailedCallsGiveTheirErrorOrAnIoDeviceError) {
  const struct {
    std::uint32_t last_error;
    std::int32_t code;
  } kCases[] = {{0, 1117},   // none left: ERROR_IO_DEVICE
                {2, 2},      // ERROR_FILE_NOT_FOUND
                {112, 112},  // ERROR_DISK_FULL
                {0x7FFFFFFF, 0x7FFFFFFF}};
  for (auto [last_error, code] : kCases) {
    EXPECT_EQ(Win32FailureCode(last_error), code) << last_error;
  }
  OsFile file = kOsNoFile;
  EXPECT_EQ(OsOpenForReading("no-such-file-here", &file), 2);
  EXPECT_EQ(file, kOsNoFile);
}

}  // namespace
}  // namespace partitions
