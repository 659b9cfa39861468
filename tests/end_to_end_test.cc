// The built program, run as a user runs it: in a directory of its own, files in and out.

#include "tests/end_to_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/listing_model.h"
#include "testsupport/program_run.h"
#include "testsupport/same_bytes.h"
#include "testsupport/stirling.h"
#include "testsupport/stop_line.h"

namespace partitions {
namespace {

RunResult RunIn(const ScratchDir& dir, const std::vector<std::string>& args = {},
                const ChildSetup& setup = {}, const std::vector<std::string>& environment = {}) {
  return RunProgram(PARTITIONS_PROGRAM, dir.path(), args, setup, environment);
}

// Why the preloaded os_call_faults library cannot make the program's calls fail, or "" when it
// can: the build has none for this system, or the program is linked statically (as a musl build's
// may be), so that no preloaded library takes the place of its calls. The cases that need it skip
// with this as their reason.
std::string WhyNoFaults() {
  if (std::string(PARTITIONS_FAULT_LIBRARY).empty()) return PARTITIONS_NO_FAULT_LIBRARY;
  if (!IsLinkedDynamically(PARTITIONS_PROGRAM)) {
    return "the program is linked statically: no library preloaded through LD_PRELOAD reaches it";
  }
  return "";
}

// Runs the program in `dir` with the preloaded os_call_faults library applying `fault` (see
// os_call_faults.cc), and expects every fault of it to have met its call (ExpectFaultsMet).
RunResult RunWithFaults(const ScratchDir& dir, const std::string& fault,
                        const ChildSetup& setup = {}) {
  dir.Write(kFaultsFile, fault);
  RunResult run = RunIn(dir, {}, setup,
                        {"LD_PRELOAD=" PARTITIONS_FAULT_LIBRARY,
                         // A sanitized program would refuse a library loaded before its own.
                         "ASAN_OPTIONS=verify_asan_link_order=0"});
  ExpectFaultsMet(dir, fault);
  return run;
}

// Groups in a listing: each ends with an empty line, i.e. with CR LF right after a line end.
std::uint64_t CountGroups(const std::string& text) {
  std::uint64_t groups = 0;
  for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos;
       at = text.find("\r\n\r\n", at + 4)) {
    ++groups;
  }
  return groups;
}

TEST(EndToEnd, ListsThePartitionsAndSaysNothing) {
  const struct {
    const char* name;
    std::string input;
    std::string listing;
  } kCases[] = {
      {"one line", "3 2", kThreeIntoTwo},
      {"two lines", "3\r\n2\r\n", kThreeIntoTwo},
      {"text after the second number", "3 2 $$ \xff garbage", kThreeIntoTwo},
      {"empty input is N = K = 0", "", "\r\n"},
      {"only N is K = 0", "5", ""},
      {"hex input", "$3 0x2", kThreeIntoTwo},
      {"a token of 32 characters is one number", std::string(31, '0') + "3 2", kThreeIntoTwo},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(kIn, c.input);
    dir.Write(kOut, "old content that must go");
    RunResult run = RunIn(dir, {"--ignored", "arguments"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(SameBytes(dir.Read(kOut), c.listing));
  }
}

TEST(EndToEnd, CountsMatchTheStirlingNumbers) {
  for (auto [n, k] : {std::pair{10, 5}, {10, 10}, {12, 11}, {9, 2}}) {
    ScratchDir dir;
    dir.Write(kIn, std::to_string(n) + " " + std::to_string(k));
    RunResult run = RunIn(dir);
    ASSERT_EQ(run.status, 0);
    std::string listing = dir.Read(kOut);
    EXPECT_EQ(CountGroups(listing), Stirling2(n, k)) << n << " " << k;
    EXPECT_EQ(listing.size(), ListingBytes(n, k)) << n << " " << k;
  }
}

TEST(EndToEnd, SampleInputRuns) {
  ScratchDir dir;
  std::filesystem::copy_file(std::string(PARTITIONS_SAMPLE_DIR) + "/partitions.in", dir.File(kIn));
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(CountGroups(dir.Read(kOut)), Stirling2(5, 3));
}

// An input that cannot be opened: its code, and "partitions.out" neither created nor touched.
TEST(EndToEnd, UnopenableInputLeavesTheOutputAlone) {
  const struct {
    const char* name;
    const char* link_to;  // "partitions.in" is a symbolic link to this; none when null
    int code;
  } kCases[] = {
      {"missing", nullptr, 2},
      {"dangling link", "nowhere", 2},
      {"link that loops", kIn, ELOOP},  // 40 on Linux, 62 on macOS and FreeBSD
  };
  for (const auto& c : kCases) {
    for (bool old_output : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (old_output ? ", old output" : ", no output"));
      ScratchDir dir;
      if (c.link_to != nullptr) std::filesystem::create_symlink(c.link_to, dir.File(kIn));
      if (old_output) dir.Write(kOut, "old");
      EXPECT_TRUE(IsStop(RunIn(dir), c.code, CheckSite::kOpenInput));
      EXPECT_EQ(dir.Exists(kOut), old_output);
      if (old_output) {
        EXPECT_TRUE(SameBytes(dir.Read(kOut), "old"));
      }
    }
  }
}

TEST(EndToEnd, MalformedNumberStopsWith106AndAnEmptyOutput) {
  for (const char* input : {"3 q", "3 2x", "q 2", "3 +", "99999999999 1"}) {
    ScratchDir dir;
    dir.Write(kIn, input);
    dir.Write(kOut, "old");
    EXPECT_TRUE(IsStop(RunIn(dir), 106, CheckSite::kReadNumbers)) << input;
    EXPECT_TRUE(dir.Exists(kOut));
    EXPECT_EQ(dir.Read(kOut), "") << input;
  }
}

TEST(EndToEnd, InputDirectoryFailsOnRead) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File(kIn));
  EXPECT_TRUE(IsStop(RunIn(dir), 21, CheckSite::kReadNumbers));
  EXPECT_TRUE(dir.Exists(kOut));
  EXPECT_TRUE(SameBytes(dir.Read(kOut), ""));
}

