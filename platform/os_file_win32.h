// What the Windows layer makes of a failed Win32 call's last error, apart from the calls
// themselves so that its own test reaches every case, the one Wine never gives too.

#ifndef PLATFORM_OS_FILE_WIN32_H_
#define PLATFORM_OS_FILE_WIN32_H_

#include <cstdint>

namespace partitions {

// The code of a call that has failed and left `last_error` (0: none): that error, or
// ERROR_IO_DEVICE when it left none, so that a failure never reads as success.
std::int32_t Win32FailureCode(std::uint32_t last_error);

}  // namespace partitions

#endif  // PLATFORM_OS_FILE_WIN32_H_
