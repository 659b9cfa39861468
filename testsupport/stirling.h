// Stirling numbers of the second kind, computed apart from the program, for checking its counts.

#ifndef TESTSUPPORT_STIRLING_H_
#define TESTSUPPORT_STIRLING_H_

#include <cstdint>
#include <vector>

namespace partitions {

// S(n, k), the number of partitions of n elements into k non-empty blocks, by the recurrence
// S(n, k) = k S(n-1, k) + S(n-1, k-1). Exact while it fits in 64 bits.
inline std::uint64_t Stirling2(int n, int k) {
  if (n < 0 || k < 0 || k > n) return 0;
  const auto rows = static_cast<std::size_t>(n);
  const auto columns = static_cast<std::size_t>(k);
  std::vector<std::vector<std::uint64_t>> s(rows + 1, std::vector<std::uint64_t>(columns + 1, 0));
  s[0][0] = 1;
  for (std::size_t i = 1; i <= rows; ++i) {
    for (std::size_t j = 1; j <= columns && j <= i; ++j)
      s[i][j] = j * s[i - 1][j] + s[i - 1][j - 1];
  }
  return s[rows][columns];
}

// The size in bytes of one partition of n into k blocks (1 <= k <= n): each element once (its
// digits and a space) and k + 1 line ends (CR LF).
inline std::uint64_t PartitionBytes(std::int64_t n, std::int64_t k) {
  std::uint64_t bytes = 2 * static_cast<std::uint64_t>(k) + 2;
  for (std::int64_t e = 1; e <= n; ++e) {
    int digits = 1;
    for (std::int64_t rest = e; rest >= 10; rest /= 10) ++digits;
    bytes += static_cast<std::uint64_t>(digits) + 1;
  }
  return bytes;
}

// The size in bytes of the listing for 1 <= k <= n: S(n, k) partitions.
inline std::uint64_t ListingBytes(int n, int k) { return Stirling2(n, k) * PartitionBytes(n, k); }

}  // namespace partitions

#endif  // TESTSUPPORT_STIRLING_H_