TEST(EndToEnd, OutputDirectoryFailsOnCreate) {
  ScratchDir dir;
  dir.Write(kIn, "3 2");
  std::filesystem::create_directory(dir.File(kOut));
  EXPECT_TRUE(IsStop(RunIn(dir), 21, CheckSite::kOpenOutput));
  EXPECT_TRUE(SameBytes(dir.Read(kIn), "3 2"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File(kOut)));  // left as it was: empty
  EXPECT_TRUE(std::filesystem::is_empty(dir.File(kOut)));
}

TEST(EndToEnd, OutputThatIsTheInputIsRefusedBeforeAnythingIsTruncated) {
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    ScratchDir dir;
    dir.Write(kIn, "3 2\n");
    if (hard) {
      std::filesystem::create_hard_link(dir.File(kIn), dir.File(kOut));
    } else {
      std::filesystem::create_symlink(kIn, dir.File(kOut));
    }
    EXPECT_TRUE(IsStop(RunIn(dir), 16, CheckSite::kOpenOutput));
    EXPECT_TRUE(SameBytes(dir.Read(kIn), "3 2\n"));
  }
}

// The kinds of an existing "partitions.out" that holds more than the new listing: a plain file, a
// link to one, a file that another process has open for reading, and a sparse file, whose bytes
// take no disk blocks (a rule that looked at its blocks rather than its size would leave zero
// bytes after the listing), also one past 4 GiB, which 32-bit systems reach only through their
// large-file calls.
const char* const kOldOutputKinds[] = {"file", "link", "open elsewhere", "sparse",
                                       "sparse past 4 GiB"};

// Runs the program on "3 2" in `dir` over an old output of `kind`, by `run`; returns the file
// that holds the output's bytes (the link's target, for a link).
std::string RunOverOldOutput(const ScratchDir& dir, const std::string& kind,
                             const std::function<void()>& run) {
  dir.Write(kIn, "3 2");
  const std::string target = kind == "link" ? "target" : kOut;
  if (kind.starts_with("sparse")) {
    dir.Write(target, "");
    std::filesystem::resize_file(dir.File(target),
                                 kind == "sparse" ? 1000 : std::uintmax_t{5} << 30);
  } else {
    dir.Write(target, std::string(1000, 'x'));
  }
  if (target != kOut) std::filesystem::create_symlink(target, dir.File(kOut));
  int reader = kind == "open elsewhere" ? open(dir.File(kOut).c_str(), O_RDONLY) : -1;
  run();
  if (reader >= 0) close(reader);
  return target;
}

// An existing "partitions.out" of every kind is emptied before anything is written.
TEST(EndToEnd, ExistingOutputIsEmptiedBeforeAnythingIsWritten) {
  for (const std::string kind : kOldOutputKinds) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    RunResult run;
    const std::string target = RunOverOldOutput(dir, kind, [&] { run = RunIn(dir); });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameBytes(dir.Read(target), kThreeIntoTwo));
  }
}

// With its first write refused, an existing "partitions.out" of every kind is left empty.
TEST(EndToEnd, ExistingOutputWhoseFirstWriteIsRefusedIsLeftEmpty) {
  if (const std::string why = WhyNoFaults(); !why.empty()) GTEST_SKIP() << why;
  for (const std::string kind : kOldOutputKinds) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    RunResult run;
    const std::string target =
        RunOverOldOutput(dir, kind, [&] { run = RunWithFaults(dir, "write 1 -1 5"); });
    EXPECT_TRUE(IsStop(run, 5, CheckSite::kCloseOutput));  // its 36 bytes, at the close
    EXPECT_TRUE(SameBytes(dir.Read(target), ""));
  }
}

