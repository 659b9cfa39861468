#include "enumerator/partition_enumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "enumerator/partition_text.h"
#include "testsupport/same_bytes.h"
#include "testsupport/stirling.h"
#include "testsupport/stop_line.h"
#include "testsupport/test_channels.h"

namespace partitions {
namespace {

// Up to 10 blocks and 10 elements a block: the shapes that every build must list exactly and
// cheaply (each takes under 1 KiB of tables), which the tests cover one by one. The tables are
// sized from n and k, so these bound no input.
constexpr std::int32_t MaxBlocks = 10;
constexpr std::int32_t MaxBlockSize = 10;

using Block = std::vector<std::int32_t>;
using Partition = std::vector<Block>;

std::string CrLf(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

// How a search is run: the way it writes (none: as the program chooses, by the output's kind),
// onto a file or a character device, and the faults it meets.
struct SearchSetup {
  std::optional<ListingWrites> way = std::nullopt;
  bool device = false;
  int fail_write = 0;  // this write (from 1) is refused with `code`; none when 0
  std::int32_t code = 5;
  std::int64_t size_limit = -1;  // the file stops growing here, code 27; none when negative
  int fail_allocation = 0;       // this allocation (from 1) gives no memory; none when 0
};

// What a search left: the file, the size of every write, and how the run ended.
struct SearchRun {
  std::string file;
  std::vector<std::int32_t> writes;
  int status = -1;                     // the exit status of a stop; -1 when the run ended normally
  std::string stop_line;               // what went to standard output
  int open_files = 0;                  // files still open at the end
  std::optional<ListingWrites> taken;  // the way the search chose to write
};

// Runs the search for n and k into an in-memory "out", then closes it and checks, as the
// program's driver does; a stop ends the run instead of the process.
SearchRun RunSearch(std::int32_t n, std::int32_t k, const SearchSetup& setup = {}) {
  ResetChannels();
  OpenTestOutput(setup.device);
  if (setup.fail_write != 0) FakeOsFailWrite(setup.fail_write, setup.code);
  if (setup.size_limit >= 0) FakeOsLimitFileSize(setup.size_limit, 27);
  if (setup.fail_allocation != 0) FakeOsFailAllocation(setup.fail_allocation);
  // What the search leaves in `taken` when it stops before choosing (no tables).
  constexpr auto kNotChosen = static_cast<ListingWrites>(-1);
  ListingWrites taken = kNotChosen;
  SearchRun run;
  run.status = FakeOsRunUntilExit([&] {
    if (setup.way) {
      PlaceElementWriting(*setup.way, 1, 0, n, k, &taken);
    } else {
      PlaceElement(1, 0, n, k);
    }
    Close(OutputText);
    CheckIo(CheckSite::kCloseOutput);
  });
  if (taken != kNotChosen) run.taken = taken;
  run.file = FakeOsFileContent("out");
  run.writes = FakeOsWriteSizes();
  run.stop_line = FakeOsStandardOutput();
  run.open_files = FakeOsOpenFiles();
  return run;
}

// The listing for n and k, as the program writes it to a file; the run must end normally.
std::string Listing(std::int32_t n, std::int32_t k) {
  SearchRun run = RunSearch(n, k);
  EXPECT_EQ(run.status, -1) << run.stop_line;
  return run.file;
}

// The search stopped with `code` at `site`, its line and its status.
::testing::AssertionResult IsStop(const SearchRun& run, std::int32_t code, CheckSite site) {
  return IsStopWith(run.status, run.stop_line, code, site);
}

// The check that a search written `way` stops at when its write `write` (from 1) fails, for a
// shape of 1 <= k <= n whose listing starts with `listing` (at least to the end of that write).
// A full buffer is written by the operation that fills it, and checked right after it; what is
// left is written at the close. From level texts every batch has the one check.
CheckSite CheckOfFailedWrite(const std::string& listing, std::size_t write, ListingWrites way) {
  const std::size_t end = write * kChannelBufferSize;
  if (end > listing.size()) return CheckSite::kCloseOutput;
  if (way != ListingWrites::kByElement) return CheckSite::kWriteBatch;
  return ElementCheckAt(listing, end);
}

// Runs the search for n and k under `setup` both ways, element by element and from level texts,
// and expects the same end, the same writes and the same bytes, and a run that meets the size
// limit to stop at the check of its way. Returns the run from level texts. `texts_taken` is the
// way the run asked for level texts must take: level texts, unless their memory is refused, so
// that the comparison means something.
SearchRun ExpectLevelTextsWriteAsElements(
    std::int32_t n, std::int32_t k, SearchSetup setup = {},
    ListingWrites texts_taken = ListingWrites::kFromLevelTexts) {
  setup.way = ListingWrites::kByElement;
  const SearchRun by_element = RunSearch(n, k, setup);
  setup.way = ListingWrites::kFromLevelTexts;
  SearchRun texts = RunSearch(n, k, setup);
  EXPECT_EQ(by_element.taken, ListingWrites::kByElement);
  EXPECT_EQ(texts.taken, texts_taken);
  EXPECT_EQ(texts.status, by_element.status) << texts.stop_line;
  EXPECT_EQ(texts.writes, by_element.writes);
  EXPECT_TRUE(SameBytes(texts.file, by_element.file));
  if (setup.size_limit >= 0 && by_element.status != -1) {
    // The write refused is the one past the limit: the listing up to its end tells its check.
    const auto write = static_cast<std::size_t>(setup.size_limit / kChannelBufferSize + 1);
    const std::string start =
        RunSearch(n, k,
                  {.way = ListingWrites::kByElement,
                   .size_limit = static_cast<std::int64_t>(write) * kChannelBufferSize})
            .file;
    EXPECT_TRUE(
        IsStop(by_element, 27, CheckOfFailedWrite(start, write, ListingWrites::kByElement)));
    EXPECT_TRUE(IsStop(texts, 27, CheckOfFailedWrite(start, write, texts_taken)));
  }
  return texts;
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
  std::vector<int> number(static_cast<std::size_t>(n) + 1, 0);
  for (std::size_t b = 0; b < partition.size(); ++b) {
    for (std::int32_t e : partition[b])
      number[static_cast<std::size_t>(e)] = static_cast<int>(b + 1);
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
  EXPECT_TRUE(SameBytes(Listing(3, 2), "1 3 \r\n2 \r\n\r\n1 \r\n2 3 \r\n\r\n1 2 \r\n3 \r\n\r\n"));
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
      {0, 0, "\r\n"},  // closing empty line alone
      {-3, -1, "\r\n"},
      {INT_MIN, INT_MIN, "\r\n"},
      {5, 0, ""},  // K <= 0, N >= 1: nothing at all
      {5, -7, ""},
      {INT_MAX, 0, ""},
      {0, 3, CrLf(4)},  // N <= 0: K empty lines and the closing one
      {INT_MIN, 1, "\r\n\r\n"},
      {1, 1, "1 \r\n\r\n"},
      {4, 1, "1 2 3 4 \r\n\r\n"},
      {3, 3, "1 \r\n2 \r\n3 \r\n\r\n"},
      {2, 3, "1 \r\n2 \r\n\r\n\r\n"},  // N < K: one group, K - N empty block lines
      {1, 10, "1 \r\n" + CrLf(10)},
      {-1, 10, CrLf(11)},
  };
  for (const auto& c : kCases)
    EXPECT_TRUE(SameBytes(Listing(c.n, c.k), c.text)) << c.n << " " << c.k;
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
      std::vector<bool> placed(static_cast<std::size_t>(n) + 1, false);
      for (std::size_t b = 0; b < p.size(); ++b) {
        ASSERT_FALSE(p[b].empty());
        if (b > 0) {
          ASSERT_LT(p[b - 1][0], p[b][0]) << "blocks not ordered by smallest element";
        }
        for (std::size_t i = 0; i < p[b].size(); ++i) {
          std::int32_t e = p[b][i];
          ASSERT_TRUE(e >= 1 && e <= n && !placed[static_cast<std::size_t>(e)]) << "element " << e;
          placed[static_cast<std::size_t>(e)] = true;
          if (i > 0) {
            ASSERT_LT(p[b][i - 1], e);
          }
        }
      }
      for (std::size_t e = 1; e <= static_cast<std::size_t>(n); ++e) {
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
  ASSERT_EQ(text.size(), PartitionBytes(n, 1));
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
      {1, 10, 4 * (1 + 1 + 1 + 2)},  // one row: k rows would not be needed
      {1, 134217727, 4 * (1 + 1 + 1 + 2)}, {3, 2, 4 * (2 + 1 + 2 * 2 + 4)},
      {10, 1, 4 * (1 + 1 + 10 + 11)},      {10, 10, 4 * (10 + 1 + 10 + 11)},
      {2, 3, 4 * (2 + 1 + 2 + 3)},         {10, 5, 4 * (5 + 1 + 5 * 6 + 11)},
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

// Tables too large to be had, or refused by the system, stop the run with the code for missing
// memory before anything is written. Level texts whose memory is refused cost nothing but speed:
// the listing is written element by element, the same bytes in the same writes.
TEST(PartitionEnumerator, MissingMemoryStopsOnlyWhenTheTablesCannotBeHad) {
  for (auto [n, k, allocation] : {std::tuple{INT_MAX, 1, 0}, {10, 5, 1}, {1039, 1, 1}}) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    SearchRun run =
        RunSearch(n, k, {.way = ListingWrites::kFromLevelTexts, .fail_allocation = allocation});
    EXPECT_TRUE(IsStop(run, kFakeOutOfMemoryCode, CheckSite::kReserveTables));
    EXPECT_EQ(run.file, "");
    EXPECT_EQ(run.open_files, 0);
    EXPECT_EQ(run.taken, std::nullopt) << "the tables were had";
  }
  for (auto [n, k] : {std::pair{10, 5}, {12, 11}, {60, 59}}) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k) + ", no memory for level texts");
    SearchRun without =
        ExpectLevelTextsWriteAsElements(n, k, {.fail_allocation = 2}, ListingWrites::kByElement);
    EXPECT_EQ(without.status, -1) << without.stop_line;
    EXPECT_EQ(without.file.size(), ListingBytes(n, k));
  }
}

const ListingWrites kBothWays[] = {ListingWrites::kByElement, ListingWrites::kFromLevelTexts};

std::string Name(ListingWrites writes) {
  return writes == ListingWrites::kByElement ? "by element" : "from level texts";
}

// A write that fails once, when the next would succeed: the run stops with its code, and the file
// holds exactly the writes before it, a prefix of the listing made of whole 128-byte writes, the
// same whichever way the listing is written. Every write of 10 into 9 and 11 into 10 fails in
// turn: writes that end after a space, after a line end and inside a number, and the last
// buffer, written at the close; and some of 100 into 99, whose partitions are longer than two
// blocks of a copy, and of 1000 into 999, whose partitions span batches.
TEST(PartitionEnumerator, FailedWriteLeavesAnExactPrefixOfTheListing) {
  const struct {
    std::int32_t n, k;
    std::vector<std::size_t> fail;  // the writes that fail, from 1; all of them when empty
  } kCases[] = {
      {10, 9, {}},
      {11, 10, {}},
      {100, 99, {1, 2, 32, 33, 34, 100}},
      {1000, 999, {1, 2, 32, 33, 34, 100}},  // partitions longer than a batch
  };
  bool inside_number = false;
  for (const auto& c : kCases) {
    // The whole listing, or as much of it as the failures reach.
    const std::string full =
        c.fail.empty()
            ? Listing(c.n, c.k)
            : RunSearch(c.n, c.k, {.size_limit = static_cast<std::int64_t>(128 * c.fail.back())})
                  .file;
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
        SearchRun run = RunSearch(c.n, c.k, {.way = way, .fail_write = static_cast<int>(i)});
        EXPECT_TRUE(IsStop(run, 5, CheckOfFailedWrite(full, i, way)));
        EXPECT_TRUE(SameBytes(run.file, full.substr(0, 128 * (i - 1))));
        EXPECT_EQ(run.open_files, 0);
      }
    }
  }
  EXPECT_TRUE(inside_number) << "no failed write of the listings ends inside a number";
}

