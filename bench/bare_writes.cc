// The bare system calls of a listing: BYTES bytes (all zero) written to OUT in 128-byte writes from
// one aligned buffer, with nothing to compute. Usage: partitions_bare BYTES OUT. What the program
// takes beyond this is its own work. Exit status 0, or the error number of the failed call.

#include <cstdint>
#include <cstdlib>

#include "textio/os_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  long long bytes = std::atoll(argv[1]);
  OsFile out = kOsNoFile;
  if (std::int32_t code = OsOpenForWriting(argv[2], &out); code != 0) return code;
  alignas(128) static char data[128];
  for (; bytes > 0; bytes -= 128) {
    std::int32_t count = bytes < 128 ? static_cast<std::int32_t>(bytes) : 128;
    if (std::int32_t code = OsWrite(out, data, count); code != 0) return code;
  }
  return OsClose(out);
}
