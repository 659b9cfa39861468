// The partition search writing through a channel into a sink: partitions and bytes per second,
// for each way of writing the listing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "bench/sink_os_file.h"
#include "enumerator/partition_enumerator.h"
#include "testsupport/stirling.h"
#include "textio/text_channel.h"

namespace partitions {
namespace {

void Search(benchmark::State& state, ListingWrites writes) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto k = static_cast<std::int32_t>(state.range(1));
  std::uint64_t before = SinkBytesWritten();
  for (auto _ : state) {
    PendingIoError = 0;
    Bind(OutputText, "sink");
    OpenForWriting(OutputText);
    PlaceElementWriting(writes, 1, 0, n, k);
    Close(OutputText);
    if (PendingIoError != 0) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(SinkBytesWritten() - before));
  state.counters["partitions/s"] = benchmark::Counter(
      static_cast<double>(Stirling2(n, k)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// As the program writes to a file: from level texts.
void BM_FromLevelTexts(benchmark::State& state) { Search(state, ListingWrites::kFromLevelTexts); }
// Element by element, as on a character device.
void BM_ByElement(benchmark::State& state) { Search(state, ListingWrites::kByElement); }

// The shapes whose instructions doc/measurements.md records.
void ReferenceShapes(benchmark::internal::Benchmark* b) {
  for (auto [n, k] : {std::pair{12, 4}, {12, 5}, {13, 3}, {11, 6}, {10, 5}, {20, 2}}) {
    b->Args({n, k});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FromLevelTexts)->Apply(ReferenceShapes);
BENCHMARK(BM_ByElement)->Apply(ReferenceShapes);

}  // namespace
}  // namespace partitions

BENCHMARK_MAIN();
