// The partition search writing through a channel into a sink: partitions and bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/sink_os_file.h"
#include "enumerator/partition_enumerator.h"
#include "testsupport/stirling.h"
#include "textio/text_channel.h"

namespace {

// The search as the program makes it (from level texts), or element by element as on a
// character device.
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

void BM_Search(benchmark::State& state) { Search(state, ListingWrites::kFromLevelTexts); }
void BM_SearchByElement(benchmark::State& state) { Search(state, ListingWrites::kByElement); }

BENCHMARK(BM_Search)->Args({10, 5})->Args({12, 4})->Args({13, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByElement)
    ->Args({10, 5})
    ->Args({12, 4})
    ->Args({13, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
