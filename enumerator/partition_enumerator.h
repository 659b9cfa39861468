// The partition search: for 1 <= k <= n, every partition of {1, ..., n} into exactly k non-empty
// blocks, written to OutputText as the search completes it. When 1 <= n < k it ends with a single
// group whose blocks n + 1 .. k are empty lines; with n <= 0 and k >= 1, k empty lines and the
// closing one (k + 1 line ends); with k <= 0, nothing, or the closing empty line alone when
// n <= 0 too.
//
// The search places the elements 1, 2, ..., n in increasing order. Each element first opens the
// next new block, then joins each open block in ascending order; so every partition comes out in
// one canonical form (blocks ordered by their smallest element, elements ascending in a block),
// in one fixed order. A partition is a group of k block lines, each element's digits followed by
// a space, every line ended by CR LF, and one empty line after the group.
//
// The search owns its tables (BlockTable and BlockSize, in partition_enumerator.cc): sized once
// from n and k, before anything is written, so that no input can reach past them, and never
// allocated again during the search. With the search's own path they may take at most
// kMaxSearchStorageBytes. While the listing is written from level texts (see ListingWrites), the
// blocks are kept as the text of the partial partition instead, in storage sized alongside
// (partition_text.h).
//
// Errors: written element by element, every element, every block line and every closing empty
// line is followed by CheckIo; from level texts, every batch (several partitions copied into the
// channel as one direct write of at most kMaxDirectWrite bytes). Either way a failed write ends the
// process at the next check, and nothing more reaches the file. When the tables cannot be had, the
// system's code for missing memory is recorded and checked before anything is written.
//
// REQUIRES: OutputText open for writing; one thread.

#ifndef ENUMERATOR_PARTITION_ENUMERATOR_H_
#define ENUMERATOR_PARTITION_ENUMERATOR_H_

#include <cstdint>

namespace partitions {

// The most memory that the tables and the search path together may take.
inline constexpr std::uint64_t kMaxSearchStorageBytes = std::uint64_t{1} << 30;

// The bytes of tables and search path that a search for n and k needs; 0 when it needs none.
// Computed without overflow for every n and k.
std::uint64_t SearchStorageBytes(std::int32_t n, std::int32_t k);

// Writes every partition of n into k blocks: the program's one call of the search, as
// PlaceElement(1, 0, n, k). The four parameters are the search's own: x, the element to place
// next, and open, the blocks open so far, are where a search step stands; n and k go through
// the search unchanged. The search keeps its path in a table, not on the call stack (so any n is
// safe), and takes new tables for n and k, so it always starts from the first element with no
// block open. Writes from level texts when the output holds its writes back and the shape fits,
// else by element (see ListingWrites).
// REQUIRES: x == 1 and open == 0 (asserted in debug builds).
void PlaceElement(std::int32_t x, std::int32_t open, std::int32_t n, std::int32_t k);

// How a search writes its partitions. By element: from BlockTable and BlockSize, every element
// through WriteInteger and WriteChar and a check after each, as a character device must get them.
// From level texts: the text of the partial partition is kept for every level of the search, and
// the partitions that differ only in where the last element goes are copied straight into the
// channel in batches of up to kMaxDirectWrite bytes, one check after each. Both give the same
// bytes in the same writes to a file, and the same file when a write fails.
enum class ListingWrites { kByElement, kFromLevelTexts };

// True when level texts write the partitions of n into k: 1 < k < n (more than one partition),
// and the texts fit in their memory (partition_text.h).
bool LevelTextsFit(std::int32_t n, std::int32_t k);

// PlaceElement with the given way of writing, for tests and benchmarks that compare the two:
// kFromLevelTexts gives way to kByElement unless the shape fits and the texts' memory can be had.
// When `taken` is given, *taken is set to the way chosen before anything is written, so that a
// run that stops still tells it. REQUIRES: as PlaceElement.
void PlaceElementWriting(ListingWrites writes, std::int32_t x, std::int32_t open, std::int32_t n,
                         std::int32_t k, ListingWrites* taken = nullptr);

}  // namespace partitions

#endif  // ENUMERATOR_PARTITION_ENUMERATOR_H_
