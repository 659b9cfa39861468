#include "bench/sink_os_file.h"

#include <cstdlib>

#include "platform/os_file.h"

namespace partitions {
namespace {
std::uint64_t SinkBytes = 0;
}  // namespace

std::uint64_t SinkBytesWritten() { return SinkBytes; }

std::int32_t OsStartProcess() { return 0; }

std::int32_t OsOpenForReading(const char*, OsFile* file) {
  *file = 3;
  return 0;
}

std::int32_t OsOpenForWriting(const char*, OsFile* file) {
  *file = 4;
  return 0;
}

std::int32_t OsRead(OsFile, char*, std::int32_t, std::int32_t* count) {
  *count = 0;
  return 0;
}

std::int32_t OsWrite(OsFile, const char*, std::int32_t count) {
  SinkBytes += static_cast<std::uint64_t>(count);
  return 0;
}

std::int32_t OsWritePieces(OsFile file, const char* data, std::int32_t piece, std::int32_t pieces) {
  return OsWriteEachPiece(file, data, piece, pieces);
}

std::int32_t OsClose(OsFile) { return 0; }
bool OsIsCharacterDevice(OsFile) { return false; }
void OsWriteStandardOutput(const char*, std::int32_t) {}
void* OsAllocateZeroed(std::size_t bytes) { return std::calloc(1, bytes); }
void OsRelease(void* memory) { std::free(memory); }
std::int32_t OsOutOfMemoryCode() { return 12; }
void OsExit(int status) { std::exit(status); }

}  // namespace partitions