// A character device gets every statement at once, so the failure is caught in the search, at
// the first element, not when the file is closed. Linux's /dev/full refuses every write.
TEST(EndToEnd, FullDeviceFailsAsSoonAsAnythingIsWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/full", dir.File(kOut));
  dir.Write(kIn, "3 2");
  EXPECT_TRUE(IsStop(RunIn(dir), 28, CheckSite::kWriteElement));
  dir.Write(kIn, "5 0");  // writes nothing
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(EndToEnd, NullDeviceTakesTheListing) {
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/null", dir.File(kOut));
  dir.Write(kIn, "9 4");
  RunResult run = RunIn(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

// True when every folder from the root down to `path` lets others (a user who is neither owner
// nor in the group) pass through it.
bool OthersCanEnter(const std::filesystem::path& path) {
  for (std::filesystem::path at = std::filesystem::absolute(path);; at = at.parent_path()) {
    struct stat info;
    if (stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (at == at.root_path()) return true;
  }
}

// Why a child made by `setup` is not bound by permissions, or "" when it is: it must fail to
// open `unreadable`, a file that no one may read, with EACCES. A root that cannot really become
// another user (the root of a user namespace, with no such user mapped) is not bound, nor is a
// child under fakeroot, which keeps its user's own files readable to that user.
std::string WhyPermissionsDoNotBind(const ChildSetup& setup, const std::string& unreadable) {
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    setup();
    const int fd = open(unreadable.c_str(), O_RDONLY);
    _exit(fd < 0 && errno == EACCES ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 202) {
    return "the child cannot become the user nobody (a user namespace without that user?)";
  }
  return "permissions do not bind the child: under fakeroot a file stays readable to its owner, "
         "and a real root reads any";
}

// Permissions bind root only through another user: as root (or what seems root), the child runs
// as "nobody", from a copy of the program in the scratch directory (the build tree may be closed
// to that user). That user must be able to reach the scratch directory: when the temporary
// directory is private (as `mktemp -d` makes it), the scratch directories go to /tmp instead, or
// the test is skipped; so it is when the child, as the one user or the other, is not bound by
// permissions at all, saying why.
TEST(EndToEnd, PermissionDeniedStopsWith13) {
  const bool root = geteuid() == 0;
  std::string base = ScratchDir::DefaultBase();
  if (root && !OthersCanEnter(base)) base = "/tmp";
  if (root && !OthersCanEnter(base)) {
    GTEST_SKIP() << "the user nobody can reach neither " << ScratchDir::DefaultBase()
                 << " nor /tmp; set TMPDIR to a folder that others may enter";
  }
  ChildSetup as_user = [root] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(202);
  };
  {
    ScratchDir probe(base);
    namespace fs = std::filesystem;
    fs::permissions(probe.path(), fs::perms::owner_all | fs::perms::others_exec);
    probe.Write("unreadable", "");
    fs::permissions(probe.File("unreadable"), fs::perms::none);
    const std::string why = WhyPermissionsDoNotBind(as_user, probe.File("unreadable"));
    fs::permissions(probe.path(), fs::perms::owner_all);
    if (!why.empty()) GTEST_SKIP() << why;
  }
  for (bool input_side : {true, false}) {
    SCOPED_TRACE(input_side ? "input unreadable" : "output directory not writable");
    ScratchDir dir(base);
    std::filesystem::copy_file(PARTITIONS_PROGRAM, dir.File("partitions"));
    dir.Write(kIn, "3 2");
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    if (input_side) {
      fs::permissions(dir.File(kIn), fs::perms::none);
    } else {
      fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    }
    RunResult run = RunProgram(dir.File("partitions"), dir.path(), {}, as_user);
    EXPECT_TRUE(IsStop(run, 13, input_side ? CheckSite::kOpenInput : CheckSite::kOpenOutput));
    EXPECT_FALSE(dir.Exists(kOut));
    fs::permissions(dir.path(), fs::perms::owner_all);
  }
}

// The child may write no more than `bytes` to any file.
ChildSetup FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

// The listing for `input`, or its first 64 KiB: a run that ends normally or at that size (the
// reference that other runs are compared with; where it stopped is their tests' concern).
std::string ListingUpTo64KiB(const std::string& input) {
  ScratchDir full;
  full.Write(kIn, input);
  RunResult run = RunIn(full, {}, FileSizeLimit(65536));
  EXPECT_TRUE(run.status == 0 || run.status == 27) << input << ": " << run.out;
  return full.Read(kOut);
}

// The error line names the check where the limit was met: the search's for a buffer in mid-run
// (truncated inside it, or refused whole on a buffer boundary), written from level texts or element
// by element, the close's for the last buffer.
TEST(EndToEnd, FileSizeLimitStopsWith27KeepingExactlyWhatFitted) {
  const struct {
    const char* input;
    int limit;
    CheckSite site;
  } kCases[] = {{"3 2", 10, CheckSite::kCloseOutput},
                {"7 3", 1000, CheckSite::kWriteBatch},
                {"7 3", 1024, CheckSite::kWriteBatch},
                {"1000 999", 10000, CheckSite::kWriteBatch},  // longer than a batch
                {"1000 999", 8192, CheckSite::kWriteBatch},
                {"7000 6999", 20000, CheckSite::kWriteElement}};  // no room for level texts
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.input) + ", limit " + std::to_string(c.limit));
    std::string listing = ListingUpTo64KiB(c.input);
    ASSERT_GT(listing.size(), static_cast<std::size_t>(c.limit));
    ScratchDir dir;
    dir.Write(kIn, c.input);
    RunResult run = RunIn(dir, {}, FileSizeLimit(static_cast<rlim_t>(c.limit)));
    EXPECT_TRUE(IsStop(run, 27, c.site));
    EXPECT_TRUE(SameBytes(dir.Read(kOut), listing.substr(0, static_cast<std::size_t>(c.limit))));
  }
}

