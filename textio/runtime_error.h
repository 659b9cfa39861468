// The run-time error line and exit status of the orderly stop (StopWithRuntimeError, in
// text_channel.h): "Runtime error CCC at LLLLLLLL", the code modulo 256 and the place of the
// failed check. Pure functions: no channel, no file, no system call.

#ifndef TEXTIO_RUNTIME_ERROR_H_
#define TEXTIO_RUNTIME_ERROR_H_

#include <cstdint>

// The error line: 29 characters, then CR LF.
inline constexpr int kRuntimeErrorLineLength = 31;

// The eight-digit location shown for a check made in `file` (any path; only its last component
// counts) at `line`: the upper four hex digits tag the file, the lower four are the line number.
// The same site gives the same value in every run and every build directory.
std::uint32_t CheckSiteCode(const char* file, std::uint32_t line);

// Fills `text` with the error line for `code` (shown modulo 256) at location `site`.
void FormatRuntimeErrorLine(std::int32_t code, std::uint32_t site,
                            char (&text)[kRuntimeErrorLineLength]);

// The exit status for `code`: its low 8 bits, or 255 when those are 0, so that a failure never
// ends with the status of success.
int RuntimeErrorExitStatus(std::int32_t code);

#endif  // TEXTIO_RUNTIME_ERROR_H_
