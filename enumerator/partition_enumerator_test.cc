#include "enumerator/partition_enumerator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/stirling.h"
#include "textio/test_channels.h"

namespace {

using Block = std::vector<std::int32_t>;
using Partition = std::vector<Block>;

std::string CrLf(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

// Runs the search for n and k into an in-memory "out" and returns what the file holds.
std::string Listing(std::int32_t n, std::int32_t k) {
  ResetChannels();
  OpenTestOutput();
  PlaceElement(1, 0, n, k);
  Close(OutputText);
  EXPECT_EQ(PendingIoError, 0);
  return FakeOsFileContent("out");
}

// Splits a listing into groups of k block lines each closed by an empty line, checking the
// layout of every line on the way (digits, one space after each number, CR LF).
std::vector<Partition> ParseListing(const std::string& text, std::int32_t k) {
  std::vector<Partition> groups;
  Partition group;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF at byte " << at;
      break;
    }
    std::string line = text.substr(at, end - at);
    at = end + 2;
    if (static_cast<std::int32_t>(group.size()) == k) {
      EXPECT_EQ(line, "") << "group " << groups.size() + 1 << " is not closed by an empty line";
      groups.push_back(group);
      group.clear();
      continue;
    }
    Block block;
    std::size_t p = 0;
    while (p < line.size()) {
      std::size_t space = line.find(' ', p);
      if (space == std::string::npos || space == p ||
          line.find_first_not_of("0123456789", p) != space) {
        ADD_FAILURE() << "malformed block line '" << line << "'";
        break;
      }
      block.push_back(std::stoi(line.substr(p, space - p)));
      p = space + 1;
    }
    group.push_back(block);
  }
  EXPECT_TRUE(group.empty()) << "listing ends inside a group";
  return groups;
}

// The block number of each element, 1 .. n.
std::vector<int> BlockNumbers(const Partition& partition, int n) {
  std::vector<int> number(n + 1, 0);
  for (std::size_t b = 0; b < partition.size(); ++b) {
    for (std::int32_t e : partition[b]) number[e] = static_cast<int>(b + 1);
  }
  return number;
}

// True when `a` comes before `b` in the search: at the first element where they differ, the
// block not yet in use ranks before blocks 1, 2, ... in turn.
bool SearchesBefore(const std::vector<int>& a, const std::vector<int>& b) {
  int open = 0;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      auto rank = [open](int block) { return block == open + 1 ? 0 : block; };
      return rank(a[i]) < rank(b[i]);
    }
    if (a[i] > open) open = a[i];
  }
  return false;
}

TEST(PartitionEnumerator, ThreeIntoTwoIsTheExact36Bytes) {
  EXPECT_EQ(Listing(3, 2), "1 3 \r\n2 \r\n\r\n1 \r\n2 3 \r\n\r\n1 2 \r\n3 \r\n\r\n");
}

TEST(PartitionEnumerator, FourIntoTwoComesInSearchOrder) {
  std::vector<Partition> expected = {
      {{1, 3, 4}, {2}}, {{1, 3}, {2, 4}}, {{1, 4}, {2, 3}}, {{1}, {2, 3, 4}},
      {{1, 2, 4}, {3}}, {{1, 2}, {3, 4}}, {{1, 2, 3}, {4}},
  };
  EXPECT_EQ(ParseListing(Listing(4, 2), 2), expected);
}

TEST(PartitionEnumerator, EdgeInputsGiveTheirExactListing) {
  const struct {
    std::int32_t n, k;
    std::string text;
  } kCases[] = {
      {0, 0, "\r\n"},                          // closing empty line alone
      {-3, -1, "\r\n"},
      {INT_MIN, INT_MIN, "\r\n"},
      {5, 0, ""},                              // K <= 0, N >= 1: nothing at all
      {5, -7, ""},
      {INT_MAX, 0, ""},
      {0, 3, CrLf(4)},              // N <= 0: K empty lines and the closing one
      {INT_MIN, 1, "\r\n\r\n"},
      {1, 1, "1 \r\n\r\n"},
      {4, 1, "1 2 3 4 \r\n\r\n"},
      {3, 3, "1 \r\n2 \r\n3 \r\n\r\n"},
      {2, 3, "1 \r\n2 \r\n\r\n\r\n"},          // N < K: one group, K - N empty block lines
      {1, 10, "1 \r\n" + CrLf(10)},
      {-1, 10, CrLf(11)},
  };
  for (const auto& c : kCases) EXPECT_EQ(Listing(c.n, c.k), c.text) << c.n << " " << c.k;
}