// The whole listing from level texts is the listing written element by element, in the same
// writes up to and with the close: for every shape of more than one partition up to 11 elements,
// and for shapes beyond with numbers of two and three digits and many blocks. (The shapes of one
// partition, and the edges, are written element by element either way; their exact bytes are
// above.)
TEST(PartitionEnumeratorHeavy, LevelTextsMakeTheSameWritesAsElementWrites) {
  std::vector<std::pair<std::int32_t, std::int32_t>> shapes;
  for (std::int32_t n = 3; n <= 11; ++n) {
    for (std::int32_t k = 2; k < n; ++k) shapes.push_back({n, k});
  }
  for (auto shape : {std::pair{100, 99}, {31, 30}, {21, 18}, {60, 59}}) shapes.push_back(shape);
  for (auto [n, k] : shapes) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    EXPECT_EQ(ExpectLevelTextsWriteAsElements(n, k).status, -1);
  }
}

// Level texts are copied in pieces whose sizes depend on a partition's length. For every length
// from the shortest that several partitions have to 300 bytes, every shape of that length gives
// the same bytes in the same writes from level texts as element by element, compared on the
// first 8 KiB of each listing.
TEST(PartitionEnumerator, LevelTextsMatchElementWritesAtEveryTextLength) {
  constexpr std::uint64_t kLongest = 300;
  std::map<std::uint64_t, std::vector<std::pair<int, int>>> shapes_of_length;
  for (int n = 3; n <= 100; ++n) {
    for (int k = 2; k < n; ++k) {
      if (PartitionBytes(n, k) <= kLongest)
        shapes_of_length[PartitionBytes(n, k)].push_back({n, k});
    }
  }
  // Below 27 bytes only even lengths have such shapes (up to 9 elements, two bytes each).
  for (std::uint64_t length = 27; length <= kLongest; ++length) {
    EXPECT_EQ(shapes_of_length.count(length), 1u) << "no shape of " << length << " bytes";
  }
  for (const auto& [length, shapes] : shapes_of_length) {
    for (auto [n, k] : shapes) {
      SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k) + ", " +
                   std::to_string(length) + " bytes a partition");
      ExpectLevelTextsWriteAsElements(n, k, {.size_limit = 8192});
      if (HasFailure()) return;
    }
  }
}

