// The program's checks and the location that the error line shows for each, in eight
// hexadecimal digits ("Runtime error CCC at LLLLLLLL").
//
// A location names its check, not a line of source: editing, reformatting or moving code changes
// no error line, and the values are fixed from release 1.1.0 on, so that a user's script may
// match them. Every CheckIo names one of these, and CheckIo has no default, so a check
// without a location does not build. A new check takes a new name and a value of its own, one
// past the highest of its group; a released value is never changed nor given to another check.
// The manual page lists them all; the tests expect the released values from a table of their own
// (testsupport/released_locations.h), and tests/check_sites_test.cc holds the list, the checks,
// that table and the manual page together.

#ifndef TEXTIO_CHECK_SITE_H_
#define TEXTIO_CHECK_SITE_H_

#include <cstddef>
#include <cstdint>

namespace partitions {

enum class CheckSite : std::uint32_t {
  // The driver's, 3877xxxx: preparing the process, opening, reading and closing the files.
  kPrepareProcess = 0x3877000B,  // the standard streams and signals, before any file is opened
  kOpenInput = 0x3877000F,       // opening partitions.in
  kOpenOutput = 0x38770014,      // creating or emptying partitions.out
  kReadNumbers = 0x38770019,     // reading N and K (one check for both)
  kCloseInput = 0x3877001E,      // closing partitions.in
  kCloseOutput = 0x38770020,     // writing the last buffer of partitions.out and closing it
  // The search's, 9282xxxx: writing the listing, and the memory of the tables.
  kWriteBatch = 0x928200A9,     // a batch of partitions written from their texts
  kWriteElement = 0x92820193,   // an element and its space, written one at a time
  kWriteLineEnd = 0x92820197,   // the end of a block's line, written one at a time
  kWriteGroupEnd = 0x9282019A,  // the empty line after a partition, written one at a time
  kReserveTables = 0x928201A3,  // the memory of the tables, before anything is written
};

// Every location above, for the tests that hold the list whole.
inline constexpr CheckSite kCheckSites[] = {
    CheckSite::kPrepareProcess, CheckSite::kOpenInput,     CheckSite::kOpenOutput,
    CheckSite::kReadNumbers,    CheckSite::kCloseInput,    CheckSite::kCloseOutput,
    CheckSite::kWriteBatch,     CheckSite::kWriteElement,  CheckSite::kWriteLineEnd,
    CheckSite::kWriteGroupEnd,  CheckSite::kReserveTables,
};

// No two checks share a location.
consteval bool CheckSitesAreDistinct() {
  constexpr std::size_t kCount = sizeof kCheckSites / sizeof kCheckSites[0];
  for (std::size_t i = 0; i < kCount; ++i) {
    for (std::size_t j = i + 1; j < kCount; ++j) {
      if (kCheckSites[i] == kCheckSites[j]) return false;
    }
  }
  return true;
}
static_assert(CheckSitesAreDistinct());

}  // namespace partitions

#endif  // TEXTIO_CHECK_SITE_H_
