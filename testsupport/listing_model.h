// A model of the listing, written from its format and its order alone, for checking the program's
// output against something that shares none of its code: every partition of {1, ..., n} into
// exactly k blocks, one line a block (each element's digits and a space, then CR LF), blocks by
// their smallest element and elements ascending in a block, an empty line after each partition;
// in the order of the search that places 1, 2, ..., n, each element first opening a new block and
// then joining each open block in turn. A branch is followed only while the elements left can
// still open the blocks missing, which leaves out no partition of exactly k blocks.

#ifndef TESTSUPPORT_LISTING_MODEL_H_
#define TESTSUPPORT_LISTING_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace partitions {

// The first `limit` bytes of the listing of n into k blocks (the whole of it when shorter). The
// search is a loop over a table of the move made for each element, not recursion, so that any n
// is safe on any stack (Windows programs have 2 MiB). REQUIRES: 1 <= k <= n.
class ListingModel {
 public:
  ListingModel(std::int32_t n, std::int32_t k, std::size_t limit) : n_(n), k_(k), limit_(limit) {}

  std::string Text() {
    text_.clear();
    const auto elements = static_cast<std::size_t>(n_) + 2;
    // block[x]: the block element x is in (0 for the first), -1 before its first move; open[x]:
    // the blocks open before x is placed.
    block_.assign(elements, -1);
    std::vector<std::int32_t> open(elements, 0);
    std::int32_t x = 1;
    while (x >= 1) {
      const auto at = static_cast<std::size_t>(x);
      if (x > n_) {
        Write();
        if (text_.size() >= limit_) break;
        --x;
        continue;
      }
      const std::int32_t next = NextMove(x, open[at], block_[at]);
      if (next < 0) {  // no move left: back to the element before
        block_[at] = -1;
        --x;
        continue;
      }
      block_[at] = next;
      open[at + 1] = next == open[at] ? open[at] + 1 : open[at];
      block_[at + 1] = -1;
      ++x;
    }
    if (text_.size() > limit_) text_.resize(limit_);
    return text_;
  }

 private:
  // The move of element x after `last` (-1 for its first), with `open` blocks open before it, or
  // -1 when none is left: first a new block (number `open`) while fewer than k are open, then
  // joining blocks 0, 1, ... in turn, while the elements after x can still open the blocks
  // missing.
  std::int32_t NextMove(std::int32_t x, std::int32_t open, std::int32_t last) const {
    std::int32_t join = last + 1;
    if (last == -1) {
      if (open < k_) return open;
      join = 0;
    } else if (last == open) {
      join = 0;
    }
    if (n_ - x < k_ - open || join >= open) return -1;
    return join;
  }

  // The partition that block_ holds: its k lines, then the empty line.
  void Write() {
    lines_.assign(static_cast<std::size_t>(k_), std::string());
    for (std::int32_t x = 1; x <= n_; ++x) {
      std::string& line = lines_[static_cast<std::size_t>(block_[static_cast<std::size_t>(x)])];
      line += std::to_string(x);
      line += ' ';
    }
    for (const std::string& line : lines_) {
      text_ += line;
      text_ += "\r\n";
    }
    text_ += "\r\n";
  }

  const std::int32_t n_, k_;
  const std::size_t limit_;
  std::vector<std::int32_t> block_;
  std::vector<std::string> lines_;
  std::string text_;
};

}  // namespace partitions

#endif  // TESTSUPPORT_LISTING_MODEL_H_