// Level texts take a shape that has more than one partition when they fit in their memory: n + 1
// levels of at least a partition each, never more than kMaxPartitionTextsBytes. Shapes whose
// levels alone would exceed it do not fit; shapes with room for every level and some bytes each
// beside it do; on each side of that bound for k = n - 1, and on each side of 4 KiB partitions,
// which once was the bound. One block, or one element a block, is one partition: never. The
// search asked for level texts takes them exactly when the shape fits (each run stops at its
// first write, so that only the start of the texts is made).
TEST(PartitionEnumeratorHeavy, LevelTextsTakeTheShapesWhoseTextsFitTheirMemory) {
  const std::uint64_t limit = static_cast<std::uint64_t>(kMaxPartitionTextsBytes);
  auto levels = [](std::int64_t n, std::int64_t k, std::uint64_t beside) {
    return static_cast<std::uint64_t>(n + 1) * (PartitionBytes(n, k) + beside);
  };
  std::int64_t too_many = 2;  // the fewest elements into n - 1 blocks whose levels exceed it
  while (levels(too_many, too_many - 1, 0) <= limit) ++too_many;
  std::int64_t with_room = too_many;  // the most whose levels leave 256 bytes each beside
  while (levels(with_room, with_room - 1, 256) > limit) --with_room;
  const std::int64_t at_4_kib = (4096 - static_cast<std::int64_t>(PartitionBytes(999, 0))) / 2;
  ASSERT_EQ(PartitionBytes(999, at_4_kib), 4096u);
  const std::pair<std::int64_t, std::int64_t> kShapes[] = {{with_room, with_room - 1},
                                                           {too_many, too_many - 1},
                                                           {999, at_4_kib},
                                                           {999, at_4_kib + 1},
                                                           {1040, 2},
                                                           {100, 99},
                                                           {1040, 1},
                                                           {100, 100},
                                                           {20000, 1}};
  for (auto [n, k] : kShapes) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    const auto n32 = static_cast<std::int32_t>(n);
    const auto k32 = static_cast<std::int32_t>(k);
    const bool fits = LevelTextsFit(n32, k32);
    if (k == 1 || k == n || levels(n, k, 0) > limit) {
      EXPECT_FALSE(fits);
    } else if (levels(n, k, 256) <= limit) {
      EXPECT_TRUE(fits);
    }
    SearchRun run = RunSearch(n32, k32, {.way = ListingWrites::kFromLevelTexts, .fail_write = 1});
    const ListingWrites taken = fits ? ListingWrites::kFromLevelTexts : ListingWrites::kByElement;
    EXPECT_EQ(run.taken, taken);
    // The listing's first buffer, from a run that stops just past it.
    const std::string start =
        RunSearch(n32, k32, {.way = taken, .size_limit = kChannelBufferSize}).file;
    EXPECT_TRUE(IsStop(run, 5, CheckOfFailedWrite(start, 1, taken)));
    EXPECT_EQ(run.file, "");
  }
}

