// The Windows console program, run as a user runs it: in a directory of its own, files in and
// out, under the conditions and the failures that make Windows' file calls fail, with the codes
// that Windows gives and the whole error line. Run under Wine, which makes the Windows calls
// with Linux calls of its own process: a library preloaded into it (os_call_faults, built for
// the machine) fails those calls, chosen by the file they act on, and a small file system gives
// a real full disk.

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/end_to_end.h"
#include "testsupport/listing_model.h"
#include "testsupport/program_run.h"
#include "testsupport/same_bytes.h"
#include "testsupport/stirling.h"
#include "testsupport/stop_line.h"

namespace partitions {
namespace {

RunResult RunIn(const ScratchDir& dir) { return RunProgram(PARTITIONS_PROGRAM, dir.path()); }

// The listing of `input` ("N K", 1 <= K <= N), as the model of the format and the order gives it
// (listing_model.h), which shares no code with the program: what the Windows program's files are
// held against, byte for byte.
std::string Listing(const std::string& input) {
  static std::map<std::string, std::string> listings;
  if (listings.count(input) == 0) {
    int n = 0;
    int k = 0;
    EXPECT_EQ(std::sscanf(input.c_str(), "%d %d", &n, &k), 2) << input;
    listings[input] = ListingModel(n, k, std::string::npos).Text();
    EXPECT_EQ(listings[input].size(), ListingBytes(n, k)) << input;
  }
  return listings[input];
}

// What a run must leave in "partitions.out".
enum class Left {
  kListing,  // the whole listing of the input
  kPrefix,   // exactly the listing's first `bytes`
  kEmpty,    // an empty file
  kOld,      // the old output, untouched
  kFolder,   // the folder that the row made in its place
};

// How a run ends: with status 0 and the whole listing, unless it stops with `status` at `site`.
struct Outcome {
  int status = 0;
  CheckSite site = {};
  Left left = Left::kListing;
  std::size_t bytes = 0;  // for Left::kPrefix
};

// The run's status, its standard output and the bytes of "partitions.out" are `outcome`'s; the
// input is left as it was.
void ExpectOutcome(const RunResult& run, const ScratchDir& dir, const std::string& input,
                   const Outcome& outcome, const std::string& old) {
  if (outcome.status == 0) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_TRUE(IsStop(run, outcome.status, outcome.site));
  }
  switch (outcome.left) {
    case Left::kListing:
      EXPECT_TRUE(SameBytes(dir.Read(kOut), Listing(input)));
      break;
    case Left::kPrefix:
      ASSERT_LE(outcome.bytes, Listing(input).size());
      EXPECT_TRUE(SameBytes(dir.Read(kOut), Listing(input).substr(0, outcome.bytes)));
      break;
    case Left::kEmpty:
      EXPECT_TRUE(dir.Exists(kOut));
      EXPECT_TRUE(SameBytes(dir.Read(kOut), ""));
      break;
    case Left::kOld:
      EXPECT_TRUE(SameBytes(dir.Read(kOut), old));
      break;
    case Left::kFolder:
      EXPECT_TRUE(std::filesystem::is_directory(dir.File(kOut)));
      break;
  }
}

// The listing, whole and byte for byte: a small one, one of many batches, and one long line.
TEST(EndToEndWindows, ListingIsTheModelsWhole) {
  for (const char* input : {"3 2", "10 4", "20000 1"}) {
    SCOPED_TRACE(input);
    ScratchDir dir;
    dir.Write(kIn, input);
    const RunResult run = RunIn(dir);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(SameBytes(dir.Read(kOut), Listing(input)));
  }
}

// Each call of the Windows layer under a condition that a user meets, one row a case: the open
// of the input (missing, a folder, held open for writing by another process), the open of the
// output (a folder, the input itself, held open for writing by another process: a sharing
// violation, as the program lets others read its files but not write them), the read (a token
// that is no number), the memory (tables too large), and listings written whole, of one buffer
// and of many. The process holding a file open is this test's, which is another process to the
// program.
TEST(EndToEndWindows, EveryFileCallUnderWhatWindowsGives) {
  enum class Setup {
    kOld,            // an old "partitions.out" is there
    kNoInput,        // no "partitions.in", an old output
    kInputFolder,    // "partitions.in" is a folder, an old output
    kInputHeld,      // this test holds the input open for writing, an old output
    kOutputFolder,   // "partitions.out" is a folder
    kOutputIsInput,  // "partitions.out" is a hard link to the input
    kOutputHeld,     // this test holds the old output open for writing
  };
  const struct {
    const char* name;
    const char* input;
    Setup setup;
    Outcome outcome;
  } kRows[] = {
      {"3 into 2 blocks", "3 2", Setup::kOld, {}},
      {"10 into 5 blocks, many buffers", "10 5", Setup::kOld, {}},
      {"input missing", "3 2", Setup::kNoInput, {2, CheckSite::kOpenInput, Left::kOld}},
      {"input a folder", "3 2", Setup::kInputFolder, {5, CheckSite::kOpenInput, Left::kOld}},
      {"input held open for writing",
       "3 2",
       Setup::kInputHeld,
       {32, CheckSite::kOpenInput, Left::kOld}},
      {"output a folder", "3 2", Setup::kOutputFolder, {5, CheckSite::kOpenOutput, Left::kFolder}},
      {"output the input",
       "3 2\r\n",
       Setup::kOutputIsInput,
       {32, CheckSite::kOpenOutput, Left::kOld}},
      {"output held open for writing",
       "3 2",
       Setup::kOutputHeld,
       {32, CheckSite::kOpenOutput, Left::kOld}},
      {"a token that is no number",
       "3 q",
       Setup::kOld,
       {106, CheckSite::kReadNumbers, Left::kEmpty}},
      {"tables too large for memory",
       "2147483647 1",
       Setup::kOld,
       {8, CheckSite::kReserveTables, Left::kEmpty}},
  };
  const std::string old = "old content";
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    switch (row.setup) {
      case Setup::kInputFolder:
        std::filesystem::create_directory(dir.File(kIn));
        break;
      case Setup::kOutputFolder:
        std::filesystem::create_directory(dir.File(kOut));
        break;
      default:
        break;
    }
    const bool has_input = row.setup != Setup::kNoInput && row.setup != Setup::kInputFolder;
    if (has_input) dir.Write(kIn, row.input);
    if (row.setup == Setup::kOutputIsInput) {
      std::filesystem::create_hard_link(dir.File(kIn), dir.File(kOut));
    } else if (row.setup != Setup::kOutputFolder) {
      dir.Write(kOut, old);
    }
    std::ofstream holder;
    if (row.setup == Setup::kInputHeld || row.setup == Setup::kOutputHeld) {
      holder.open(dir.File(row.setup == Setup::kInputHeld ? kIn : kOut), std::ios::app);
      ASSERT_TRUE(holder.is_open());
    }
    const RunResult run = RunIn(dir);
    holder.close();
    ExpectOutcome(run, dir, row.input, row.outcome,
                  row.setup == Setup::kOutputIsInput ? row.input : old);
    if (has_input) {
      EXPECT_EQ(dir.Read(kIn), row.input);
    }
  }
}

