// The program's one fixed sequence: open the two files, read N and K, list the partitions, close
// both.

#ifndef DRIVER_RUN_PARTITIONS_H_
#define DRIVER_RUN_PARTITIONS_H_

namespace partitions {

// Reads N and K from "partitions.in" in the current directory and writes every partition of
// {1, ..., N} into K blocks to "partitions.out". Ends the process: with status 0 after a normal
// run, or through the error stop at the first failed check. Never returns.
[[noreturn]] void RunPartitions();

}  // namespace partitions

#endif  // DRIVER_RUN_PARTITIONS_H_