// The largest k in [2, n - 1] whose texts fit in `limit`, by PartitionTextsBytes, which grows
// with k; 0 when the bound does not fall between k = 2 and k = n - 1.
std::int32_t LargestFittingBlocks(std::int32_t n, std::int64_t limit) {
  if (n < 4 || PartitionTextsBytes(n, 2) > limit || PartitionTextsBytes(n, n - 1) <= limit)
    return 0;
  std::int32_t fits = 2;
  std::int32_t past = n - 1;
  while (past - fits > 1) {
    const std::int32_t mid = fits + (past - fits) / 2;
    (PartitionTextsBytes(n, mid) <= limit ? fits : past) = mid;
  }
  return fits;
}

// The bound judges what is asked: on each side of it, the search takes level texts exactly when
// PartitionTextsBytes is within kMaxPartitionTextsBytes, and then asks the in-memory layer for
// exactly those bytes (after its tables), at least n + 1 levels of a partition each; past the
// bound it asks for none. The shapes are found by PartitionTextsBytes itself, so that they stay
// on each side of the bound however the texts are laid out: for three n, the two blocks below the
// largest k whose texts fit, that k, and the two above it; and of all n up to 8000, the shape
// whose texts come closest to the bound from below (today they take it exactly), with the next
// one above it. Nothing is allocated to decide.
TEST(PartitionEnumeratorHeavy, LevelTextsFitUpToExactlyTheirMemory) {
  const std::int64_t limit = kMaxPartitionTextsBytes;
  std::vector<std::pair<std::int32_t, std::int32_t>> shapes;
  for (std::int32_t n : {6300, 6800, 7400}) {
    const std::int32_t fits = LargestFittingBlocks(n, limit);
    ASSERT_GT(fits, 2) << n;
    for (std::int32_t k = fits - 2; k <= fits + 2; ++k) shapes.push_back({n, k});
  }
  std::pair<std::int32_t, std::int32_t> closest{0, 0};
  std::int64_t closest_bytes = 0;
  for (std::int32_t n = 4; n <= 8000; ++n) {
    const std::int32_t k = LargestFittingBlocks(n, limit);
    if (k != 0 && PartitionTextsBytes(n, k) > closest_bytes) {
      closest = {n, k};
      closest_bytes = PartitionTextsBytes(n, k);
    }
  }
  ASSERT_NE(closest.first, 0) << "no n up to 8000 has the bound between its shapes";
  SCOPED_TRACE("closest below the bound: " + std::to_string(closest.first) + " into " +
               std::to_string(closest.second) + ", " + std::to_string(limit - closest_bytes) +
               " bytes below");
  shapes.push_back(closest);
  shapes.push_back({closest.first, closest.second + 1});
  int fit = 0;
  for (auto [n, k] : shapes) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    const std::int64_t asked = PartitionTextsBytes(n, k);
    const bool fits = LevelTextsFit(n, k);
    EXPECT_EQ(fits, asked <= limit);
    EXPECT_GE(asked, std::int64_t{n + 1} * static_cast<std::int64_t>(PartitionBytes(n, k)));
    SearchRun run = RunSearch(n, k, {.way = ListingWrites::kFromLevelTexts, .fail_write = 1});
    const std::vector<std::size_t> expected_texts =
        fits ? std::vector<std::size_t>{static_cast<std::size_t>(asked)}
             : std::vector<std::size_t>{};
    ASSERT_FALSE(FakeOsAllocationSizes().empty());
    EXPECT_EQ(std::vector<std::size_t>(FakeOsAllocationSizes().begin() + 1,
                                       FakeOsAllocationSizes().end()),
              expected_texts)
        << "the first allocation is the tables'";
    EXPECT_EQ(run.taken, fits ? ListingWrites::kFromLevelTexts : ListingWrites::kByElement);
    if (!fits) {
      EXPECT_EQ(asked, limit + 1);
    }
    fit += fits ? 1 : 0;
  }
  EXPECT_EQ(fit, 10);  // three of the five shapes of each n, and the closest
}

