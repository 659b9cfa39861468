// partitions: lists the partitions of {1, ..., N} into K blocks, from "partitions.in" to
// "partitions.out". Arguments are ignored; standard input is never read.

#include "driver/run_partitions.h"

int main() { partitions::RunPartitions(); }