// Why the fault library is not in this process (and so not in the program's, which inherits its
// Linux environment from it), or "" when it is: the build makes it for a machine with a C++
// compiler of its own, and CTest preloads it.
std::string WhyNoFaults() {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload != nullptr && std::strstr(preload, "os_call_faults") != nullptr) return "";
  return "the fault library is not preloaded into Wine (LD_PRELOAD): run the test through CTest, "
         "in a build that found a compiler for the machine (PARTITIONS_HOST_CXX)";
}

// The Windows layer's reads and writes under failures made in Wine's Linux calls, one row a case:
// a write of the listing failing in its middle, as Windows gives it (EIO comes back as 21,
// ERROR_NOT_READY; ENOSPC as 112, ERROR_DISK_FULL; a failure without an error number as 31,
// ERROR_GEN_FAILURE); a WriteFile that Windows reports done in part (Wine's write took part of
// the buffer, then failed), continued by the layer and then going on or failing; the last buffer,
// written when the output is closed; and the read. A write "done in part" is a Linux write that
// takes part of the buffer while the next one fails: Wine then reports the part as done. Every
// fault must meet its call.
//
// Not made here, as Wine does not let them reach the program: a WriteFile that takes nothing
// (Wine itself writes again after a Linux write that took nothing), and a failing CloseHandle
// (Wine closes the Linux file and reports success whatever the close gave).
TEST(EndToEndWindows, EveryReadAndWriteUnderFaults) {
  const std::string why = WhyNoFaults();
  if (!why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    const char* input;
    const char* fault;  // as in os_call_faults.cc
    Outcome outcome;
  } kRows[] = {
      // clang-format off
      {"write: failing", "10 5", "write@partitions.out 3 -1 5",
       {21, CheckSite::kWriteBatch, Left::kPrefix, 256}},
      {"write: disk full", "10 5", "write@partitions.out 3 -1 28",
       {112, CheckSite::kWriteBatch, Left::kPrefix, 256}},
      {"write: failing without a number", "10 5", "write@partitions.out 3 -1 0",
       {31, CheckSite::kWriteBatch, Left::kPrefix, 256}},
      {"write: done in part, then the rest", "10 5",
       "write@partitions.out 3 50 -; write@partitions.out 4 -1 5", {}},
      {"write: done in part, then failing", "10 5",
       "write@partitions.out 3 50 -; write@partitions.out 4 -1 5; write@partitions.out 5 -1 5",
       {21, CheckSite::kWriteBatch, Left::kPrefix, 256 + 50}},
      {"write: failing element by element", "2000 1", "write@partitions.out 2 -1 5",
       {21, CheckSite::kWriteElement, Left::kPrefix, 128}},
      {"last buffer: failing", "3 2", "write@partitions.out 1 -1 5",
       {21, CheckSite::kCloseOutput, Left::kEmpty}},
      {"last buffer: done in part, then the rest", "3 2",
       "write@partitions.out 1 10 -; write@partitions.out 2 -1 5", {}},
      {"read: failing", "3 2", "read@partitions.in 1 -1 5", {21, CheckSite::kReadNumbers, Left::kEmpty}},
      // clang-format on
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.name) + ": " + row.fault);
    ScratchDir dir;
    dir.Write(kIn, row.input);
    dir.Write(kFaultsFile, row.fault);
    const RunResult run = RunIn(dir);
    ExpectFaultsMet(dir, row.fault);
    ExpectOutcome(run, dir, row.input, row.outcome, "");
    EXPECT_EQ(dir.Read(kIn), row.input);
  }
}

