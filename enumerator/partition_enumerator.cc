#include "enumerator/partition_enumerator.h"

#include <cassert>
#include <cstdlib>

#include "textio/text_channel.h"

std::int32_t* BlockSize = nullptr;
std::int32_t* BlockTable = nullptr;

namespace {

// One allocation holds BlockSize (rows + 1 entries, entry 0 unused), BlockTable (rows * slots)
// and the search path (one entry per element, 1 .. n: the move taken for it, 0 for a new block,
// r for joining block r).
// From calloc: zero pages straight from the system, and no C++ run-time library to load.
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

// Makes the tables fit n and k, all zero. False when the memory cannot be had.
bool ReserveStorage(std::int32_t n, std::int32_t k) {
  StorageShape shape = ShapeFor(n, k);
  if (g_storage && shape.rows == g_rows && shape.slots == g_slots && shape.depth == g_depth) {
    return true;
  }
  std::free(g_storage);
  g_storage = nullptr;
  BlockSize = BlockTable = g_path = nullptr;
  g_rows = g_slots = g_depth = 0;
  if (shape.rows == 0) return true;
  std::uint64_t entries = EntryCount(shape);
  if (entries * sizeof(std::int32_t) > kMaxSearchStorageBytes) return false;
  g_storage = static_cast<std::int32_t*>(std::calloc(entries, sizeof(std::int32_t)));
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

// Element x joins block `row`.
void Join(std::int64_t row, std::int64_t x) {
  std::int32_t size = ++BlockSize[row];
  Slot(row, size) = static_cast<std::int32_t>(x);
  g_path[x] = static_cast<std::int32_t>(row);
}

}  // namespace

std::uint64_t SearchStorageBytes(std::int32_t n, std::int32_t k) {
  return EntryCount(ShapeFor(n, k)) * sizeof(std::int32_t);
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

// The depth-first search, written as a loop over an explicit path so that its depth is bounded by
// memory rather than by the call stack. At each element: open a new block when fewer than k are
// open; then, unless the elements left are too few for the blocks still missing (the prune), join
// blocks 1 .. open in turn. Past the last element the partition is written.
void PlaceElement(std::int32_t x, std::int32_t open, std::int32_t n, std::int32_t k) {
  if (!ReserveStorage(n, k)) {
    RecordOutOfMemory();
    CheckIo();
    return;
  }
  // 64-bit positions: x may step one past n, and n - x and k - open never overflow.
  const std::int64_t first = x;
  std::int64_t element = x;
  std::int64_t opened = open;
  for (;;) {
    // Descend: place `element` by its first move, or go back when it has none.
    if (element > n) {
      WritePartition(k);
    } else if (opened < k) {
      ++opened;
      BlockSize[opened] = 1;
      Slot(opened, 1) = static_cast<std::int32_t>(element);
      g_path[element] = 0;
      ++element;
      continue;
    } else if (n - element >= k - opened && opened >= 1) {
      Join(1, element);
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
        --opened;  // the new block's count stays 1; that row is not written before it is set again
        if (n - element < k - opened) continue;  // too few elements left to join
        next = 1;
      } else {
        --BlockSize[move];
        next = std::int64_t{move} + 1;
      }
      if (next <= opened) {
        Join(next, element);
        ++element;
        break;
      }
    }
  }
}
