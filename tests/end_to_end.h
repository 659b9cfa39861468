// What the end-to-end tests of every system share: the program's file names, the listing of the
// sample case, 3 into 2 blocks, and the files through which the preloaded os_call_faults library
// takes its faults and tells which it applied.

#ifndef TESTS_END_TO_END_H_
#define TESTS_END_TO_END_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testsupport/scratch_dir.h"

namespace partitions {

inline const char kIn[] = "partitions.in";
inline const char kOut[] = "partitions.out";
inline const std::string kThreeIntoTwo = "1 3 \r\n2 \r\n\r\n1 \r\n2 3 \r\n\r\n1 2 \r\n3 \r\n\r\n";

// In the program's directory: the faults of a run, and the library's log of those it applied,
// a line each (see os_call_faults.cc).
inline const char kFaultsFile[] = "faults";
inline const char kFaultLog[] = "faults.log";

// Every fault of `faults` met its call in the run in `dir`: a fault that met none (a wrong count,
// a call the program does not make) would leave the run unchanged and the test proving nothing.
inline void ExpectFaultsMet(const ScratchDir& dir, const std::string& faults) {
  const std::string log = dir.Read(kFaultLog);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'),
            std::count(faults.begin(), faults.end(), ';') + 1)
      << "faults " << faults << ", applied:\n"
      << log;
}

}  // namespace partitions

#endif  // TESTS_END_TO_END_H_
