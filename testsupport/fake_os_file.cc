/*
 * Stands in for the operating system behind the Os calls, with files, handles, planned failures
 * and records all kept in one process-wide state. A test puts files and plans failures through the
 * FakeOs functions; the Os functions then consult those plans, change the files in memory and
 * record what was asked of them. An open hands out a handle that leads by name to the file's
 * content, so reads, writes and the device check need a handle that is still open. Plans and
 * records last until FakeOsReset, except that a failure planned for a numbered call is used up
 * when that call comes.
 */
#include "testsupport/fake_os_file.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/os_file.h"

namespace partitions {
namespace {

struct FakeFile {
  std::string content;
  bool character_device = false;
};

// Holds the file's name, not its content: two handles on one name see the same bytes, each with
// its own read position.
struct OpenFile {
  std::string name;
  bool writing = false;
  std::size_t read_position = 0;
};

struct FakeOs {
  std::map<std::string, FakeFile> files;
  std::map<OsFile, OpenFile> open;
  // Counts up and is not reused after a close, so a stale handle is not mistaken for a newer file
  // until a reset starts again at 3.
  OsFile next_handle = 3;
  std::map<std::string, std::int32_t> open_failures;
  std::map<int, std::int32_t> read_failures;
  std::map<int, std::int32_t> write_failures;
  std::map<int, std::int32_t> short_writes;
  std::int32_t close_failure = 0;
  std::int32_t start_failure = 0;
  // Negative means no limit; 0 is a real limit, under which no byte fits.
  std::int64_t size_limit = -1;
  std::int32_t size_limit_code = 0;
  std::int32_t read_chunk = 1 << 30;
  std::set<int> allocation_failures;
  int reads = 0;
  int writes = 0;
  int allocations = 0;
  std::vector<std::int32_t> write_sizes;
  std::vector<std::size_t> allocation_sizes;
  std::string standard_output;
  std::string exit_report;
};

FakeOs& Fake() {
  static FakeOs fake;
  return fake;
}

// What OsExit throws while FakeOsRunUntilExit runs, caught there; how many such runs are under way.
struct ExitThrown {
  int status;
};
// Kept outside FakeOs so that a FakeOsReset inside a run does not clear it, which would make
// OsExit end the whole test process.
int RunsUntilExit = 0;

// Takes the failure planned for `call`, if any.
std::int32_t TakeFailure(std::map<int, std::int32_t>& plan, int call) {
  auto it = plan.find(call);
  if (it == plan.end()) return 0;
  std::int32_t code = it->second;
  plan.erase(it);
  return code;
}

}  // namespace

void FakeOsReset() { Fake() = FakeOs{}; }

void FakeOsPutFile(const std::string& name, const std::string& content, bool character_device) {
  Fake().files[name] = FakeFile{content, character_device};
}

bool FakeOsHasFile(const std::string& name) { return Fake().files.count(name) != 0; }

std::string FakeOsFileContent(const std::string& name) {
  // A missing file gives the same empty string as an empty one; FakeOsHasFile tells them apart.
  auto it = Fake().files.find(name);
  return it == Fake().files.end() ? std::string() : it->second.content;
}

void FakeOsFailOpen(const std::string& name, std::int32_t code) {
  Fake().open_failures[name] = code;
}
void FakeOsFailRead(int call, std::int32_t code) { Fake().read_failures[call] = code; }
void FakeOsFailWrite(int call, std::int32_t code) { Fake().write_failures[call] = code; }
void FakeOsShortWrite(int call, std::int32_t bytes) { Fake().short_writes[call] = bytes; }
void FakeOsFailClose(std::int32_t code) { Fake().close_failure = code; }
void FakeOsFailAllocation(int call) { Fake().allocation_failures.insert(call); }
void FakeOsFailStart(std::int32_t code) { Fake().start_failure = code; }

void FakeOsLimitFileSize(std::int64_t bytes, std::int32_t code) {
  Fake().size_limit = bytes;
  Fake().size_limit_code = code;
}

void FakeOsReportAtExit(const std::string& name) { Fake().exit_report = name; }

void FakeOsSetReadChunk(std::int32_t bytes) { Fake().read_chunk = bytes; }

const std::vector<std::int32_t>& FakeOsWriteSizes() { return Fake().write_sizes; }
const std::vector<std::size_t>& FakeOsAllocationSizes() { return Fake().allocation_sizes; }
int FakeOsOpenFiles() { return static_cast<int>(Fake().open.size()); }
const std::string& FakeOsStandardOutput() { return Fake().standard_output; }

std::int32_t OsStartProcess() { return Fake().start_failure; }

std::int32_t OsOpenForReading(const char* name, OsFile* file) {
  FakeOs& fake = Fake();
  *file = kOsNoFile;
  // A planned failure comes before the check for the file, so its code is reported even when the
  // file is missing. The lookup adds a 0 entry for an unplanned name, which counts as no failure.
  if (std::int32_t code = fake.open_failures[name]; code != 0) return code;
  if (fake.files.count(name) == 0) return kFakeNoFileCode;
  *file = fake.next_handle++;
  fake.open[*file] = OpenFile{name, false, 0};
  return 0;
}

std::int32_t OsOpenForWriting(const char* name, OsFile* file) {
  FakeOs& fake = Fake();
  *file = kOsNoFile;
  if (std::int32_t code = fake.open_failures[name]; code != 0) return code;
  // Refused only while a reader has the file open. This must come before the content is cleared,
  // so that a refused open leaves the old bytes in place.
  for (const auto& [handle, open] : fake.open) {
    if (open.name == name && !open.writing) return kFakeBusyCode;
  }
  fake.files[name].content.clear();
  *file = fake.next_handle++;
  fake.open[*file] = OpenFile{name, true, 0};
  return 0;
}

std::int32_t OsRead(OsFile file, char* buffer, std::int32_t capacity, std::int32_t* count) {
  FakeOs& fake = Fake();
  *count = 0;
  // The call is counted even when it fails, and the read position stays put, so the next read
  // delivers the same bytes.
  if (std::int32_t code = TakeFailure(fake.read_failures, ++fake.reads); code != 0) return code;
  OpenFile& open = fake.open.at(file);
  const std::string& content = fake.files[open.name].content;
  std::size_t want =
      static_cast<std::size_t>(capacity < fake.read_chunk ? capacity : fake.read_chunk);
  std::size_t left = content.size() - open.read_position;
  // At the end of the content this is 0, and the read succeeds with a count of 0. With 10 bytes, a
  // chunk of 4 and a large buffer, reads give 4, 4, 2, then 0.
  std::size_t got = want < left ? want : left;
  content.copy(buffer, got, open.read_position);
  open.read_position += got;
  *count = static_cast<std::int32_t>(got);
  return 0;
}

std::int32_t OsWrite(OsFile file, const char* data, std::int32_t count) {
  FakeOs& fake = Fake();
  std::string& content = fake.files[fake.open.at(file).name].content;
  // One call after another until all of it is taken, as the real layers continue a write that
  // the system does in part.
  while (count > 0) {
    // Each pass counts as a call of its own, so a failure can be planned for the rest of a partial
    // write. A write of 10 cut to 4 at call 1 records sizes 10 and 6, and the 6 is call 2.
    const int call = ++fake.writes;
    fake.write_sizes.push_back(count);
    if (std::int32_t code = TakeFailure(fake.write_failures, call); code != 0) return code;
    std::int32_t take = count;
    if (auto it = fake.short_writes.find(call); it != fake.short_writes.end()) {
      take = it->second < count ? it->second : count;
      fake.short_writes.erase(it);
      if (take <= 0) return kFakeIoErrorCode;  // no progress: never a success
    }
    if (fake.size_limit >= 0) {
      // With a limit of 10 and 8 bytes held, a write of 5 appends 2 and returns the limit's code.
      // A write that fits exactly succeeds.
      std::size_t room = content.size() < static_cast<std::size_t>(fake.size_limit)
                             ? static_cast<std::size_t>(fake.size_limit) - content.size()
                             : 0;
      if (static_cast<std::size_t>(take) > room) {
        content.append(data, room);
        return fake.size_limit_code;
      }
    }
    content.append(data, static_cast<std::size_t>(take));
    data += take;
    count -= take;
  }
  return 0;
}

std::int32_t OsWritePieces(OsFile file, const char* data, std::int32_t piece, std::int32_t pieces) {
  return OsWriteEachPiece(file, data, piece, pieces);
}

std::int32_t OsClose(OsFile file) {
  FakeOs& fake = Fake();
  // The handle is gone even when the close reports a failure, so FakeOsOpenFiles no longer counts
  // it.
  fake.open.erase(file);
  return fake.close_failure;
}

bool OsIsCharacterDevice(OsFile file) {
  FakeOs& fake = Fake();
  return fake.files[fake.open.at(file).name].character_device;
}

void OsWriteStandardOutput(const char* data, std::int32_t count) {
  Fake().standard_output.append(data, static_cast<std::size_t>(count));
  if (RunsUntilExit > 0) return;  // a run that comes back: the test reads it from the record
  std::fwrite(data, 1, static_cast<std::size_t>(count), stderr);
  std::fflush(stderr);
}

void* OsAllocateZeroed(std::size_t bytes) {
  FakeOs& fake = Fake();
  fake.allocation_sizes.push_back(bytes);
  // The size is recorded and the call counted before a refusal, so later allocations keep their
  // numbers.
  if (fake.allocation_failures.erase(++fake.allocations) != 0) return nullptr;
  return std::calloc(1, bytes);
}

void OsRelease(void* memory) { std::free(memory); }

std::int32_t OsOutOfMemoryCode() { return kFakeOutOfMemoryCode; }

int FakeOsRunUntilExit(const std::function<void()>& body) {
  // Counted for as long as the run lasts, however it ends (a test's own exception too).
  struct Running {
    // A count rather than a flag, so that the end of a nested run leaves the outer one still under
    // way.
    Running() { ++RunsUntilExit; }
    ~Running() { --RunsUntilExit; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running;
  try {
    body();
  } catch (const ExitThrown& exit) {
    return exit.status;
  }
  return -1;
}

void OsExit(int status) {
  // The exception unwinds the frames back to FakeOsRunUntilExit; outside such a run the process
  // really ends, after the report if one was asked for.
  if (RunsUntilExit > 0) throw ExitThrown{status};
  FakeOs& fake = Fake();
  if (!fake.exit_report.empty()) {
    std::fprintf(stderr, "[exit %d %s=%s open=%d]", status, fake.exit_report.c_str(),
                 FakeOsFileContent(fake.exit_report).c_str(), FakeOsOpenFiles());
    std::fflush(stderr);
  }
  std::exit(status);
}

}  // namespace partitions
