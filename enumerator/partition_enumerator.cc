#include "enumerator/partition_enumerator.h"

#include <cassert>

#include "enumerator/partition_text.h"
#include "platform/os_file.h"
#include "textio/text_channel.h"

namespace partitions {
namespace {

std::int32_t* BlockSize = nullptr;  // the search's own tables, as SearchTables lays out
std::int32_t* BlockTable = nullptr;

// The search's storage, one allocation of zeroed memory from the platform layer: BlockSize
// (rows + 1 entries, entry 0 unused), BlockTable (rows * slots) and the search path (one entry
// per element, 1 .. n: the move taken for it, 0 for a new block, r for joining block r).
struct SearchTables {
  std::int32_t* memory = nullptr;
  std::int64_t rows = 0;
  std::int64_t slots = 0;
  std::int32_t* path = nullptr;
};
SearchTables Tables;

struct StorageShape {
  std::int64_t rows;
  std::int64_t slots;
  std::int64_t depth;
};

// Rows that can ever be opened, slots that a block can ever need, and the path's length.
StorageShape ShapeFor(std::int32_t n, std::int32_t k) {
  if (n < 1 || k < 1) return StorageShape{0, 0, 0};  // no block is ever opened
  std::int64_t rows = k < n ? k : n;
  std::int64_t slots = k <= n ? std::int64_t{n} - k + 1 : 1;
  return StorageShape{rows, slots, n};
}

// The number of 32-bit entries that `shape` takes. rows and slots are each below 2^31, so the
// product and the sum fit in 64 bits.
std::uint64_t EntryCount(const StorageShape& shape) {
  if (shape.rows == 0) return 0;
  std::uint64_t rows = static_cast<std::uint64_t>(shape.rows);
  return rows * static_cast<std::uint64_t>(shape.slots) + rows + 1 +
         static_cast<std::uint64_t>(shape.depth) + 1;
}

// Takes new tables for n and k, all zero, in place of any earlier ones. False when the memory
// cannot be had.
bool ReserveTables(std::int32_t n, std::int32_t k) {
  OsRelease(Tables.memory);
  Tables = SearchTables{};
  BlockSize = BlockTable = nullptr;
  StorageShape shape = ShapeFor(n, k);
  if (shape.rows == 0) return true;
  std::uint64_t bytes = EntryCount(shape) * sizeof(std::int32_t);
  if (bytes > kMaxSearchStorageBytes) return false;
  auto* memory = static_cast<std::int32_t*>(OsAllocateZeroed(static_cast<std::size_t>(bytes)));
  if (memory == nullptr) return false;
  Tables = SearchTables{memory, shape.rows, shape.slots, nullptr};
  BlockSize = memory;
  BlockTable = BlockSize + shape.rows + 1;
  Tables.path = BlockTable + shape.rows * shape.slots;
  return true;
}

std::int32_t& Slot(std::int64_t row, std::int64_t slot) {
  assert(row >= 1 && row <= Tables.rows && slot >= 1 && slot <= Tables.slots);
  return BlockTable[(row - 1) * Tables.slots + (slot - 1)];
}

// The search's move rule, for element x with `opened` blocks open: x opens a new block while
// fewer than k are open, and joins an open block only when the elements after it are enough for
// the blocks still missing. The new block is tried first, then blocks 1 .. opened in turn.
bool OpensBlock(std::int64_t opened, std::int64_t k) { return opened < k; }
bool MayJoin(std::int64_t x, std::int64_t opened, std::int64_t n, std::int64_t k) {
  return n - x >= k - opened;
}

// The depth-first search, written as a loop over an explicit path so that its depth is bounded by
// memory rather than by the call stack. Past the last element the partition is written. `Writes`
// keeps the blocks and writes the partitions (ByElement or FromLevelTexts below): Open (block
// `row` starts with x), Join (x joins `row`), Leave (that join is undone; leaving a new block
// needs nothing, as its row is set again before it is written) and Write; and, when
// kPlacesLastTwo, PlaceLastTwo, which makes every move of the last two elements at once.
template <typename Writes>
void Search(std::int64_t n, std::int64_t k) {
  // 64-bit positions: the element may step one past n, and n - element and k - opened never
  // overflow.
  std::int64_t element = 1;
  std::int64_t opened = 0;
  std::int32_t* const path = Tables.path;
  for (;;) {
    // Descend: place `element` by its first move, or go back when it has none.
    if (element > n) {
      Writes::Write(n, k);
    } else if (Writes::kPlacesLastTwo && element == n - 1) {
      Writes::PlaceLastTwo(opened, n, k);
    } else if (OpensBlock(opened, k)) {
      ++opened;
      Writes::Open(opened, element);
      path[element] = 0;
      ++element;
      continue;
    } else if (opened >= 1 && MayJoin(element, opened, n, k)) {
      Writes::Join(1, element);
      path[element] = 1;
      ++element;
      continue;
    }
    // Go back: undo the move of the element before and take its next one, if any.
    for (;;) {
      --element;
      if (element < 1) return;
      std::int32_t move = path[element];
      std::int64_t next;
      if (move == 0) {
        --opened;
        if (!MayJoin(element, opened, n, k)) continue;
        next = 1;
      } else {
        Writes::Leave(move, element);
        next = std::int64_t{move} + 1;
      }
      if (next <= opened) {
        Writes::Join(next, element);
        path[element] = static_cast<std::int32_t>(next);
        ++element;
        break;
      }
    }
  }
}

// Writes rows 1 .. k of the tables as one group: a line per row, then the empty line. Rows past
// the tables (k > n) have no elements: their lines are empty.
void WritePartition(std::int32_t k) {
  for (std::int64_t row = 1; row <= k; ++row) {
    if (row <= Tables.rows) {
      assert(BlockSize[row] <= Tables.slots);
      const std::int32_t* element = &Slot(row, 1);
      const std::int32_t* end = element + BlockSize[row];
      for (; element < end; ++element) {
        WriteInteger(OutputText, *element);
        WriteChar(OutputText, ' ');
        CheckIo(CheckSite::kWriteElement);
      }
    }
    EndLine(OutputText);
    CheckIo(CheckSite::kWriteLineEnd);
  }
  EndLine(OutputText);
  CheckIo(CheckSite::kWriteGroupEnd);
}

// Element by element: the blocks in BlockTable and BlockSize, written through WriteInteger and
// WriteChar with a check after every element, as a character device must get them.
struct ByElement {
  static constexpr bool kPlacesLastTwo = false;
  static void Open(std::int64_t row, std::int64_t x) {
    BlockSize[row] = 1;
    Slot(row, 1) = static_cast<std::int32_t>(x);
  }
  static void Join(std::int64_t row, std::int64_t x) {
    std::int32_t size = ++BlockSize[row];
    Slot(row, size) = static_cast<std::int32_t>(x);
  }
  static void Leave(std::int64_t row, std::int64_t) { --BlockSize[row]; }
  static void Write(std::int64_t, std::int64_t k) { WritePartition(static_cast<std::int32_t>(k)); }
  static void PlaceLastTwo(std::int64_t, std::int64_t, std::int64_t) {}
};

// The batch being made from level texts: partitions go straight into the channel's buffer from
// `out` on, as long as they fit before `end`, up to kMaxDirectWrite bytes; then the batch is
// handed to the channel as one direct write and checked, and the next one starts. So a batch
// holds the partitions that several levels n - 1 complete, and the channel's full buffers
// are written a batch at a time.
struct ListingBatch {
  char8_t* out = nullptr;
  char8_t* end = nullptr;
};
ListingBatch Batch;

void StartBatch() {
  Batch.out = BeginDirectWrite(OutputText);
  Batch.end = Batch.out + kMaxDirectWrite;
}

void EndBatch() {
  EndDirectWrite(OutputText, Batch.out);
  CheckIo(CheckSite::kWriteBatch);
}

// Hands the batch over and starts the next one.
[[gnu::noinline]] void NextBatch() {
  EndBatch();
  StartBatch();
}

// The batch has room for `bytes` more (at most kMaxDirectWrite), or is handed over and a new one
// started. The search asks before each run of partitions it writes.
inline void MakeRoom(std::ptrdiff_t bytes) {
  assert(bytes <= kMaxDirectWrite);
  if (Batch.end - Batch.out < bytes) [[unlikely]]
    NextBatch();
}

// Copies `bytes` of text into batches, a new one each time one is full (a partition may span).
[[gnu::noinline]] void PutTextAcross(const char8_t* from, std::ptrdiff_t bytes) {
  for (;;) {
    const std::ptrdiff_t room = Batch.end - Batch.out;
    if (bytes <= room) {
      CopyText(Batch.out, from, bytes);
      Batch.out += bytes;
      return;
    }
    CopyText(Batch.out, from, room);
    from += room;
    bytes -= room;
    Batch.out += room;
    NextBatch();
  }
}

// Copies `bytes` of text into the batch: straight in when they fit, which is nearly always, else
// through PutTextAcross.
inline void PutText(const char8_t* from, std::ptrdiff_t bytes) {
  if (bytes <= Batch.end - Batch.out) [[likely]] {
    CopyText(Batch.out, from, bytes);
    Batch.out += bytes;
    return;
  }
  PutTextAcross(from, bytes);
}

// Partitions that n's joins complete, rows [row, last) of them, into `out`: `base` (level n - 1,
// `length` bytes) with n's text put in where line `row` ends, one after another. `line_start` is
// where line `row` starts in the base (0 for row 1), and moves on to where line `last` starts.
// Returns the end of the text. The numbers the loop reads more than once are in locals, which
// the stores into the channel's buffer cannot change, so the compiler keeps them in registers.
inline char8_t* InsertAtLineEnds(char8_t* out, const char8_t* base, std::ptrdiff_t length,
                                 const ElementText& element, std::int64_t row, std::int64_t last,
                                 std::ptrdiff_t& line_start) {
  const std::int32_t* line_length = Texts.line_length;
  const std::ptrdiff_t inserted = element.length;
  const std::ptrdiff_t size = length + inserted;
  const ElementText text = element;
  std::ptrdiff_t line = line_start;
  for (; row < last; ++row) {
    const std::ptrdiff_t at = LineEndOf(line, line_length[row]);
    InsertText(out, base, length, at, text, inserted);
    out += size;
    line = LineAfter(at);
  }
  line_start = line;
  return out;
}

// All the partitions that n's joins complete, lines 1 .. k in turn, into the batch.
inline void WriteJoinsOfLast(const char8_t* base, std::ptrdiff_t length, const ElementText& text,
                             std::int64_t k) {
  const std::ptrdiff_t size = length + text.length;
  std::ptrdiff_t line = 0;                    // where the next line starts in the base
  if (size > kMaxDirectWrite) [[unlikely]] {  // each partition spans batches: its parts in turn
    for (std::int64_t row = 1; row <= k; ++row) {
      const std::ptrdiff_t at = LineEndOf(line, Texts.line_length[row]);
      PutText(base, at);
      PutText(text.text, text.length);
      PutText(base + at, length - at);
      line = LineAfter(at);
    }
    return;
  }
  if (k * size <= kMaxDirectWrite) {  // all in one batch: one look for room
    MakeRoom(static_cast<std::ptrdiff_t>(k * size));
    Batch.out = InsertAtLineEnds(Batch.out, base, length, text, 1, k + 1, line);
    return;
  }
  for (std::int64_t row = 1; row <= k; ++row) {
    MakeRoom(size);
    Batch.out = InsertAtLineEnds(Batch.out, base, length, text, row, row + 1, line);
  }
}

// From level texts: the blocks are kept as the partial partition's text for every level (see
// partition_text.h), and the lines' lengths to find where a line ends. Every partition goes into
// a batch, one check after each batch. The last two elements are placed in one step, from level
// n - 2.
struct FromLevelTexts {
  static constexpr bool kPlacesLastTwo = true;
  // The new line goes last, before the closing CR LF: x's text with its own CR LF.
  static void Open(std::int64_t row, std::int64_t x) {
    const ElementText& text = Texts.element[x];
    const std::ptrdiff_t length = Texts.level_length[x - 1];
    const std::ptrdiff_t line = text.length + kLineEndBytes;  // x's text and its own CR LF
    InsertText(Texts.Level(x), Texts.Level(x - 1), length, length - kLineEndBytes, text, line);
    Texts.level_length[x] = static_cast<std::int32_t>(length + line);
    Texts.line_length[row] = text.length;
  }
  static void Join(std::int64_t row, std::int64_t x) {
    const ElementText& text = Texts.element[x];
    const std::ptrdiff_t length = Texts.level_length[x - 1];
    const std::ptrdiff_t at = InsertionPointOfJoin(row, x);
    InsertText(Texts.Level(x), Texts.Level(x - 1), length, at, text, text.length);
    Texts.level_length[x] = static_cast<std::int32_t>(length + text.length);
    Texts.level_insertion[x] = static_cast<std::int32_t>(at);
    Texts.line_length[row] += text.length;
  }
  static void Leave(std::int64_t row, std::int64_t x) {
    Texts.line_length[row] -= Texts.element[x].length;
  }
  // The partition of all n elements, level n.
  static void Write(std::int64_t n, std::int64_t) {
    PutText(Texts.Level(n), Texts.level_length[n]);
  }
  // Every move of n - 1, each followed by every move of n, as the search loop would make them.
  static void PlaceLastTwo(std::int64_t opened, std::int64_t n, std::int64_t k) {
    const std::int64_t x = n - 1;
    if (OpensBlock(opened, k)) {
      Open(opened + 1, x);
      PlaceLast(opened + 1, n, k);
    }
    if (!MayJoin(x, opened, n, k)) return;
    // The joins of x are made straight from level x - 1, with the lines' ends summed on the way.
    const std::ptrdiff_t base_length = Texts.level_length[x - 1];
    const ElementText& text = Texts.element[x];
    const std::ptrdiff_t length = base_length + text.length;  // of level x, whatever the join
    Texts.level_length[x] = static_cast<std::int32_t>(length);
    const char8_t* base = Texts.Level(x - 1);
    char8_t* level = Texts.Level(x);
    std::ptrdiff_t line = 0;  // where line `row` starts in the base
    for (std::int64_t row = 1; row <= opened; ++row) {
      const std::ptrdiff_t at = LineEndOf(line, Texts.line_length[row]);
      InsertText(level, base, base_length, at, text, text.length);
      Texts.line_length[row] += text.length;
      PlaceLast(opened, n, k);
      Texts.line_length[row] -= text.length;
      line = LineAfter(at);
    }
  }