// Every group is a partition of 1 .. n into k blocks in canonical form, no two are equal, they
// come strictly in search order, and there are S(n, k) of them.
TEST(PartitionEnumerator, ListsEveryPartitionOnceInCanonicalFormAndSearchOrder) {
  std::vector<std::pair<int, int>> rows;
  for (int n = 1; n <= MaxBlockSize; ++n) {
    for (int k = 1; k <= n && k <= MaxBlocks; ++k) rows.push_back({n, k});
  }
  // Beyond ten blocks or ten elements a block: the tables are sized to fit.
  for (auto row : {std::pair{12, 3}, {13, 12}, {11, 11}, {15, 1}, {14, 13}}) rows.push_back(row);

  for (auto [n, k] : rows) {
    SCOPED_TRACE("n=" + std::to_string(n) + " k=" + std::to_string(k));
    std::vector<Partition> groups = ParseListing(Listing(n, k), k);
    ASSERT_EQ(groups.size(), Stirling2(n, k));
    std::set<Partition> seen;
    std::vector<int> previous;
    for (const Partition& p : groups) {
      std::vector<bool> placed(n + 1, false);
      for (std::size_t b = 0; b < p.size(); ++b) {
        ASSERT_FALSE(p[b].empty());
        if (b > 0) {
          ASSERT_LT(p[b - 1][0], p[b][0]) << "blocks not ordered by smallest element";
        }
        for (std::size_t i = 0; i < p[b].size(); ++i) {
          std::int32_t e = p[b][i];
          ASSERT_TRUE(e >= 1 && e <= n && !placed[e]) << "element " << e;
          placed[e] = true;
          if (i > 0) {
            ASSERT_LT(p[b][i - 1], e);
          }
        }
      }
      for (int e = 1; e <= n; ++e) {
        ASSERT_TRUE(placed[e]) << "element " << e << " missing";
      }
      ASSERT_TRUE(seen.insert(p).second);
      std::vector<int> numbers = BlockNumbers(p, n);
      if (!previous.empty()) {
        ASSERT_TRUE(SearchesBefore(previous, numbers));
      }
      previous = numbers;
    }
  }
}

TEST(PartitionEnumerator, AMillionElementsInOneBlockNeedNoDeepStack) {
  const std::int32_t n = 1000000;
  std::string text = Listing(n, 1);
  std::size_t expected = 4;  // CR LF after the block line and the empty line
  for (std::int32_t e = 1; e <= n; ++e) expected += std::to_string(e).size() + 1;
  ASSERT_EQ(text.size(), expected);
  EXPECT_EQ(text.substr(0, 6), "1 2 3 ");
  EXPECT_EQ(text.substr(text.size() - 19), "999999 1000000 \r\n\r\n");
}

// Four bytes an entry: min(n, k) counts and one unused, min(n, k) rows of n - k + 1 slots (one
// when k > n), and the path, one entry per element and one unused.
TEST(PartitionEnumerator, StorageFitsTheShapeExactly) {
  const struct {
    std::int32_t n, k;
    std::uint64_t bytes;
  } kCases[] = {
      {1, 10, 4 * (1 + 1 + 1 + 2)},        // one row: k rows would not be needed
      {1, 134217727, 4 * (1 + 1 + 1 + 2)},
      {3, 2, 4 * (2 + 1 + 2 * 2 + 4)},
      {10, 1, 4 * (1 + 1 + 10 + 11)},
      {10, 10, 4 * (10 + 1 + 10 + 11)},
      {2, 3, 4 * (2 + 1 + 2 + 3)},
      {10, 5, 4 * (5 + 1 + 5 * 6 + 11)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SearchStorageBytes(c.n, c.k), c.bytes) << c.n << " " << c.k;
  }
}