// The texts' layout, worked out by hand from what partition_text.h says, not from its code: sizes
// rounded up to whole 16-byte element stores; a level's stride its longest text and 80 bytes of
// room, rounded up; then n + 1 levels, n + 1 lengths and as many insertion points, k + 1 line
// lengths, and n + 1 element texts with 64 bytes after them, each part starting aligned after
// the one before. 4 into 2 (partitions of 14 bytes) take 480 + 32 + 32 + 16 + 144 bytes; 12 into
// 4 (37 bytes) 1,664 + 64 + 64 + 32 + 272; 6295 into 6079 exactly the 256 MiB that they may
// take, and 6295 into 6080 more (then written element by element).
TEST(PartitionText, TextsAreLaidOutAsStated) {
  const struct {
    std::uint64_t bytes, rounded;
  } kRounding[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {100, 112}};
  for (auto [bytes, rounded] : kRounding)
    EXPECT_EQ(RoundUpToElementStores(bytes), rounded) << bytes;
  EXPECT_EQ(LevelStride(0), 80u);
  EXPECT_EQ(LevelStride(14), 96u);
  EXPECT_EQ(LevelStride(37), 128u);
  EXPECT_EQ(LevelStride(48), 128u);
  EXPECT_EQ(LevelStride(49), 144u);

  EXPECT_EQ(PartitionTextsBytes(6295, 6079), kMaxPartitionTextsBytes);
  EXPECT_TRUE(LevelTextsFit(6295, 6079));
  EXPECT_EQ(PartitionTextsBytes(6295, 6080), kMaxPartitionTextsBytes + 1);
  EXPECT_FALSE(LevelTextsFit(6295, 6080));

  // The parts in their memory, for shapes small enough to be taken here.
  const struct {
    std::int32_t n, k;
    std::int64_t bytes;
  } kShapes[] = {{4, 2, 704}, {12, 4, 2096}};
  for (auto [n, k, bytes] : kShapes) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    EXPECT_EQ(PartitionTextsBytes(n, k), bytes);
    FakeOsReset();
    ASSERT_TRUE(ReservePartitionTexts(n, k));
    ASSERT_EQ(FakeOsAllocationSizes().size(), 1u);
    EXPECT_EQ(FakeOsAllocationSizes()[0], static_cast<std::size_t>(bytes));
    // Each part where it starts and the bytes it holds, in the order of the memory.
    const char* memory = static_cast<const char*>(Texts.memory);
    const std::size_t count = static_cast<std::size_t>(n) + 1;
    const struct {
      const char* name;
      const void* start;
      std::size_t bytes;
    } kParts[] = {
        {"levels", Texts.levels, count * static_cast<std::size_t>(Texts.stride)},
        {"lengths", Texts.level_length, count * sizeof(std::int32_t)},
        {"insertion points", Texts.level_insertion, count * sizeof(std::int32_t)},
        {"line lengths", Texts.line_length,
         (static_cast<std::size_t>(k) + 1) * sizeof(std::int32_t)},
        {"elements", Texts.element, count * sizeof(ElementText) + 64},
    };
    EXPECT_EQ(Texts.stride % 16, 0);
    const auto partition = static_cast<std::ptrdiff_t>(PartitionBytes(n, k));
    EXPECT_GE(Texts.stride, partition + 80);
    EXPECT_LT(Texts.stride, partition + 96);
    std::size_t end = 0;
    for (const auto& part : kParts) {
      const auto start = static_cast<std::size_t>(static_cast<const char*>(part.start) - memory);
      EXPECT_EQ(start % 16, 0u) << part.name;
      EXPECT_GE(start, end) << part.name << " overlaps the part before";
      EXPECT_LT(start, end + 16) << part.name << " leaves more than the rounding before it";
      end = start + part.bytes;
    }
    EXPECT_LE(end, static_cast<std::size_t>(bytes));
  }
  FakeOsReset();
}