// Listings held against the model of the format and the order (listing_model.h), which shares no
// code with the program: whole where they are short, far into them under a file-size limit where
// they are long, so that every way the search writes is reached: partitions of one, two and more
// blocks of a copy (10 into 5 to 20 into 2, 33 to 57 bytes, and 20 into 10), a batch handed over
// from the shortest copies (13 into 11), partitions longer than a batch, which span them (1000
// into 998 and 999 into 499, 16 MiB of each), and a partition that spans batches after element
// n - 1 opens a block (701 into 700, its first such point about 2.9 MB in).
TEST(EndToEnd, ListingsAreTheModelsWholeOrFarIntoThem) {
  const struct {
    std::int32_t n, k;
    std::size_t limit;  // the file-size limit; none when 0
  } kCases[] = {{10, 5, 0},          {11, 6, 0},        {13, 3, 0},          {13, 11, 0},
                {20, 2, 0},          {20, 10, 8 << 20}, {701, 700, 8 << 20}, {1000, 998, 16 << 20},
                {999, 499, 16 << 20}};
  for (const auto& c : kCases) {
    const std::string input = std::to_string(c.n) + " " + std::to_string(c.k);
    SCOPED_TRACE(input + (c.limit != 0 ? ", limit " + std::to_string(c.limit) : ""));
    const std::string expected =
        ListingModel(c.n, c.k, c.limit != 0 ? c.limit : std::string::npos).Text();
    ScratchDir dir;
    dir.Write(kIn, input);
    const RunResult run =
        c.limit != 0 ? RunIn(dir, {}, FileSizeLimit(static_cast<rlim_t>(c.limit))) : RunIn(dir);
    if (c.limit != 0) {
      ASSERT_EQ(expected.size(), c.limit) << "the listing ends before the limit";
      EXPECT_TRUE(IsStop(run, 27, CheckSite::kWriteBatch));
    } else {
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(SameBytes(dir.Read(kOut), expected));
  }
}

// What a faulted run must leave in "partitions.out".
enum class Left {
  kWhole,   // the whole listing
  kPrefix,  // exactly the listing's first `bytes`
  kOld,     // the old output (kOldOutput below), untouched
  kNoFile,  // no file at all
};

// The old output that the rows with `old` set find in place.
const std::string kOldOutput(1000, 'x');

// Every system call the program makes, under every kind of fault the platform can give it (the
// preloaded os_call_faults): interrupted once, again and again, or and then failing; failing
// with an error number and without one (which must read as an I/O error, 5, never as success),
// also when an earlier call that failed has left its number behind; done in part and then going
// on or failing; making no progress. Each row is one run, with what it must end with: the status,
// the check whose error line it shows, and the exact bytes of "partitions.out". Every fault of a
// row must meet its call.
//
// The calls, in the order of a run: the null device's open for a closed standard stream (input, or
// error, where the line still reaches standard output); the input's open and its status; the
// output's open, its status, the truncation of an old output, and its status once more (is it a
// character device?); the reads; the writes of full buffers and the continuation of a write done in
// part; the write of the last buffer when the output is closed; the input's close and the output's.
// Opens are counted together (the input's is the first, or the second after the null device's), the
// rest per call. "3 2" reads in one call and writes its 36 bytes at the close; "7 3" writes 51 full
// buffers during the search and its last 94 bytes at the close.
//
// An old error number comes from a failure that the program passes over, with no other call made
// between it and the faulted one: a closed standard stream's (EBADF), before the null device's
// open; the output's status as a character device (which then is taken for a file), before the
// reads; the memory of the level texts refused (ENOMEM, "calloc 2"), which has the listing
// written element by element, before its writes and the input's close.
TEST(EndToEnd, EverySystemCallUnderEveryFault) {
  if (const std::string why = WhyNoFaults(); !why.empty()) GTEST_SKIP() << why;
  // What the program finds when it starts.
  enum Setup { kPlain, kOld, kInputClosed, kInputAndOutputClosed, kErrorClosed };
  // How a run ends: with status 0 and the whole listing, unless it stops with `status` at `site`
  // (whose line is lost when standard output is closed).
  struct Outcome {
    int status = 0;
    CheckSite site = {};
    Left left = Left::kWhole;
    std::size_t bytes = 0;  // for Left::kPrefix
  };
  const struct {
    const char* name;
    const char* input;
    const char* fault;  // CALL NTH RESULT ERRNO[; ...], "-" leaving errno as it was
    Setup setup = kPlain;
    Outcome outcome = {};
  } kRows[] = {
      // One row a case; a long one carries its outcome on a line of its own.
      // clang-format off
      // The null device for a closed standard input.
      {"null device: interrupted once", "3 2", "open 1 -1 4", kInputClosed},
      {"null device: interrupted twice", "3 2", "open 1 -1 4; open 2 -1 4", kInputClosed},
      {"null device: interrupted, then failing", "3 2", "open 1 -1 4; open 2 -1 24", kInputClosed,
       {24, CheckSite::kPrepareProcess, Left::kNoFile}},
      {"null device: failing", "3 2", "open 1 -1 24", kInputClosed,
       {24, CheckSite::kPrepareProcess, Left::kNoFile}},
      {"null device: failing without a number", "3 2", "open 1 -1 0", kInputClosed,
       {5, CheckSite::kPrepareProcess, Left::kNoFile}},
      {"null device: failing, leaving an old number", "3 2", "open 1 -1 -", kInputClosed,
       {5, CheckSite::kPrepareProcess, Left::kNoFile}},  // the closed descriptor's EBADF
      {"null device: failing, standard output closed too", "3 2",
       "open 1 -1 24", kInputAndOutputClosed,
       {24, CheckSite::kPrepareProcess, Left::kNoFile}},
      {"null device: failing for standard error", "3 2", "open 1 -1 24", kErrorClosed,
       {24, CheckSite::kPrepareProcess, Left::kNoFile}},
      // The input's open and status.
      {"input open: interrupted once", "3 2", "open 1 -1 4", kPlain},
      {"input open: interrupted twice", "3 2", "open 1 -1 4; open 2 -1 4", kPlain},
      {"input open: interrupted, then failing", "3 2", "open 1 -1 4; open 2 -1 13", kOld,
       {13, CheckSite::kOpenInput, Left::kOld}},
      {"input open: failing", "3 2", "open 1 -1 13", kOld, {13, CheckSite::kOpenInput, Left::kOld}},
      {"input open: failing without a number", "3 2", "open 1 -1 0", kPlain,
       {5, CheckSite::kOpenInput, Left::kNoFile}},
      {"input status: failing", "3 2", "fstat 1 -1 75", kPlain, {75, CheckSite::kOpenInput, Left::kNoFile}},
      {"input status: failing without a number", "3 2", "fstat 1 -1 0", kOld,
       {5, CheckSite::kOpenInput, Left::kOld}},
      // The output's open, its status and the truncation of an old output.
      {"output open: interrupted once", "3 2", "open 2 -1 4", kOld},
      {"output open: interrupted twice", "3 2", "open 2 -1 4; open 3 -1 4", kPlain},
      {"output open: interrupted, then failing", "3 2", "open 2 -1 4; open 3 -1 28", kPlain,
       {28, CheckSite::kOpenOutput, Left::kNoFile}},
      {"output open: failing", "3 2", "open 2 -1 30", kOld, {30, CheckSite::kOpenOutput, Left::kOld}},
      {"output open: failing without a number", "3 2", "open 2 -1 0", kPlain,
       {5, CheckSite::kOpenOutput, Left::kNoFile}},
      {"output status: failing", "3 2", "fstat 2 -1 75", kOld, {75, CheckSite::kOpenOutput, Left::kOld}},
      {"output status: failing without a number", "3 2", "fstat 2 -1 0", kOld,
       {5, CheckSite::kOpenOutput, Left::kOld}},
      {"truncation: interrupted once", "3 2", "ftruncate 1 -1 4", kOld},
      {"truncation: interrupted twice", "3 2", "ftruncate 1 -1 4; ftruncate 2 -1 4", kOld},
      {"truncation: interrupted, then failing", "3 2", "ftruncate 1 -1 4; ftruncate 2 -1 30", kOld,
       {30, CheckSite::kOpenOutput, Left::kOld}},
      {"truncation: failing", "3 2", "ftruncate 1 -1 30", kOld, {30, CheckSite::kOpenOutput, Left::kOld}},
      {"truncation: failing without a number", "3 2", "ftruncate 1 -1 0", kOld,
       {5, CheckSite::kOpenOutput, Left::kOld}},
      // Whether the output is a character device: a status that cannot be had is a file's.
      {"device status: failing", "7 3", "fstat 3 -1 75", kOld},
      {"device status: failing without a number", "3 2", "fstat 3 -1 0", kPlain},
      {"device status: failing, then a write", "7 3", "fstat 3 -1 75; write 2 -1 5", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 128}},  // a device would have had each element
      // The reads.
      {"read: interrupted once", "3 2", "read 1 -1 4", kPlain},
      {"read: interrupted twice", "3 2", "read 1 -1 4; read 2 -1 4", kPlain},
      {"read: interrupted, then failing", "3 2", "read 1 -1 4; read 2 -1 5", kPlain,
       {5, CheckSite::kReadNumbers, Left::kPrefix, 0}},
      {"read: interrupted, then failing without a number", "3 2",
       "read 1 -1 4; read 2 -1 -", kPlain,
       {5, CheckSite::kReadNumbers, Left::kPrefix, 0}},
      {"read: failing", "3 2", "read 1 -1 5", kPlain, {5, CheckSite::kReadNumbers, Left::kPrefix, 0}},
      {"read: failing without a number", "3 2", "read 1 -1 0", kPlain,
       {5, CheckSite::kReadNumbers, Left::kPrefix, 0}},
      {"read: failing, leaving an old number", "3 2", "fstat 3 -1 75; read 1 -1 -", kPlain,
       {5, CheckSite::kReadNumbers, Left::kPrefix, 0}},
      {"read: done in part, then the rest", "3 2", "read 1 1 -; read 2 2 -", kPlain},
      {"read: done in part, then failing", "3 2", "read 1 1 -; read 2 -1 5", kPlain,
       {5, CheckSite::kReadNumbers, Left::kPrefix, 0}},
      // The writes of full buffers during the search, and their continuation.
      {"write: interrupted once", "7 3", "write 3 -1 4", kPlain},
      {"write: interrupted twice", "7 3", "write 3 -1 4; write 4 -1 4", kPlain},
      {"write: interrupted, then failing", "7 3", "write 3 -1 4; write 4 -1 28", kPlain,
       {28, CheckSite::kWriteBatch, Left::kPrefix, 256}},
      {"write: interrupted, then failing without a number", "10 5",
       "write 5 -1 4; write 6 -1 -", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 512}},
      {"write: failing", "7 3", "write 3 -1 28", kPlain, {28, CheckSite::kWriteBatch, Left::kPrefix, 256}},
      {"write: failing without a number", "10 5", "write 5 -1 0", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 512}},
      {"write: failing, leaving an old number", "10 5", "calloc 2 -1 12; write 1 -1 -", kPlain,
       {5, CheckSite::kWriteElement, Left::kPrefix, 0}},  // written by element, ENOMEM left behind
      {"write: failing in a partition longer than a batch", "1000 999", "write 40 -1 5", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 39 * 128}},
      {"write: failing element by element, in an element", "7000 6999", "write 3 -1 5", kPlain,
       {5, CheckSite::kWriteElement, Left::kPrefix, 256}},
      {"write: failing element by element, at a line end", "7000 6999", "write 5 -1 5", kPlain,
       {5, CheckSite::kWriteLineEnd, Left::kPrefix, 512}},
      {"write: failing element by element, at the empty line", "103 103", "write 4 -1 5", kPlain,
       {5, CheckSite::kWriteGroupEnd, Left::kPrefix, 384}},  // a listing of four buffers exactly
      {"write: done in part, then the rest", "7 3", "write 3 50 -", kPlain},
      {"write: done in part several times", "7 3",
       "write 2 100 -; write 3 20 -; write 4 1 -; write 9 127 -", kPlain},
      {"write: done in part element by element", "300 1",
       "write 2 1 -; write 3 1 -; write 4 125 -; write 6 64 -", kPlain},
      {"write: done in part, then failing", "7 3", "write 3 50 -; write 4 -1 28", kPlain,
       {28, CheckSite::kWriteBatch, Left::kPrefix, 306}},
      {"write: no progress", "7 3", "write 3 0 -", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 256}},
      {"write: done in part, then no progress", "7 3", "write 3 50 -; write 4 0 -", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 306}},
      {"continuation: interrupted once", "7 3", "write 3 50 -; write 4 -1 4", kPlain},
      {"continuation: interrupted twice", "7 3",
       "write 3 50 -; write 4 -1 4; write 5 -1 4", kPlain},
      {"continuation: interrupted, then failing without a number", "7 3",
       "write 3 50 -; write 4 -1 4; write 5 -1 -", kPlain,
       {5, CheckSite::kWriteBatch, Left::kPrefix, 306}},
      // The last buffer, written when the output is closed.
      {"last buffer: interrupted once", "7 3", "write 52 -1 4", kPlain},
      {"last buffer: done in part, twice", "7 3", "write 52 10 -; write 53 1 -", kPlain},
      {"last buffer: failing", "3 2", "write 1 -1 28", kPlain,
       {28, CheckSite::kCloseOutput, Left::kPrefix, 0}},
      {"last buffer: failing without a number", "3 2", "write 1 -1 0", kPlain,
       {5, CheckSite::kCloseOutput, Left::kPrefix, 0}},
      {"last buffer: done in part, then failing", "7 3", "write 52 10 -; write 53 -1 28", kPlain,
       {28, CheckSite::kCloseOutput, Left::kPrefix, 51 * 128 + 10}},
      // The closes: never retried, since the descriptor is released even when close reports
      // a failure; the listing has reached the file either way.
      {"input close: interrupted", "3 2", "close 1 -1 4", kPlain, {4, CheckSite::kCloseInput, Left::kWhole}},
      {"input close: failing", "3 2", "close 1 -1 5", kPlain, {5, CheckSite::kCloseInput, Left::kWhole}},
      {"input close: failing without a number", "3 2", "close 1 -1 0", kPlain,
       {5, CheckSite::kCloseInput, Left::kWhole}},
      {"input close: failing, leaving an old number", "3 2", "calloc 2 -1 12; close 1 -1 -",
       kPlain, {5, CheckSite::kCloseInput, Left::kWhole}},
      {"output close: interrupted", "3 2", "close 2 -1 4", kPlain, {4, CheckSite::kCloseOutput, Left::kWhole}},
      {"output close: failing", "3 2", "close 2 -1 28", kPlain, {28, CheckSite::kCloseOutput, Left::kWhole}},
      {"output close: failing without a number", "3 2", "close 2 -1 0", kPlain,
       {5, CheckSite::kCloseOutput, Left::kWhole}},
      // clang-format on
  };
  std::map<std::string, std::string> listings;
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.name) + ": " + row.fault);
    if (listings.count(row.input) == 0) listings[row.input] = ListingUpTo64KiB(row.input);
    const std::string& listing = listings[row.input];
    const Outcome& outcome = row.outcome;
    ScratchDir dir;
    dir.Write(kIn, row.input);
    if (row.setup == kOld) dir.Write(kOut, kOldOutput);
    ChildSetup close_them;
    if (row.setup == kInputClosed) close_them = [] { close(0); };
    if (row.setup == kErrorClosed) close_them = [] { close(2); };
    if (row.setup == kInputAndOutputClosed) {
      close_them = [] {
        close(0);
        close(1);
      };
    }
    const RunResult run = RunWithFaults(dir, row.fault, close_them);
    if (outcome.status == 0) {
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, "");
    } else if (row.setup == kInputAndOutputClosed) {  // the line has nowhere to go
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, StopStatus(outcome.status));
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_TRUE(IsStop(run, outcome.status, outcome.site));
    }
    switch (outcome.left) {
      case Left::kWhole:
        EXPECT_TRUE(SameBytes(dir.Read(kOut), listing));
        break;
      case Left::kPrefix:
        ASSERT_LE(outcome.bytes, listing.size());
        EXPECT_TRUE(SameBytes(dir.Read(kOut), listing.substr(0, outcome.bytes)));
        break;
      case Left::kOld:
        EXPECT_TRUE(SameBytes(dir.Read(kOut), kOldOutput));
        break;
      case Left::kNoFile:
        EXPECT_FALSE(dir.Exists(kOut));
        break;
    }
    EXPECT_TRUE(SameBytes(dir.Read(kIn), row.input));
  }
  EXPECT_EQ(ListingUpTo64KiB("7 3").size(), 51u * 128 + 94);
}

