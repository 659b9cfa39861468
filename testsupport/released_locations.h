// The error line's locations as released, written out here apart from check_site.h: what the
// tests expect of every stop. The expected line of a stop takes its eight digits from this table,
// never from the value of CheckSite, so a location moved, or swapped with another's, in
// check_site.h fails every test that stops at it; tests/check_sites_test.cc holds the table, the
// enumeration and the manual page to each other, both ways.

#ifndef TESTSUPPORT_RELEASED_LOCATIONS_H_
#define TESTSUPPORT_RELEASED_LOCATIONS_H_

#include <gtest/gtest.h>

#include <string>

#include "textio/check_site.h"

namespace partitions {

struct ReleasedLocation {
  CheckSite site;
  const char* name;      // as check_site.h names it
  const char* location;  // as the error line and the manual page show it
};

inline constexpr ReleasedLocation kReleasedLocations[] = {
    {CheckSite::kPrepareProcess, "kPrepareProcess", "3877000B"},
    {CheckSite::kOpenInput, "kOpenInput", "3877000F"},
    {CheckSite::kOpenOutput, "kOpenOutput", "38770014"},
    {CheckSite::kReadNumbers, "kReadNumbers", "38770019"},
    {CheckSite::kCloseInput, "kCloseInput", "3877001E"},
    {CheckSite::kCloseOutput, "kCloseOutput", "38770020"},
    {CheckSite::kWriteBatch, "kWriteBatch", "928200A9"},
    {CheckSite::kWriteElement, "kWriteElement", "92820193"},
    {CheckSite::kWriteLineEnd, "kWriteLineEnd", "92820197"},
    {CheckSite::kWriteGroupEnd, "kWriteGroupEnd", "9282019A"},
    {CheckSite::kReserveTables, "kReserveTables", "928201A3"},
};

// The released location of `site`; a test fails, and the result matches no line, for a check
// that the table does not hold.
inline std::string ReleasedLocationOf(CheckSite site) {
  for (const ReleasedLocation& released : kReleasedLocations) {
    if (released.site == site) return released.location;
  }
  ADD_FAILURE() << "no released location for the check of value " << static_cast<unsigned>(site);
  return "(none)";
}

}  // namespace partitions

#endif  // TESTSUPPORT_RELEASED_LOCATIONS_H_
