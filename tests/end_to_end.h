// What the end-to-end tests of every system share: the program's file names and the listing of
// the sample case, 3 into 2 blocks.

#ifndef TESTS_END_TO_END_H_
#define TESTS_END_TO_END_H_

#include <string>

inline const char kIn[] = "partitions.in";
inline const char kOut[] = "partitions.out";
inline const std::string kThreeIntoTwo = "1 3 \r\n2 \r\n\r\n1 \r\n2 3 \r\n\r\n1 2 \r\n3 \r\n\r\n";

#endif  // TESTS_END_TO_END_H_