// The address-space test below runs only where an address-space limit binds the program as it
// is: not under the sanitizers, which need far more address space, nor under an emulator, which
// does not pass the limit on. Elsewhere it is not built, rather than built to skip.
#if defined(__SANITIZE_ADDRESS__)
#define PARTITIONS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARTITIONS_SANITIZED 1
#endif
#endif
#if !defined(PARTITIONS_SANITIZED) && !defined(PARTITIONS_EMULATOR)

// The child may map no more than `bytes` of address space. Its standard error goes to the null
// device: the loader says there when it cannot map the program.
ChildSetup AddressSpaceLimit(rlim_t bytes) {
  return [bytes] {
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, 2);
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  };
}

// Why an address-space limit does not bind the program here, or "" when it does: tables of 16 MB
// (two million elements in one block, a listing of 15 MB) cannot be had in 8 MiB, unless the
// system keeps no such limit (macOS takes RLIMIT_AS and holds no one to it).
std::string WhyNoAddressSpaceLimit() {
  ScratchDir dir;
  dir.Write(kIn, "2000000 1");
  if (RunIn(dir, {}, AddressSpaceLimit(rlim_t{8} << 20)).status != 0) return "";
  return "the system does not hold the program to an address-space limit (RLIMIT_AS)";
}

// The least address space, to 64 KiB, under which the program runs `input` to its normal end:
// the loader, the C library and the tables all count, and differ from build to build.
std::uint64_t AddressSpaceToRun(const std::string& input) {
  ScratchDir dir;
  dir.Write(kIn, input);
  std::uint64_t fails = 0;
  std::uint64_t runs = std::uint64_t{256} << 20;
  EXPECT_EQ(RunIn(dir, {}, AddressSpaceLimit(runs)).status, 0) << input;
  while (runs - fails > (64u << 10)) {
    const std::uint64_t mid = fails + (runs - fails) / 2;
    (RunIn(dir, {}, AddressSpaceLimit(mid)).status == 0 ? runs : fails) = mid;
  }
  return runs;
}

