// For the benchmark: a platform layer whose files are a sink that only counts the bytes written,
// so that the search and the channel are timed without the system's write calls.

#ifndef BENCH_SINK_OS_FILE_H_
#define BENCH_SINK_OS_FILE_H_

#include <cstdint>

namespace partitions {

// Bytes written to any file since the start.
std::uint64_t SinkBytesWritten();

}  // namespace partitions

#endif  // BENCH_SINK_OS_FILE_H_
