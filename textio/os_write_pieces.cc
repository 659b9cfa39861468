// OsWritePieces as a loop over OsWrite, for the platform layers that have no faster way: the
// Windows one, the in-memory one for tests and the benchmark's sink.

#include "textio/os_file.h"

std::int32_t OsWritePieces(OsFile file, const char* data, std::int32_t piece, std::int32_t pieces) {
  for (std::int32_t i = 0; i < pieces; ++i, data += piece) {
    if (std::int32_t code = OsWrite(file, data, piece); code != 0) return code;
  }
  return 0;
}
