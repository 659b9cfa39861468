// The floor for the program's wall time: copies a file in the program's write pattern, 128-byte
// writes, reading it in large chunks. Usage: partitions_floor IN OUT. Exit status 0, or the
// error number of the failed call.

#include <cstdint>

#include "textio/os_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  OsFile in = kOsNoFile;
  OsFile out = kOsNoFile;
  if (std::int32_t code = OsOpenForReading(argv[1], &in); code != 0) return code;
  if (std::int32_t code = OsOpenForWriting(argv[2], &out); code != 0) return code;
  // A multiple of 128, so a full buffer is written out whole; aligned as the program's buffer is.
  alignas(128) static char data[1 << 16];
  std::int32_t held = 0;       // bytes read but not yet written
  for (;;) {
    std::int32_t got = 0;
    if (std::int32_t code = OsRead(in, data + held, sizeof data - held, &got); code != 0) {
      return code;
    }
    held += got;
    std::int32_t at = 0;
    for (; held - at >= 128; at += 128) {
      if (std::int32_t code = OsWrite(out, data + at, 128); code != 0) return code;
    }
    if (got == 0) {
      if (held > at) {
        if (std::int32_t code = OsWrite(out, data + at, held - at); code != 0) return code;
      }
      break;
    }
    for (std::int32_t i = at; i < held; ++i) data[i - at] = data[i];
    held -= at;
  }
  OsClose(in);
  return OsClose(out);
}