TEST(PartitionEnumerator, StorageIsBoundedAndComputedWithoutOverflow) {
  EXPECT_EQ(SearchStorageBytes(5, 0), 0u);
  EXPECT_EQ(SearchStorageBytes(0, 5), 0u);
  EXPECT_EQ(SearchStorageBytes(INT_MIN, INT_MAX), 0u);
  for (std::int32_t n = 0; n <= MaxBlockSize; ++n) {
    for (std::int32_t k = 0; k <= MaxBlocks; ++k) EXPECT_LT(SearchStorageBytes(n, k), 1024u);
  }
  EXPECT_LT(SearchStorageBytes(1000000, 1), 16u << 20);
  // The worst shapes: rows and slots both near 2^30, and the longest path.
  EXPECT_GT(SearchStorageBytes(INT_MAX, INT_MAX / 2), std::uint64_t{1} << 62);
  EXPECT_GT(SearchStorageBytes(INT_MAX, 1), kMaxSearchStorageBytes);
  EXPECT_GT(SearchStorageBytes(INT_MAX, INT_MAX), kMaxSearchStorageBytes);
  EXPECT_GT(SearchStorageBytes(1000000, 500000), kMaxSearchStorageBytes);
}

TEST(PartitionEnumeratorDeathTest, InputTooLargeForMemoryStopsBeforeWriting) {
  ResetChannels();
  OpenTestOutput();
  FakeOsReportAtExit("out");
  EXPECT_EXIT(PlaceElement(1, 0, INT_MAX, 1), ::testing::ExitedWithCode(kFakeOutOfMemoryCode),
              "^Runtime error  12 at " + kAnySite + "\r\n\\[exit 12 out= open=0\\]$");
}

// The search as the program runs it, writing the given way: the listing, the close, and the
// check after it.
void SearchAndClose(ListingWrites writes, std::int32_t n, std::int32_t k) {
  PlaceElementWriting(writes, 1, 0, n, k);
  Close(OutputText);
  CheckIo();
}

const ListingWrites kBothWays[] = {ListingWrites::kByElement, ListingWrites::kFromReadyText};

std::string Name(ListingWrites writes) {
  return writes == ListingWrites::kByElement ? "by element" : "from ready text";
}

// A write that fails once, when the next would succeed: the run stops with its code, and the file
// holds exactly the writes before it, a prefix of the listing made of whole 128-byte writes, the
// same whichever way the listing is written. Every write of 10 into 9 and 11 into 10 fails in
// turn: writes that end after a space, after a line end and inside a number, and the last
// buffer, written at the close; and some of 100 into 99, whose partitions are longer than the
// copies of fixed size and span statements.
TEST(PartitionEnumeratorDeathTest, FailedWriteLeavesAnExactPrefixOfTheListing) {
  const struct {
    std::int32_t n, k;
    std::vector<std::size_t> fail;  // the writes that fail, from 1; all of them when empty
  } kCases[] = {
      {10, 9, {}},
      {11, 10, {}},
      {100, 99, {1, 2, 32, 33, 34, 100}},
  };
  bool inside_number = false;
  for (const auto& c : kCases) {
    const std::string full = Listing(c.n, c.k);
    const std::size_t writes = (full.size() + 127) / 128;
    std::vector<std::size_t> fail = c.fail;
    if (fail.empty()) {
      ASSERT_GT(full.size() % 128, 0u);  // so the last write is the close's partial buffer
      for (std::size_t i = 1; i <= writes; ++i) fail.push_back(i);
    }
    for (std::size_t i : fail) {
      ASSERT_LE(i, writes);
      if (i < writes && std::isdigit(full[128 * i - 1]) && std::isdigit(full[128 * i])) {
        inside_number = true;
      }
      for (ListingWrites way : kBothWays) {
        SCOPED_TRACE(std::to_string(c.n) + " into " + std::to_string(c.k) + ", write " +
                     std::to_string(i) + " of " + std::to_string(writes) + ", " + Name(way));
        ResetChannels();
        OpenTestOutput();
        FakeOsFailWrite(static_cast<int>(i), 5);
        FakeOsReportAtExit("out");
        EXPECT_EXIT(SearchAndClose(way, c.n, c.k), ::testing::ExitedWithCode(5),
                    "^Runtime error   5 at " + kAnySite + "\r\n\\[exit 5 out=" +
                        full.substr(0, 128 * (i - 1)) + " open=0\\]$");
      }
    }
  }
  EXPECT_TRUE(inside_number) << "no failed write of the listings ends inside a number";
}

