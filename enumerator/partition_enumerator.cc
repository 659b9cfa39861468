#include "enumerator/partition_enumerator.h"

#include <cassert>
#include <cstring>

#include "textio/os_file.h"
#include "textio/text_channel.h"

std::int32_t* BlockSize = nullptr;
std::int32_t* BlockTable = nullptr;

namespace {

// One allocation holds BlockSize (rows + 1 entries, entry 0 unused), BlockTable (rows * slots)
// and the search path (one entry per element, 1 .. n: the move taken for it, 0 for a new block,
// r for joining block r).
// Zeroed memory from the platform layer (calloc): zero pages straight from the system, and no
// C++ run-time library to load.
std::int32_t* g_storage = nullptr;
std::int64_t g_rows = 0;
std::int64_t g_slots = 0;
std::int64_t g_depth = 0;
std::int32_t* g_path = nullptr;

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
bool ReserveStorage(std::int32_t n, std::int32_t k) {
  StorageShape shape = ShapeFor(n, k);
  OsRelease(g_storage);
  g_storage = nullptr;
  BlockSize = BlockTable = g_path = nullptr;
  g_rows = g_slots = g_depth = 0;
  if (shape.rows == 0) return true;
  std::uint64_t entries = EntryCount(shape);
  if (entries * sizeof(std::int32_t) > kMaxSearchStorageBytes) return false;
  g_storage = static_cast<std::int32_t*>(OsAllocateZeroed(entries * sizeof(std::int32_t)));
  if (g_storage == nullptr) return false;
  g_rows = shape.rows;
  g_slots = shape.slots;
  g_depth = shape.depth;
  BlockSize = g_storage;
  BlockTable = BlockSize + g_rows + 1;
  g_path = BlockTable + g_rows * g_slots;
  return true;
}

std::int32_t& Slot(std::int64_t row, std::int64_t slot) {
  assert(row >= 1 && row <= g_rows && slot >= 1 && slot <= g_slots);
  return BlockTable[(row - 1) * g_slots + (slot - 1)];
}

// Ready text: the text of the partial partition kept for every level of the search. Level x
// holds the lines of the blocks that elements 1 .. x make up, each element's text ("12 ") and
// every line's CR LF in place, then the closing CR LF. Placing x makes level x from level x - 1
// with x's text put in where its line ends; nothing is undone on the way back, since a level is
// made again before it is read. The partitions that the last element completes are level n - 1
// with n's text put in, written straight into the channel as one statement: no formatting, only
// copies of fixed size. Sized before the search, like the tables; only for shapes whose
// partitions fit in one statement of ready text.
struct ElementText {
  char8_t text[15];     // digits, space, CR, LF, zeros
  std::uint8_t length;  // digits and space
};
static_assert(sizeof(ElementText) == 16);

constexpr std::ptrdiff_t kTextStore = 16;  // an element's text is stored whole
constexpr std::ptrdiff_t kCopyUnit = 16;   // copies of fixed size are whole numbers of these
constexpr int kMaxCopyUnits = 4;           // the largest copy of fixed size
constexpr std::ptrdiff_t kCopyStep = 32;   // copies of any size go in steps of this size
static_assert(kMaxCopyUnits * kCopyUnit <= kReadyTextSlack + 4);  // see CopyText
static_assert(kCopyStep <= kReadyTextSlack);

void* g_ready_storage = nullptr;
std::int64_t g_ready_n = 0;
std::int64_t g_ready_k = 0;
char8_t* g_levels = nullptr;             // level x at g_levels + x * g_level_stride, x = 0 .. n
std::ptrdiff_t g_level_stride = 0;
std::int32_t* g_level_length = nullptr;  // [x]: bytes of level x
std::int32_t* g_level_cut = nullptr;     // [x]: where x's text was put in to make level x
std::int32_t* g_line_length = nullptr;   // [r]: bytes of block r's elements, without the CR LF
ElementText* g_element_text = nullptr;   // [x]: the text of element x, 1 .. n

std::int64_t DecimalDigits(std::int64_t value) {
  std::int64_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The most bytes a partition of n into k blocks takes: every element's text and k + 1 line ends.
// Counted only as far as kMaxReadyText + 1, so any n is quick.
std::int64_t ReadyPartitionBytes(std::int64_t n, std::int64_t k) {
  std::int64_t bytes = 2 * (k + 1);
  for (std::int64_t x = 1; x <= n && bytes <= kMaxReadyText; ++x) bytes += DecimalDigits(x) + 1;
  return bytes;
}

std::size_t RoundUp(std::size_t bytes) {
  return (bytes + kTextStore - 1) / kTextStore * kTextStore;
}

// Takes new ready text for n and k in place of any earlier; false when the memory cannot be had.
// REQUIRES: the shape fits (ReadyTextFits).
bool ReserveReadyText(std::int64_t n, std::int64_t k) {
  OsRelease(g_ready_storage);
  g_ready_storage = nullptr;
  g_ready_n = g_ready_k = 0;
  // A level holds at most a partition's bytes, plus the room for an element's whole store and
  // for the copies that read and write past a text's end.
  std::size_t stride = RoundUp(static_cast<std::size_t>(ReadyPartitionBytes(n, k)) + kTextStore +
                               kReadyTextSlack);
  std::size_t levels = static_cast<std::size_t>(n + 1) * stride;
  std::size_t level_lengths = RoundUp(static_cast<std::size_t>(n + 1) * sizeof(std::int32_t));
  std::size_t level_cuts = level_lengths;
  std::size_t line_lengths = RoundUp(static_cast<std::size_t>(k + 1) * sizeof(std::int32_t));
  std::size_t texts = static_cast<std::size_t>(n + 1) * sizeof(ElementText);
  std::size_t bytes = levels + level_lengths + level_cuts + line_lengths + texts;
  char* storage = static_cast<char*>(OsAllocateZeroed(bytes));
  if (storage == nullptr) return false;
  g_ready_storage = storage;
  g_ready_n = n;
  g_ready_k = k;
  g_levels = reinterpret_cast<char8_t*>(storage);
  g_level_stride = static_cast<std::ptrdiff_t>(stride);
  char* at = storage + levels;
  g_level_length = reinterpret_cast<std::int32_t*>(at);
  g_level_cut = reinterpret_cast<std::int32_t*>(at += level_lengths);
  g_line_length = reinterpret_cast<std::int32_t*>(at += level_cuts);
  g_element_text = reinterpret_cast<ElementText*>(at += line_lengths);
  for (std::int64_t x = 1; x <= n; ++x) {
    ElementText& text = g_element_text[x];
    std::int64_t digits = DecimalDigits(x);
    std::int64_t rest = x;
    for (std::int64_t i = digits - 1; i >= 0; --i, rest /= 10) {
      text.text[i] = static_cast<char8_t>(u8'0' + rest % 10);
    }
    text.text[digits] = u8' ';
    text.text[digits + 1] = u8'\r';
    text.text[digits + 2] = u8'\n';
    text.length = static_cast<std::uint8_t>(digits + 1);
  }
  // Level 0: no block yet, the closing CR LF alone.
  std::memcpy(g_levels, u8"\r\n", 2);
  g_level_length[0] = 2;
  return true;
}

[[gnu::noinline]] void CopyLonger(char8_t* to, const char8_t* from, std::ptrdiff_t bytes) {
  std::memcpy(to, from, static_cast<std::size_t>(bytes));
}

// Copies `bytes` from `from` to `to`. With Units > 0 it copies Units * kCopyUnit bytes whatever
// `bytes` is (at most that many): a few vector moves and no branch, where a loop would become a
// call. With Units = 0 any `bytes`, in steps of kCopyStep, one step at least. Bytes past the end
// are read and written; the callers' texts leave room for them: at most kCopyStep - 1 with
// Units = 0, and with Units > 0 at most Units * kCopyUnit - 4, as a partition's text ends in two
// line ends.
template <int Units>
void CopyText(char8_t* to, const char8_t* from, std::ptrdiff_t bytes) {
  if constexpr (Units > 0) {
    std::memcpy(to, from, Units * kCopyUnit);
    (void)bytes;
  } else {
    std::memcpy(to, from, kCopyStep);
    if (bytes > kCopyStep) {
      std::memcpy(to + kCopyStep, from + kCopyStep, kCopyStep);
      if (bytes > 2 * kCopyStep) [[unlikely]] {
        CopyLonger(to + 2 * kCopyStep, from + 2 * kCopyStep, bytes - 2 * kCopyStep);
      }
    }
  }
}

// `from` (`length` bytes) with the first `inserted` of the kTextStore bytes at `text` put in at
// `cut`, to `to`.
template <int Units>
void InsertText(char8_t* to, const char8_t* from, std::ptrdiff_t length, std::ptrdiff_t cut,
                const void* text, std::ptrdiff_t inserted) {
  CopyText<Units>(to, from, cut);
  std::memcpy(to + cut, text, kTextStore);
  CopyText<Units>(to + cut + inserted, from + cut, length - cut);
}

// The statement of ready text being made: partitions go to the channel's buffer from g_text_out
// on, as long as they fit before g_text_room_end; then the statement is handed over and checked,
// and the next one starts. So a statement holds the partitions of several parents of the last
// element, and the channel's full buffers are written a statement at a time.
char8_t* g_text_out = nullptr;
char8_t* g_text_room_end = nullptr;

void StartStatement() {
  g_text_out = ReadyText(OutputText);
  g_text_room_end = g_text_out + kMaxReadyText;
}

void EndStatement() {
  CommitReadyText(OutputText, g_text_out);
  CheckIo();
}

// Partitions that n's joins complete, rows [row, last) of them, into `out`: `base` (level n - 1,
// `length` bytes) with n's text put in where line `row` ends, one after another. `line_end` is
// where line `row - 1`'s CR LF ends in the base (0 for row 1), and moves on to line `last - 1`'s.
// Returns the end of the text. Units as for CopyText. The numbers the loop reads more than once
// are in locals, which the stores into the channel's buffer cannot change, so the compiler keeps
// them in registers.
template <int Units>
[[gnu::always_inline]] inline char8_t* InsertAtLineEnds(char8_t* out, const char8_t* base,
                                                        std::ptrdiff_t length,
                                                        const ElementText& element,
                                                        std::int64_t row, std::int64_t last,
                                                        std::ptrdiff_t& line_end) {
  const std::int32_t* line_length = g_line_length;
  const std::ptrdiff_t inserted = element.length;
  const std::ptrdiff_t size = length + inserted;
  std::ptrdiff_t cut = line_end;
  char8_t text[kTextStore];
  std::memcpy(text, &element, kTextStore);
  for (; row < last; ++row) {
    cut += line_length[row];
    InsertText<Units>(out, base, length, cut, text, inserted);
    out += size;
    cut += 2;
  }
  line_end = cut;
  return out;
}

// The statement has room for `bytes` more, or is handed over and a new one started.
void MakeRoom(std::ptrdiff_t bytes) {
  if (g_text_room_end - g_text_out < bytes) {
    EndStatement();
    StartStatement();
  }
}

// All the partitions that n's joins complete, lines 1 .. k in turn.
template <int Units>
[[gnu::always_inline]] inline void WriteJoinsOfLast(const char8_t* base, std::ptrdiff_t length,
                                                    const ElementText& text, std::int64_t k) {
  const std::ptrdiff_t size = length + text.length;
  std::ptrdiff_t cut = 0;
  if (k * size <= kMaxReadyText) {  // all in one statement: one look for room
    MakeRoom(k * size);
    g_text_out = InsertAtLineEnds<Units>(g_text_out, base, length, text, 1, k + 1, cut);
    return;
  }
  for (std::int64_t row = 1; row <= k; ++row) {
    MakeRoom(size);
    g_text_out = InsertAtLineEnds<Units>(g_text_out, base, length, text, row, row + 1, cut);
  }
}

// The search's moves for the last two elements, n - 1 and n, in one step: n - 1 opens a new block
// while fewer than k are open, then, unless too few elements are left for the blocks still
// missing, joins each open block in turn; and each time n takes all of its places. Most of the
// search's steps are these, so they are made without going through the loop.
template <typename Blocks>
void PlaceLastTwoInTurn(std::int64_t opened, std::int64_t n, std::int64_t k) {
  const std::int64_t x = n - 1;
  if (opened < k) {
    Blocks::Open(opened + 1, x);
    Blocks::PlaceLast(opened + 1, n, k);
  }
  if (n - x < k - opened) return;
  for (std::int64_t row = 1; row <= opened; ++row) {
    Blocks::Join(row, x);
    Blocks::PlaceLast(opened, n, k);
    Blocks::Leave(row, x);
  }
}

// The two ways of keeping the blocks, for one search loop. Each has Open (a new block `row`
// starts with x), Join (x joins `row`), Leave (the join of x to `row` is undone), Write (the
// partition is complete), PlaceLast (the last element n takes each of its places in turn, and
// each partition is written) and PlaceLastTwo (the same for n - 1 and n). Leaving a new block needs
// nothing: its row is set again before it is written.

// Element by element: the blocks in BlockTable and BlockSize, written through WriteInteger and
// WriteChar with a check after every element.
struct ElementBlocks {
  static void Open(std::int64_t row, std::int64_t x) {
    BlockSize[row] = 1;
    Slot(row, 1) = static_cast<std::int32_t>(x);
  }
  static void Join(std::int64_t row, std::int64_t x) {
    std::int32_t size = ++BlockSize[row];
    Slot(row, size) = static_cast<std::int32_t>(x);
  }
  static void Leave(std::int64_t row, std::int64_t) { --BlockSize[row]; }
  static void Write(std::int64_t k) { WritePartition(static_cast<std::int32_t>(k)); }
  // The search's moves for n: a new block while fewer than k are open, then, when the prune lets
  // the last element join (all k open), each open block in turn.
  static void PlaceLast(std::int64_t opened, std::int64_t n, std::int64_t k) {
    if (opened < k) {
      Open(opened + 1, n);
      Write(k);
      return;
    }
    for (std::int64_t row = 1; row <= opened; ++row) {
      Join(row, n);
      Write(k);
      Leave(row, n);
    }
  }
  static void PlaceLastTwo(std::int64_t opened, std::int64_t n, std::int64_t k) {
    PlaceLastTwoInTurn<ElementBlocks>(opened, n, k);
  }
};

// From ready text: the blocks as the levels' texts, and the lines' lengths to find where a line
// ends. Every partition goes into a statement of ready text, one check after each statement.
struct ReadyPartials {
  static char8_t* Level(std::int64_t x) { return g_levels + x * g_level_stride; }
  // Where line `row`'s CR LF starts in a level's text.
  static std::ptrdiff_t LineEnd(std::int64_t row) {
    std::ptrdiff_t end = g_line_length[row];
    for (std::int64_t r = 1; r < row; ++r) end += g_line_length[r] + 2;
    return end;
  }
  // LineEnd(row) in level x - 1, for a join of x: the search joins x to rows 1, 2, ... in turn,
  // each after the join before has been left, so line `row` ends one CR LF and its own elements
  // after the line where x was put in last.
  static std::ptrdiff_t JoinCut(std::int64_t row, std::int64_t x) {
    std::ptrdiff_t cut =
        row == 1 ? g_line_length[1] : g_level_cut[x] + 2 + std::ptrdiff_t{g_line_length[row]};
    assert(cut == LineEnd(row));
    return cut;
  }
  // The new line goes last, before the closing CR LF: x's text with its own CR LF.
  static void Open(std::int64_t row, std::int64_t x) {
    const ElementText& text = g_element_text[x];
    std::ptrdiff_t length = g_level_length[x - 1];
    InsertText<0>(Level(x), Level(x - 1), length, length - 2, &text, text.length + 2);
    g_level_length[x] = static_cast<std::int32_t>(length + text.length + 2);
    g_line_length[row] = text.length;
  }
  static void Join(std::int64_t row, std::int64_t x) {
    const ElementText& text = g_element_text[x];
    std::ptrdiff_t length = g_level_length[x - 1];
    std::ptrdiff_t cut = JoinCut(row, x);
    InsertText<0>(Level(x), Level(x - 1), length, cut, &text, text.length);
    g_level_length[x] = static_cast<std::int32_t>(length + text.length);
    g_level_cut[x] = static_cast<std::int32_t>(cut);
    g_line_length[row] += text.length;
  }
  static void Leave(std::int64_t row, std::int64_t x) {
    g_line_length[row] -= g_element_text[x].length;
  }
  // The partition of all n elements, level n.
  static void Write(std::int64_t) {
    const std::int64_t n = g_ready_n;
    const std::ptrdiff_t length = g_level_length[n];
    MakeRoom(length);
    CopyText<0>(g_text_out, Level(n), length);
    g_text_out += length;
  }
  static void PlaceLast(std::int64_t opened, std::int64_t n, std::int64_t k) {
    if (opened < k) {  // n opens block k; too few elements are left for it to join one
      Open(opened + 1, n);
      Write(k);
      return;
    }
    const std::ptrdiff_t length = g_level_length[n - 1];
    ByCopySize(length, [&]<int Units>() {
      WriteJoinsOfLast<Units>(Level(n - 1), length, g_element_text[n], k);
    });
  }
  // As PlaceLastTwoInTurn, with the joins of n - 1 made straight from level n - 2 by copies of
  // one size, and the lines' ends summed on the way.
  static void PlaceLastTwo(std::int64_t opened, std::int64_t n, std::int64_t k) {
    const std::int64_t x = n - 1;
    if (opened < k) {
      Open(opened + 1, x);
      PlaceLast(opened + 1, n, k);
    }
    if (n - x < k - opened) return;
    const std::ptrdiff_t base_length = g_level_length[x - 1];
    const ElementText& text = g_element_text[x];
    const std::ptrdiff_t length = base_length + text.length;  // of level x, whatever the join
    g_level_length[x] = static_cast<std::int32_t>(length);
    ByCopySize(length, [&]<int Units>() {
      const char8_t* base = Level(x - 1);
      char8_t* level = Level(x);
      std::ptrdiff_t cut = 0;  // where line `row`'s CR LF starts in the base
      for (std::int64_t row = 1; row <= opened; ++row) {
        cut += g_line_length[row];
        InsertText<Units>(level, base, base_length, cut, &text, text.length);
        g_line_length[row] += text.length;
        if (opened < k) {  // k - 1 blocks: n opens the last one
          Open(k, n);
          Write(k);
        } else {
          WriteJoinsOfLast<Units>(level, length, g_element_text[n], k);
        }
        g_line_length[row] -= text.length;
        cut += 2;
      }
    });
  }
  // Calls `copy.template operator()<Units>()` with the Units for CopyText that texts of at most
  // `length` bytes, ending in two line ends, allow: one copy of fixed size for the commonest
  // shapes, whatever the line (a text's parts before and after a line's end are at most
  // length - 2 bytes).
  template <typename Copy>
  static void ByCopySize(std::ptrdiff_t length, Copy copy) {
    static_assert(kMaxCopyUnits == 4);
    if (length <= 1 * kCopyUnit + 2) {
      copy.template operator()<1>();
    } else if (length <= 2 * kCopyUnit + 2) {
      copy.template operator()<2>();
    } else if (length <= 3 * kCopyUnit + 2) {
      copy.template operator()<3>();
    } else if (length <= 4 * kCopyUnit + 2) {
      copy.template operator()<4>();
    } else {
      copy.template operator()<0>();
    }
  }
};

// The depth-first search, written as a loop over an explicit path so that its depth is bounded by
// memory rather than by the call stack. At each element: open a new block when fewer than k are
// open; then, unless the elements left are too few for the blocks still missing (the prune), join
// blocks 1 .. open in turn. Past the last element the partition is written.
template <typename Blocks>
void Search(std::int64_t x, std::int64_t open, std::int64_t n, std::int64_t k) {
  // 64-bit positions: x may step one past n, and n - x and k - open never overflow.
  const std::int64_t first = x;
  std::int64_t element = x;
  std::int64_t opened = open;
  for (;;) {
    // Descend: place `element` by its first move, or go back when it has none. The last element
    // takes all of its places at once.
    if (element > n) {
      Blocks::Write(k);
    } else if (element == n) {
      Blocks::PlaceLast(opened, n, k);
    } else if (element == n - 1) {
      Blocks::PlaceLastTwo(opened, n, k);
    } else if (opened < k) {
      ++opened;
      Blocks::Open(opened, element);
      g_path[element] = 0;
      ++element;
      continue;
    } else if (n - element >= k - opened && opened >= 1) {
      Blocks::Join(1, element);
      g_path[element] = 1;
      ++element;
      continue;
    }
    // Go back: undo the move of the element before and take its next one, if any.
    for (;;) {
      --element;
      if (element < first) return;
      std::int32_t move = g_path[element];
      std::int64_t next;
      if (move == 0) {
        --opened;  // the new block's row is not written before it is set again
        if (n - element < k - opened) continue;  // too few elements left to join
        next = 1;
      } else {
        Blocks::Leave(move, element);
        next = std::int64_t{move} + 1;
      }
      if (next <= opened) {
        Blocks::Join(next, element);
        g_path[element] = static_cast<std::int32_t>(next);
        ++element;
        break;
      }
    }
  }
}

}  // namespace

std::uint64_t SearchStorageBytes(std::int32_t n, std::int32_t k) {
  return EntryCount(ShapeFor(n, k)) * sizeof(std::int32_t);
}

bool ReadyTextFits(std::int32_t n, std::int32_t k) {
  return 1 <= k && k <= n && ReadyPartitionBytes(n, k) <= kMaxReadyText;
}

void WritePartition(std::int32_t k) {
  for (std::int64_t row = 1; row <= k; ++row) {
    if (row <= g_rows) {
      assert(BlockSize[row] <= g_slots);
      const std::int32_t* element = &Slot(row, 1);
      const std::int32_t* end = element + BlockSize[row];
      for (; element < end; ++element) {
        WriteInteger(OutputText, *element);
        WriteChar(OutputText, ' ');
        CheckIo();
      }
    }
    EndLine(OutputText);
    CheckIo();
  }
  EndLine(OutputText);
  CheckIo();
}

void PlaceElementWriting(ListingWrites writes, std::int32_t x, std::int32_t open, std::int32_t n,
                         std::int32_t k) {
  if (!ReserveStorage(n, k)) {
    RecordOutOfMemory();
    CheckIo();
    return;
  }
  // Ready text starts from the first element, and falls back to element writes when the shape
  // does not fit or its memory cannot be had: the bytes are the same either way.
  if (writes == ListingWrites::kFromReadyText && x == 1 && open == 0 && ReadyTextFits(n, k) &&
      ReserveReadyText(n, k)) {
    StartStatement();
    Search<ReadyPartials>(x, open, n, k);
    EndStatement();
  } else {
    Search<ElementBlocks>(x, open, n, k);
  }
}

void PlaceElement(std::int32_t x, std::int32_t open, std::int32_t n, std::int32_t k) {
  // A character device gets every statement at once: there, the writes of element by element are
  // the ones it is owed. Everywhere else the output is collected into full writes, and ready text
  // gives the same writes with far less work.
  PlaceElementWriting(
      HoldsOutputBack(OutputText) ? ListingWrites::kFromReadyText : ListingWrites::kByElement, x,
      open, n, k);
}