// A full disk: in a file system of 64 KiB (mounted for the tests, see small_disk.sh), a listing
// larger than its room stops with 112, ERROR_DISK_FULL, and leaves exactly what fitted, whether
// written from level texts or element by element. What fits is the room free once the input is
// written: the file system counts whole pages, and writes of 128 bytes fill them exactly.
TEST(EndToEndWindows, FullDiskStopsWith112KeepingWhatFitted) {
  ULARGE_INTEGER available = {};
  ULARGE_INTEGER total = {};
  if (!GetDiskFreeSpaceExA(PARTITIONS_SMALL_DISK, &available, &total, nullptr) ||
      total.QuadPart > (1u << 20)) {
    GTEST_SKIP() << PARTITIONS_SMALL_DISK
                 << " is no small file system: mounting one needs root, or a user namespace that "
                    "the whole test run and Wine's server share (tests/small_disk.sh)";
  }
  const struct {
    const char* input;
    CheckSite site;
  } kRows[] = {{"10 4", CheckSite::kWriteBatch}, {"20000 1", CheckSite::kWriteElement}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.input);
    ASSERT_GT(Listing(row.input).size(), total.QuadPart);
    ScratchDir dir(PARTITIONS_SMALL_DISK);
    dir.Write(kIn, row.input);
    ASSERT_TRUE(GetDiskFreeSpaceExA(PARTITIONS_SMALL_DISK, &available, nullptr, nullptr));
    const auto room = static_cast<std::size_t>(available.QuadPart);
    ASSERT_EQ(room % 128, 0u);
    ExpectOutcome(RunIn(dir), dir, row.input, {112, row.site, Left::kPrefix, room}, "");
  }
}

}  // namespace
}  // namespace partitions