// Partitions longer than a batch span several: on each side of the batch's size and
// far past it, with many blocks and with few, the bytes and the writes are those of element
// writes, compared on the first 64 KiB of each listing.
TEST(PartitionEnumerator, LevelTextsSpanningBatchesMatchElementWrites) {
  const std::pair<std::int32_t, std::int32_t> kShapes[] = {
      {999, 101},  {999, 102},   {999, 103},   {999, 104}, {999, 150}, {999, 300},
      {1000, 999}, {1100, 1099}, {2000, 1999}, {1200, 2},  {1500, 2},  {1040, 3}};
  bool spans = false;
  for (auto [n, k] : kShapes) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    spans = spans || PartitionBytes(n, k) > static_cast<std::uint64_t>(kMaxDirectWrite);
    ExpectLevelTextsWriteAsElements(n, k, {.size_limit = 65536});
  }
  EXPECT_TRUE(spans);
}

// Output that ends exactly on a full buffer is written at once, not held for the close: a failed
// last write stops at the search's check. One partition of exactly one buffer's worth (one
// element a block), written element by element; and 8 into 7 blocks, one batch of level
// texts that is exactly seven buffers.
TEST(PartitionEnumerator, OutputEndingOnAFullBufferIsWrittenAtOnce) {
  std::int32_t one_buffer = 1;  // elements, one a block, whose partition is one buffer
  while (PartitionBytes(one_buffer, one_buffer) < static_cast<std::uint64_t>(kChannelBufferSize)) {
    ++one_buffer;
  }
  ASSERT_EQ(PartitionBytes(one_buffer, one_buffer), static_cast<std::uint64_t>(kChannelBufferSize));
  ASSERT_EQ(ListingBytes(8, 7) % kChannelBufferSize, 0u);
  ASSERT_LE(ListingBytes(8, 7), static_cast<std::uint64_t>(kMaxDirectWrite));
  ASSERT_TRUE(LevelTextsFit(8, 7));
  for (auto [n, k] : {std::pair{one_buffer, one_buffer}, {8, 7}}) {
    SCOPED_TRACE(std::to_string(n) + " into " + std::to_string(k));
    const auto writes = static_cast<int>(ListingBytes(n, k) / kChannelBufferSize);
    EXPECT_EQ(RunSearch(n, k).writes,
              std::vector<std::int32_t>(static_cast<std::size_t>(writes), kChannelBufferSize));
    SearchRun run = RunSearch(n, k, {.way = ListingWrites::kFromLevelTexts, .fail_write = writes});
    ASSERT_TRUE(run.taken.has_value());
    EXPECT_TRUE(IsStop(
        run, 5, CheckOfFailedWrite(Listing(n, k), static_cast<std::size_t>(writes), *run.taken)));
    EXPECT_TRUE(
        SameBytes(run.file, Listing(n, k).substr(0, static_cast<std::size_t>(writes - 1) * 128)));
  }
}