// A shape whose level texts cannot be had under an address-space limit that leaves the program
// what it needs and some room beside (their memory is several times that room), the limit, and
// the first 128 KiB of its listing, from level texts.
struct TextsBeyondMemory {
  std::string input;
  std::uint64_t limit = 0;
  std::string listing;
};

void FindTextsBeyondMemory(TextsBeyondMemory* shape) {
  // What a run needs without level texts (one partition, K = N, is written by element), with
  // tables about as large as those of the shapes below (the margin covers the difference).
  const std::uint64_t needed = AddressSpaceToRun("4000 4000");
  shape->limit = needed + std::max<std::uint64_t>(4u << 20, needed / 4);
  // The fewest elements into one block fewer whose texts take three times the limit, by the
  // formula of doc/design.md: (N + 1) x (P + 100) bytes for partitions of P bytes.
  std::int64_t n = 100;
  auto texts = [](std::int64_t m) {
    return static_cast<std::uint64_t>(m + 1) * (PartitionBytes(m, m - 1) + 100);
  };
  while (n < 4000 && texts(n) < 3 * shape->limit) n += 100;
  ASSERT_GE(texts(n), 3 * shape->limit)
      << "the program needs " << needed << " bytes of address space: too many for this test";
  shape->input = std::to_string(n) + " " + std::to_string(n - 1);
  ScratchDir with_texts;
  with_texts.Write(kIn, shape->input);
  RunResult texts_run = RunIn(with_texts, {}, FileSizeLimit(2 * 65536));
  ASSERT_TRUE(IsStop(texts_run, 27, CheckSite::kWriteBatch));
  shape->listing = with_texts.Read(kOut);
}