 private:
  // Where line `row`'s elements end in level x - 1, for a join of x: the search joins x to rows
  // 1, 2, ... in turn, each after the join before has been left, so line `row` ends one CR LF
  // and its own elements after the place where x was put in last.
  static std::ptrdiff_t InsertionPointOfJoin(std::int64_t row, std::int64_t x) {
    const std::ptrdiff_t line = row == 1 ? 0 : LineAfter(Texts.level_insertion[x]);
    const std::ptrdiff_t at = LineEndOf(line, Texts.line_length[row]);
    assert(at == LineEnd(row));
    return at;
  }
  // Where line `row`'s CR LF starts in a level's text, walked from the first line.
  [[maybe_unused]] static std::ptrdiff_t LineEnd(std::int64_t row) {
    std::ptrdiff_t line = 0;
    for (std::int64_t r = 1; r < row; ++r) line = LineAfter(LineEndOf(line, Texts.line_length[r]));
    return LineEndOf(line, Texts.line_length[row]);
  }
  // Every move of n from level n - 1: the partitions are written.
  static void PlaceLast(std::int64_t opened, std::int64_t n, std::int64_t k) {
    if (OpensBlock(opened, k)) {
      // The rule leaves n no join here, so it opens the last block.
      assert(opened == k - 1 && !MayJoin(n, opened, n, k));
      Open(k, n);
      Write(n, k);
      return;
    }
    assert(MayJoin(n, opened, n, k));
    WriteJoinsOfLast(Texts.Level(n - 1), Texts.level_length[n - 1], Texts.element[n], k);
  }
};

// The search from level texts, its partitions in batches.
void SearchFromLevelTexts(std::int64_t n, std::int64_t k) {
  StartBatch();
  Search<FromLevelTexts>(n, k);
  EndBatch();
}

}  // namespace

std::uint64_t SearchStorageBytes(std::int32_t n, std::int32_t k) {
  return EntryCount(ShapeFor(n, k)) * sizeof(std::int32_t);
}

bool LevelTextsFit(std::int32_t n, std::int32_t k) {
  // With one block, or one element a block, there is one partition: the levels would build its
  // text n times over, taking n times its memory and copies to write it once.
  return 1 < k && k < n && PartitionTextsBytes(n, k) <= kMaxPartitionTextsBytes;
}

void PlaceElementWriting(ListingWrites writes, [[maybe_unused]] std::int32_t x,
                         [[maybe_unused]] std::int32_t open, std::int32_t n, std::int32_t k,
                         ListingWrites* taken) {
  assert(x == 1 && open == 0);
  if (!ReserveTables(n, k)) {
    RecordOutOfMemory();
    CheckIo(CheckSite::kReserveTables);
    return;
  }
  // Level texts give way to element writes when the shape does not fit or their memory cannot
  // be had: the bytes are the same either way.
  if (writes != ListingWrites::kByElement && LevelTextsFit(n, k) && ReservePartitionTexts(n, k)) {
    if (taken != nullptr) *taken = writes;
    SearchFromLevelTexts(n, k);
  } else {
    if (taken != nullptr) *taken = ListingWrites::kByElement;
    Search<ByElement>(n, k);
  }
}

void PlaceElement(std::int32_t x, std::int32_t open, std::int32_t n, std::int32_t k) {
  // A character device gets what each write statement writes at once: there, the writes of element
  // by element are the ones it is owed. Everywhere else the output is collected into full writes,
  // and level texts give the same writes with far less work.
  PlaceElementWriting(
      HoldsOutputBack(OutputText) ? ListingWrites::kFromLevelTexts : ListingWrites::kByElement, x,
      open, n, k);
}

}  // namespace partitions
