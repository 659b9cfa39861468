// Checks a run that stopped on an error, for the end-to-end tests.

#ifndef TESTSUPPORT_STOP_LINE_H_
#define TESTSUPPORT_STOP_LINE_H_

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testsupport/program_run.h"

// The run ended by exit; standard output is exactly the error line for `code` (modulo 256, right-
// aligned, any location, CR LF); the status is the code modulo 256, or 255 when that is 0.
inline ::testing::AssertionResult IsStop(const RunResult& run, int code) {
  if (run.timed_out) return ::testing::AssertionFailure() << "killed after running past its time";
  if (!run.exited) return ::testing::AssertionFailure() << "killed by signal " << run.status;
  std::string shown = std::to_string(code % 256);
  shown.insert(0, 3 - shown.size(), ' ');
  if (!std::regex_match(run.out, std::regex("Runtime error " + shown + " at [0-9A-F]{8}\r\n"))) {
    return ::testing::AssertionFailure() << "standard output is '" << run.out << "'";
  }
  int status = code % 256 == 0 ? 255 : code % 256;
  if (run.status != status) return ::testing::AssertionFailure() << "status " << run.status;
  return ::testing::AssertionSuccess();
}

#endif  // TESTSUPPORT_STOP_LINE_H_