// What a search writes to a file: every write's size and, together, their bytes.
struct Writes {
  std::vector<std::int32_t> sizes;
  std::string content;
  std::int32_t code;
};

Writes WritesOf(ListingWrites writes, std::int32_t n, std::int32_t k) {
  ResetChannels();
  OpenTestOutput();
  PlaceElementWriting(writes, 1, 0, n, k);
  Close(OutputText);
  return Writes{FakeOsWriteSizes(), FakeOsFileContent("out"), PendingIoError};
}

// The listing from ready text is the listing written element by element, in the same writes up
// to and with the close: for every shape up to 11 elements and 12 blocks, and for shapes beyond
// with numbers of three and four digits, long partitions, one block, and more blocks than
// elements. The shapes that ready text takes do take it, so the comparison means something.
TEST(PartitionEnumerator, ReadyTextMakesTheSameWritesAsElementWrites) {
  struct Shape {
    std::int32_t n, k;
  };
  std::vector<Shape> shapes;
  for (std::int32_t n = 0; n <= 11; ++n) {
    for (std::int32_t k = 0; k <= 12; ++k) shapes.push_back({n, k});
  }
  const Shape kBeyond[] = {{100, 99}, {31, 30}, {21, 18}, {150, 1}, {1030, 1}, {1039, 1},
                           {1040, 1}, {2, 40},  {-5, 3}};
  shapes.insert(shapes.end(), std::begin(kBeyond), std::end(kBeyond));
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.n) + " into " + std::to_string(shape.k));
    const bool fits = 1 <= shape.k && shape.k <= shape.n && shape.n < 1040;
    EXPECT_EQ(ReadyTextFits(shape.n, shape.k), fits);
    Writes by_element = WritesOf(ListingWrites::kByElement, shape.n, shape.k);
    Writes ready = WritesOf(ListingWrites::kFromReadyText, shape.n, shape.k);
    EXPECT_EQ(by_element.code, 0);
    EXPECT_EQ(ready.code, 0);
    EXPECT_EQ(ready.sizes, by_element.sizes);
    ASSERT_EQ(ready.content, by_element.content);
  }
}

// On a character device every statement reaches it at once: the bytes are the listing's, in one
// write per operation, and a device that refuses its second write holds just the first element.
TEST(PartitionEnumeratorDeathTest, CharacterDeviceGetsEveryStatementAtOnce) {
  const std::string listing = Listing(3, 2);
  ResetChannels();
  OpenTestOutput(/*device=*/true);
  PlaceElement(1, 0, 3, 2);
  EXPECT_EQ(FakeOsFileContent("out"), listing);
  // 3 groups of 3 elements (digits, then a space) and 3 line ends each.
  EXPECT_EQ(FakeOsWriteSizes().size(), 3u * (3 * 2 + 3));

  ResetChannels();
  OpenTestOutput(/*device=*/true);
  FakeOsFailWrite(2, 28);
  FakeOsReportAtExit("out");
  EXPECT_EXIT(PlaceElement(1, 0, 3, 2), ::testing::ExitedWithCode(28),
              "^Runtime error  28 at " + kAnySite + "\r\n\\[exit 28 out=1 open=0\\]$");
}

}  // namespace
