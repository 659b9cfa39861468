// The main of every test program: GoogleTest's own, but for the filter that applies when the
// command line gives none (PARTITIONS_TEST_FILTER, chosen by the build): a program of the light
// cases leaves out the suites whose names end in "Heavy", and its twin runs only those.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::GTEST_FLAG(filter) = PARTITIONS_TEST_FILTER;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
