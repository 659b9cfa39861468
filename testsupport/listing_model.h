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

// The first `limit` bytes of the listing of n into k blocks (the whole of it when shorter).
// REQUIRES: 1 <= k <= n.
class ListingModel {
 public:
  ListingModel(std::int32_t n, std::int32_t k, std::size_t limit) : n_(n), k_(k), limit_(limit) {}

  std::string Text() {
    text_.clear();
    blocks_.clear();
    Place(1);
    if (text_.size() > limit_) text_.resize(limit_);
    return text_;
  }

 private:
  // Places element x and every element after it; false once the text holds `limit` bytes.
  bool Place(std::int32_t x) {
    if (x > n_) {
      Write();
      return text_.size() < limit_;
    }
    const auto open = static_cast<std::int32_t>(blocks_.size());
    if (open < k_) {
      blocks_.push_back({x});
      const bool more = Place(x + 1);
      blocks_.pop_back();
      if (!more) return false;
    }
    if (n_ - x < k_ - open) return true;  // every element left must open a block
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      blocks_[block].push_back(x);
      const bool more = Place(x + 1);
      blocks_[block].pop_back();
      if (!more) return false;
    }
    return true;
  }

  void Write() {
    for (const std::vector<std::int32_t>& block : blocks_) {
      for (std::int32_t element : block) {
        text_ += std::to_string(element);
        text_ += ' ';
      }
      text_ += "\r\n";
    }
    text_ += "\r\n";
  }

  const std::int32_t n_, k_;
  const std::size_t limit_;
  std::vector<std::vector<std::int32_t>> blocks_;
  std::string text_;
};

}  // namespace partitions

#endif  // TESTSUPPORT_LISTING_MODEL_H_