// Without the memory of its level texts, the listing is written element by element, exact up to
// a file-size limit that ends the run, which then stops at an element's check rather than at the
// check after a batch of level texts.
TEST(EndToEnd, LevelTextsWithoutTheirMemoryAreWrittenByElement) {
  if (const std::string why = WhyNoAddressSpaceLimit(); !why.empty()) GTEST_SKIP() << why;
  TextsBeyondMemory shape;
  FindTextsBeyondMemory(&shape);
  if (HasFatalFailure()) return;
  SCOPED_TRACE(shape.input + ", address space " + std::to_string(shape.limit) + " bytes");
  ScratchDir dir;
  dir.Write(kIn, shape.input);
  const ChildSetup memory = AddressSpaceLimit(static_cast<rlim_t>(shape.limit));
  const ChildSetup size = FileSizeLimit(65536);
  RunResult run = RunIn(dir, {}, [&memory, &size] {
    memory();
    size();
  });
  // The write refused at the limit is that of the buffer after it.
  EXPECT_TRUE(IsStop(run, 27, ElementCheckAt(shape.listing, 65536 + 128)))
      << "the level texts' memory was had after all?";
  EXPECT_TRUE(SameBytes(dir.Read(kOut), shape.listing.substr(0, 65536)));
}

// The refused memory of the level texts leaves its error number behind: a write that then fails
// without one must still stop with the code of an I/O error.
TEST(EndToEnd, LevelTextsRefusedLeaveNoErrorNumberForAWrite) {
  if (const std::string why = WhyNoFaults(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = WhyNoAddressSpaceLimit(); !why.empty()) GTEST_SKIP() << why;
  TextsBeyondMemory shape;
  FindTextsBeyondMemory(&shape);
  if (HasFatalFailure()) return;
  SCOPED_TRACE(shape.input + ", address space " + std::to_string(shape.limit) + " bytes");
  ScratchDir stale;
  stale.Write(kIn, shape.input);
  RunResult run =
      RunWithFaults(stale, "write 3 -1 -", AddressSpaceLimit(static_cast<rlim_t>(shape.limit)));
  EXPECT_TRUE(IsStop(run, 5, ElementCheckAt(shape.listing, 3 * 128)));
  EXPECT_TRUE(SameBytes(stale.Read(kOut), shape.listing.substr(0, 2 * 128)));
}

#endif  // neither sanitized nor emulated

// Lets a reader thread blocked in opening the FIFO `path` for reading go on, when the program
// never opened it for writing: a writer that comes and goes ends the reader's wait, and its read
// then meets the end of the data.
void ReleaseFifoReader(const std::string& path, std::thread& reader) {
  int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  reader.join();
}

TEST(EndToEnd, PipeWhoseReaderLeavesStopsWith32) {
  ScratchDir dir;
  dir.Write(kIn, "10 4");
  ASSERT_EQ(mkfifo(dir.File(kOut).c_str(), 0600), 0);
  std::string received;
  std::thread reader([&dir, &received] {
    int fd = open(dir.File(kOut).c_str(), O_RDONLY);
    char some[100];
    ssize_t got = read(fd, some, sizeof some);
    if (got > 0) received.assign(some, static_cast<std::size_t>(got));
    close(fd);
  });
  RunResult run = RunIn(dir);
  ReleaseFifoReader(dir.File(kOut), reader);
  EXPECT_TRUE(IsStop(run, 32, CheckSite::kWriteBatch));
  // What the reader took before it left: the listing's start, exactly.
  ASSERT_FALSE(received.empty());
  EXPECT_TRUE(SameBytes(received, ListingModel(10, 4, received.size()).Text()));
  EXPECT_TRUE(SameBytes(dir.Read(kIn), "10 4"));
}

TEST(EndToEnd, PipeReadToTheEndGetsTheExactListing) {
  ScratchDir file;
  file.Write(kIn, "8 3");
  ASSERT_EQ(RunIn(file).status, 0);

  ScratchDir dir;
  dir.Write(kIn, "8 3");
  ASSERT_EQ(mkfifo(dir.File(kOut).c_str(), 0600), 0);
  std::string received;
  std::thread reader([&dir, &received] {
    int fd = open(dir.File(kOut).c_str(), O_RDONLY);
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
  });
  RunResult run = RunIn(dir);
  ReleaseFifoReader(dir.File(kOut), reader);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(SameBytes(received, file.Read(kOut)));
}

TEST(EndToEnd, AMillionElementsInOneBlock) {
  ScratchDir dir;
  dir.Write(kIn, "1000000 1");
  RunResult run = RunIn(dir);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(std::filesystem::file_size(dir.File(kOut)), PartitionBytes(1000000, 1));
}

TEST(EndToEnd, InputTooLargeForMemoryStopsWith12) {
  for (const char* input : {"2147483647 1", "1000000 500000", "2147483647 2147483647"}) {
    ScratchDir dir;
    dir.Write(kIn, input);
    EXPECT_TRUE(IsStop(RunIn(dir), 12, CheckSite::kReserveTables)) << input;
    EXPECT_TRUE(dir.Exists(kOut));
    EXPECT_TRUE(SameBytes(dir.Read(kOut), ""));
  }
}

// A closed standard stream is never taken by the program's files: with any of them closed, alone
// or together, the listing and the files after a failure are as with all three open, and the
// error line goes nowhere rather than into "partitions.out".
TEST(EndToEnd, ClosedStandardStreamsAreNeverTakenByTheFiles) {
  const std::vector<std::vector<int>> kClosed = {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : kClosed) {
    std::string name = "closed:";
    for (int fd : closed) name += static_cast<char>('0' + fd);
    SCOPED_TRACE(name);
    const bool output_closed = std::find(closed.begin(), closed.end(), 1) != closed.end();
    ChildSetup close_them = [&closed] {
      for (int fd : closed) close(fd);
    };

    ScratchDir good;
    good.Write(kIn, "3 2");
    RunResult run = RunIn(good, {}, close_them);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(SameBytes(good.Read(kOut), kThreeIntoTwo));
    EXPECT_TRUE(SameBytes(good.Read(kIn), "3 2"));

    ScratchDir bad;
    bad.Write(kIn, "q 2");
    run = RunIn(bad, {}, close_them);
    if (output_closed) {
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, 106);
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_TRUE(IsStop(run, 106, CheckSite::kReadNumbers));
    }
    EXPECT_TRUE(SameBytes(bad.Read(kOut), ""));
    EXPECT_TRUE(SameBytes(bad.Read(kIn), "q 2"));
  }
}