// On a character device every write operation reaches it at once: the bytes are the listing's, in
// one write per operation, and a device that refuses its second write holds just the first element.
TEST(PartitionEnumerator, CharacterDeviceGetsEveryWriteAtOnce) {
  SearchRun run = RunSearch(3, 2, {.device = true});
  EXPECT_EQ(run.status, -1);
  EXPECT_TRUE(SameBytes(run.file, Listing(3, 2)));
  // 3 groups of 3 elements (digits, then a space) and 3 line ends each.
  EXPECT_EQ(run.writes.size(), 3u * (3 * 2 + 3));

  run = RunSearch(3, 2, {.device = true, .fail_write = 2, .code = 28});
  EXPECT_TRUE(IsStop(run, 28, CheckSite::kWriteElement));
  EXPECT_EQ(run.file, "1");
  EXPECT_EQ(run.open_files, 0);
}

// On a character device each write is checked as soon as it is made: a device that
// refuses an element (its digits or its space), a block's line end or the group's empty line
// stops at that write's own check. 3 into 2 writes "1", " ", "3", " ", CR LF, "2", " ",
// CR LF, CR LF, ...
TEST(PartitionEnumerator, CharacterDeviceStopsAtTheFailedWritesOwnCheck) {
  const struct {
    int write;
    CheckSite site;
    std::string file;
  } kCases[] = {
      {1, CheckSite::kWriteElement, ""},
      {2, CheckSite::kWriteElement, "1"},
      {3, CheckSite::kWriteElement, "1 "},
      {5, CheckSite::kWriteLineEnd, "1 3 "},
      {9, CheckSite::kWriteGroupEnd, "1 3 \r\n2 \r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("write " + std::to_string(c.write));
    const SearchRun run = RunSearch(3, 2, {.device = true, .fail_write = c.write, .code = 28});
    EXPECT_TRUE(IsStop(run, 28, c.site));
    EXPECT_TRUE(SameBytes(run.file, c.file));
    EXPECT_EQ(run.open_files, 0);
  }
}

// The search always starts from the first element with no block open; any other start breaks
// the contract, which debug builds check. Release builds have no such check, and no such test:
// a test that can only skip there would only say that it did not run.
#ifndef NDEBUG
TEST(PartitionEnumeratorDeathTest, StartsOnlyFromTheFirstElement) {
  ResetChannels();
  EXPECT_DEATH(PlaceElement(2, 1, 3, 2), "x == 1 && open == 0");
  EXPECT_DEATH(PlaceElement(1, 3, 3, 2), "x == 1 && open == 0");
}
#endif

}  // namespace
}  // namespace partitions
