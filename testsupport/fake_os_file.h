// An in-memory platform layer for unit tests, linked in place of the real one (library
// fake_platform). Files live in a map by name. Calls can be made to fail with a chosen code, so
// tests can show what the channels do on each failure: the n-th read, write or allocation alone,
// or every open of a name, every close and every start; a write can be done in part, and files
// can be given a size limit.

#ifndef TESTSUPPORT_FAKE_OS_FILE_H_
#define TESTSUPPORT_FAKE_OS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace partitions {

// Forgets all files, open handles, planned failures and records. The channels are not touched:
// a test binds them again (ResetChannels in test_channels.h does both).
void FakeOsReset();

// Creates or replaces a file. A character device gets every write at once from the channel.
void FakeOsPutFile(const std::string& name, const std::string& content,
                   bool character_device = false);
bool FakeOsHasFile(const std::string& name);
std::string FakeOsFileContent(const std::string& name);

// Failures, each with the code to report. Calls are counted from 1 since the last reset.
void FakeOsFailOpen(const std::string& name, std::int32_t code);
void FakeOsFailRead(int call, std::int32_t code);
void FakeOsFailWrite(int call, std::int32_t code);
void FakeOsFailClose(std::int32_t code);
void FakeOsFailStart(std::int32_t code);
// The `call`-th write call takes only its first `bytes` (fewer when it is asked for fewer), as a
// write that the system does only in part: the layer goes on with the rest in the next call, as
// the real layers do, and a call that takes nothing fails with kFakeIoErrorCode.
void FakeOsShortWrite(int call, std::int32_t bytes);
// The `call`-th allocation (from 1) gives no memory.
void FakeOsFailAllocation(int call);
// Files stop growing at `bytes`: a write beyond is done in part, then refused with `code`. There
// is no limit until this is called.
void FakeOsLimitFileSize(std::int64_t bytes, std::int32_t code);
// The most bytes one read delivers; until this is called, as many as asked.
void FakeOsSetReadChunk(std::int32_t bytes);

// The size asked of every write call made to a file, in order: a write done in part is followed
// by the call for its rest.
const std::vector<std::int32_t>& FakeOsWriteSizes();
// The bytes asked of every allocation, in order, refused ones too.
const std::vector<std::size_t>& FakeOsAllocationSizes();
// Number of files open now.
int FakeOsOpenFiles();
// What was written to standard output. Outside FakeOsRunUntilExit it is copied to standard
// error too, where death tests can match it.
const std::string& FakeOsStandardOutput();

// Runs body until it returns, or until it ends the process through OsExit, which then comes back
// here instead of exiting: by an exception of the test support's own, so that the frames in
// between are left as C++ leaves them, their destructors run. Returns the exit status, or -1 when
// body returned. Nothing between may catch every exception (the program's code catches none).
int FakeOsRunUntilExit(const std::function<void()>& body);

// When the process exits, standard error gets "[exit STATUS NAME=CONTENT open=FILES]" for file
// `name`, so death tests can see what the file held at the end and how many files were open.
void FakeOsReportAtExit(const std::string& name);

// The code that the fake reports for missing memory.
inline constexpr std::int32_t kFakeOutOfMemoryCode = 12;
// The code that the fake reports for opening for writing a file open for reading.
inline constexpr std::int32_t kFakeBusyCode = 16;
// The code that the fake reports for a write that takes nothing.
inline constexpr std::int32_t kFakeIoErrorCode = 5;
// The code that the fake reports for opening a missing file for reading.
inline constexpr std::int32_t kFakeNoFileCode = 2;

}  // namespace partitions

#endif  // TESTSUPPORT_FAKE_OS_FILE_H_
