// What a run that stops on an error must show: the error line and the exit status of a stop with
// a given code at a given check, and the assertions that compare a run with them. The line's
// layout is stated here alone for every test.

#ifndef TESTSUPPORT_STOP_LINE_H_
#define TESTSUPPORT_STOP_LINE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "testsupport/program_run.h"
#include "testsupport/released_locations.h"
#include "textio/check_site.h"

namespace partitions {

// The error line of a stop with `code` at `site`: 29 characters, "Runtime error", a space, the
// code modulo 256 right-aligned in three, " at ", the check's released location (eight upper-case
// hexadecimal digits, released_locations.h); then CR LF.
inline std::string StopLine(std::int32_t code, CheckSite site) {
  char line[32];
  std::snprintf(line, sizeof line, "Runtime error %3u at %s\r\n",
                static_cast<unsigned>(static_cast<std::uint32_t>(code) % 256),
                ReleasedLocationOf(site).c_str());
  return line;
}

// The exit status of a stop with `code`: its low 8 bits, or 255 when those are 0.
inline int StopStatus(std::int32_t code) {
  const int low = static_cast<int>(static_cast<std::uint32_t>(code) % 256);
  return low == 0 ? 255 : low;
}

// A run that ended with `status` and wrote `out` to standard output stopped with `code` at `site`.
inline ::testing::AssertionResult IsStopWith(int status, const std::string& out, std::int32_t code,
                                             CheckSite site) {
  const std::string line = StopLine(code, site);
  if (out != line) {
    return ::testing::AssertionFailure()
           << "standard output is '" << out << "', not the line '" << line << "'";
  }
  if (status != StopStatus(code)) return ::testing::AssertionFailure() << "status " << status;
  return ::testing::AssertionSuccess();
}

// The check that stops a listing written element by element (every element, block line and empty
// line a statement of its own, each checked) when the write of the buffer that ends at byte `end`
// fails: the check after the statement that put in its last byte. For a listing of 1 <= K <= N,
// which has no empty block lines: a digit or a space ends an element, a line end a block's line,
// or the group's empty line when it follows another line end.
inline CheckSite ElementCheckAt(const std::string& listing, std::size_t end) {
  const std::size_t last = end - 1;
  if (listing.at(last) != '\r' && listing[last] != '\n') return CheckSite::kWriteElement;
  const std::size_t line_end = listing[last] == '\r' ? last : last - 1;
  const bool empty_line = line_end >= 2 && listing.compare(line_end - 2, 2, "\r\n") == 0;
  return empty_line ? CheckSite::kWriteGroupEnd : CheckSite::kWriteLineEnd;
}

// The built program's run ended by exit, and stopped with `code` at `site`.
inline ::testing::AssertionResult IsStop(const RunResult& run, std::int32_t code, CheckSite site) {
  if (run.timed_out) return ::testing::AssertionFailure() << "killed after running past its time";
  if (!run.exited) return ::testing::AssertionFailure() << "killed by signal " << run.status;
  return IsStopWith(run.status, run.out, code, site);
}

}  // namespace partitions

#endif  // TESTSUPPORT_STOP_LINE_H_
