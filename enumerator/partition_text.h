// The text of partitions as the listing holds it, kept ready for the search so that a partition
// is written by copying text rather than by formatting numbers: every element's text, rendered
// once, and the level texts, the partial partition's text for every level of the search. Also
// the copies that put an element's text into a text. No output and no checks here: the search
// (partition_enumerator.cc) hands the texts to the output channel and checks after each batch of
// them.
//
// Level x holds the lines of the blocks that elements 1 .. x make up, every element's text
// ("12 ") and every line's CR LF in place, then the closing CR LF: the partition's text once x
// is the last element. The search makes level x from level x - 1 with x's text put in where its
// line ends, the insertion point: the offset in level x - 1 of that line's CR LF. Nothing is
// undone on the way back, since a level is made again before it is read.

#ifndef ENUMERATOR_PARTITION_TEXT_H_
#define ENUMERATOR_PARTITION_TEXT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/text_channel.h"

namespace partitions {

// Every line of the listing ends with CR LF.
inline constexpr std::ptrdiff_t kLineEndBytes = 2;

// An element's text, stored whole so that it is put in with one store of fixed size.
struct ElementText {
  char8_t text[15];     // digits, space, CR, LF, then zeros
  std::uint8_t length;  // digits and space
};
static_assert(sizeof(ElementText) == 16);

// The rules that let the copies run without bounds checks, stated here once:
// - A copy moves its text in whole blocks of kCopyStep bytes, one or two of them, and past
//   2 * kCopyStep bytes the rest exactly: it may read and write up to kCopyStep bytes past the end
//   of its text.
// - An element's text is stored whole (sizeof(ElementText) bytes) where it is put in.
// - So a text's storage keeps kTextRoom bytes after its longest text (LevelStride): an element's
//   store and kCopyOverrun, and a direct write into the channel may overrun its end by as much as
//   the channel's slack allows. kCopyOverrun is two blocks, where one would do: the room is part
//   of the texts' size, which decides the shapes written from level texts (LevelTextsFit) and so
//   the check that a failed write stops at; at two blocks, those shapes do not move.
inline constexpr std::ptrdiff_t kCopyStep = 32;
inline constexpr std::ptrdiff_t kCopyOverrun = 64;
inline constexpr std::ptrdiff_t kTextRoom = sizeof(ElementText) + kCopyOverrun;
static_assert(kCopyStep <= kCopyOverrun);            // a copy overruns no further than the room
static_assert(kCopyOverrun <= kDirectWriteSlack);    // nor past the channel's slack
static_assert(sizeof(ElementText) <= kCopyOverrun);  // nor does an element's store

// `bytes` rounded up to whole elements' stores, so that every part of the texts' memory starts
// aligned for them.
constexpr std::uint64_t RoundUpToElementStores(std::uint64_t bytes) {
  constexpr std::uint64_t kUnit = sizeof(ElementText);
  return (bytes + kUnit - 1) / kUnit * kUnit;
}

// The bytes from one level to the next for levels of at most `longest` bytes: room for the
// longest and kTextRoom after it, in whole elements' stores.
constexpr std::uint64_t LevelStride(std::uint64_t longest) {
  return RoundUpToElementStores(longest + kTextRoom);
}
static_assert(LevelStride(0) >= kTextRoom && LevelStride(1) % sizeof(ElementText) == 0);

// The bytes of a partition of n into k blocks: every element's text and k + 1 line ends. Counting
// stops once the bytes pass `cap` (the result is then above `cap`, but not exact), so any n is
// quick.
std::int64_t PartitionTextBytes(std::int64_t n, std::int64_t k, std::int64_t cap);

// The most memory that the texts of one search may take. They grow with n times a partition's
// size; past this the search writes element by element.
inline constexpr std::int64_t kMaxPartitionTextsBytes = std::int64_t{256} << 20;

// The bytes that the texts for n into k blocks take, or kMaxPartitionTextsBytes + 1 when they
// would take more. REQUIRES: 1 <= k <= n.
std::int64_t PartitionTextsBytes(std::int64_t n, std::int64_t k);

[[gnu::noinline]] void CopyLonger(char8_t* to, const char8_t* from, std::ptrdiff_t bytes);

// Copies `bytes` from `from` to `to`: one or two moves of kCopyStep bytes, which compile to a few
// vector moves with no loop and no call, and past 2 * kCopyStep bytes a plain copy of the rest.
// Most of the texts copied are shorter than two blocks: a line or two of a partition. The copy and
// InsertText are made inline even where the flags ask for small code: GCC's -Os would call them,
// a call for every part of every partition (doc/measurements.md).
[[gnu::always_inline]] inline void CopyText(char8_t* to, const char8_t* from,
                                            std::ptrdiff_t bytes) {
  assert(bytes >= 0);
  std::memcpy(to, from, kCopyStep);
  if (bytes > kCopyStep) {
    std::memcpy(to + kCopyStep, from + kCopyStep, kCopyStep);
    if (bytes > 2 * kCopyStep) [[unlikely]] {
      CopyLonger(to + 2 * kCopyStep, from + 2 * kCopyStep, bytes - 2 * kCopyStep);
    }
  }
}

// `from` (`length` bytes) with the first `inserted` bytes of `text` put in at the insertion point
// `at`, to `to`.
[[gnu::always_inline]] inline void InsertText(char8_t* to, const char8_t* from,
                                              std::ptrdiff_t length, std::ptrdiff_t at,
                                              const ElementText& text, std::ptrdiff_t inserted) {
  CopyText(to, from, at);
  std::memcpy(to + at, &text, sizeof text);
  CopyText(to + at + inserted, from + at, length - at);
}

// The texts of one search, in one allocation sized before it.
struct PartitionTexts {
  void* memory = nullptr;
  char8_t* levels = nullptr;  // level x at levels + x * stride, x = 0 .. n
  std::ptrdiff_t stride = 0;
  std::int32_t* level_length = nullptr;  // [x]: bytes of level x
  // [x]: the insertion point of x's last join. The search joins x to blocks 1, 2, ... in turn, so
  // the next join's insertion point is found from it without summing the lines before: a join
  // then costs the same for any number of blocks.
  std::int32_t* level_insertion = nullptr;
  std::int32_t* line_length = nullptr;  // [r]: bytes of block r's elements, without the CR LF
  ElementText* element = nullptr;       // [x]: the text of element x, 1 .. n

  char8_t* Level(std::int64_t x) const { return levels + x * stride; }
};
extern PartitionTexts Texts;

// Where a line's CR LF starts in a level's text, for a line that starts at `line_start` and
// holds `line_bytes` of elements (Texts.line_length[row]); and where the line after it starts, one
// line end on. Every walk over a level's lines steps so. The lengths are passed in rather than
// read here, so that a loop can keep Texts.line_length in a register across its copies.
inline std::ptrdiff_t LineEndOf(std::ptrdiff_t line_start, std::int32_t line_bytes) {
  return line_start + line_bytes;
}
inline std::ptrdiff_t LineAfter(std::ptrdiff_t line_end) { return line_end + kLineEndBytes; }

// Takes the texts for n and k, in place of any earlier ones: element texts rendered, level 0 set
// (the closing CR LF alone). False when the memory cannot be had; the texts are then empty.
// REQUIRES: 1 <= k <= n, and the texts within kMaxPartitionTextsBytes.
bool ReservePartitionTexts(std::int64_t n, std::int64_t k);

}  // namespace partitions

#endif  // ENUMERATOR_PARTITION_TEXT_H_