// Standard output is a pipe whose reader has gone: the error line cannot be written, and the
// process still ends with the code, not by SIGPIPE.
TEST(EndToEnd, BrokenStandardOutputDoesNotKillTheProcess) {
  ScratchDir dir;  // no "partitions.in": code 2
  ChildSetup broken_output = [] {
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[1], 1) < 0) _exit(203);
    close(fds[0]);
    close(fds[1]);
  };
  RunResult run = RunIn(dir, {}, broken_output);
  EXPECT_TRUE(run.exited) << "killed by signal " << run.status;
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(dir.Exists(kOut));
}

// The tables' storage as the manual page gives it: 4 bytes for each of R x S slots, R + 1 counts
// and N + 1 path entries, with R = min(N, K) rows of S = N - K + 1 slots (one slot when K > N).
std::uint64_t DocumentedStorageBytes(std::uint64_t n, std::uint64_t k) {
  std::uint64_t rows = n < k ? n : k;
  std::uint64_t slots = k <= n ? n - k + 1 : 1;
  return 4 * (rows * slots + rows + 1 + n + 1);
}

// The largest N whose storage fits in `limit` bytes, for K = 1 or K = N, by the manual page's
// formula.
std::uint64_t LargestFitting(bool k_is_n, std::uint64_t limit) {
  std::uint64_t low = 1;                        // fits
  std::uint64_t high = std::uint64_t{1} << 31;  // does not
  while (high - low > 1) {
    std::uint64_t mid = low + (high - low) / 2;
    (DocumentedStorageBytes(mid, k_is_n ? mid : 1) <= limit ? low : high) = mid;
  }
  return low;
}

// The start of the listing for K = 1 (one line of every element) or K = N (a line per element).
std::string ListingStart(bool k_is_n, std::size_t bytes) {
  std::string text;
  for (int e = 1; text.size() < bytes; ++e) text += std::to_string(e) + (k_is_n ? " \r\n" : " ");
  return text.substr(0, bytes);
}

// The 1 GiB limit is counted in bytes: on each side of it, for K = 1 and K = N, the input that
// still fits runs (stopped by a small file-size limit, with the listing's first bytes written),
// and the next one stops with 12 before anything is written.
TEST(EndToEndHeavy, StorageLimitIsExactlyTheDocumentedOne) {
  const std::uint64_t kLimit = std::uint64_t{1} << 30;
  for (bool k_is_n : {false, true}) {
    std::uint64_t n = LargestFitting(k_is_n, kLimit);
    SCOPED_TRACE((k_is_n ? "K = N, N = " : "K = 1, N = ") + std::to_string(n));
    ASSERT_GT(n, 1000000u);
    for (std::uint64_t input : {n, n + 1}) {
      ScratchDir dir;
      dir.Write(kIn, std::to_string(input) + " " + std::to_string(k_is_n ? input : 1));
      RunResult run = RunIn(dir, {}, FileSizeLimit(1000));
      if (input == n) {
        // The write that meets the limit is the buffer of bytes 896 .. 1023.
        EXPECT_TRUE(IsStop(run, 27, ElementCheckAt(ListingStart(k_is_n, 1024), 1024)));
        EXPECT_TRUE(SameBytes(dir.Read(kOut), ListingStart(k_is_n, 1000)));
      } else {
        EXPECT_TRUE(IsStop(run, 12, CheckSite::kReserveTables));
        EXPECT_TRUE(SameBytes(dir.Read(kOut), ""));
      }
    }
  }
}

// One element and 134217727 blocks: one row of tables, not K, so it runs and writes "1 " and
// empty lines until the file-size limit stops it.
TEST(EndToEnd, OneElementIntoVeryManyBlocksRuns) {
  ScratchDir dir;
  dir.Write(kIn, "1 134217727");
  RunResult run = RunIn(dir, {}, FileSizeLimit(1000));
  EXPECT_TRUE(IsStop(run, 27, CheckSite::kWriteLineEnd));
  std::string expected = "1 ";
  while (expected.size() < 1000) expected += "\r\n";
  EXPECT_TRUE(SameBytes(dir.Read(kOut), expected));
}

}  // namespace
}  // namespace partitions
