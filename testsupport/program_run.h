// Runs the built program in a directory of its own, for the end-to-end tests. One source file
// per system: program_run_posix.cc, program_run_win32.cc.

#ifndef TESTSUPPORT_PROGRAM_RUN_H_
#define TESTSUPPORT_PROGRAM_RUN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

namespace partitions {

struct RunResult {
  bool exited = false;     // ended through exit, not killed by a signal
  int status = -1;         // exit status when exited, else the signal number
  std::string out;         // everything written to standard output
  bool timed_out = false;  // killed for running past its time
};

// What a test may change in the child just before the program starts (limits, user, standard
// streams). It runs in the child of fork(), so it may only make async-signal-safe calls: no
// allocation, no locks, no stdio. POSIX only: on Windows a setup is refused.
using ChildSetup = std::function<void()>;

// What every run of the program may take at most, so that a program that never stops fails its
// test at once rather than filling the disk or hanging: the bytes it may write to any file (past
// them a write fails, EFBIG; POSIX only, as Windows has no such limit) and the wall time it may
// run before it is killed (at least a second). The defaults are generous for the end-to-end
// tests' shapes; a test's own setup may set a lower file-size limit, and must not set a higher
// one (only root could, and the bound would then not hold).
struct RunBounds {
  std::uint64_t file_bytes = std::uint64_t{64} << 20;
  int seconds = 60;
};

// The child's environment: `inherited` (a null-ended list, as environ) with the `added` entries.
// An added name replaces the inherited entry of that name, but for LD_PRELOAD, which is
// extended: the added libraries first, then the inherited ones, as a package build's fakeroot or
// eatmydata must stay loaded. Nothing else inherited is dropped. POSIX only.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added,
                                          char* const* inherited);

// Runs `program` with `args` in `dir`, standard input from /dev/null, standard output captured,
// within `bounds`. A cross build that names an emulator starts the program through it.
// `environment` ("NAME=value" entries) is added to the child's environment, as ChildEnvironment
// makes it; POSIX only, as a setup is.
RunResult RunProgram(const std::string& program, const std::string& dir,
                     const std::vector<std::string>& args = {}, const ChildSetup& setup = {},
                     const std::vector<std::string>& environment = {},
                     const RunBounds& bounds = {});

// True when `program` is an ELF executable that names a program interpreter (the dynamic
// loader), which alone takes LD_PRELOAD: a statically linked program gets no preloaded library.
// POSIX only.
bool IsLinkedDynamically(const std::string& program);

}  // namespace partitions

#endif  // TESTSUPPORT_PROGRAM_RUN_H_
