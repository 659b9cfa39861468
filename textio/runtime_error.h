// The run-time error line and exit status of the orderly stop (StopWithRuntimeError, in
// text_channel.h): "Runtime error CCC at LLLLLLLL", the code modulo 256 and the place of the
// failed check. Pure functions: no channel, no file, no system call.

#ifndef TEXTIO_RUNTIME_ERROR_H_
#define TEXTIO_RUNTIME_ERROR_H_

#include <cstdint>

namespace partitions {

// The error line: 29 characters, then CR LF.
inline constexpr int kRuntimeErrorLineLength = 31;

// Fills `text` with the error line for `code` (shown modulo 256) at `location` (check_site.h).
void FormatRuntimeErrorLine(std::int32_t code, std::uint32_t location,
                            char (&text)[kRuntimeErrorLineLength]);

// The exit status for `code`: its low 8 bits, or 255 when those are 0, so that a failure never
// ends with the status of success.
int RuntimeErrorExitStatus(std::int32_t code);

}  // namespace partitions

#endif  // TEXTIO_RUNTIME_ERROR_H_
