#include "textio/runtime_error.h"

std::uint32_t CheckSiteCode(const char* file, std::uint32_t line) {
  // Only the last path component counts, so the value does not depend on where the tree was built.
  const char* base = file;
  for (const char* p = file; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  // 32-bit FNV-1a of the file name, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  for (const char* p = base; *p != '\0'; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 16777619u;
  }
  std::uint32_t tag = (hash >> 16) ^ (hash & 0xFFFFu);
  return (tag << 16) | (line & 0xFFFFu);
}

void FormatRuntimeErrorLine(std::int32_t code, std::uint32_t site,
                            char (&text)[kRuntimeErrorLineLength]) {
  static constexpr char kTemplate[] = "Runtime error     at 00000000\r\n";
  static_assert(sizeof(kTemplate) - 1 == kRuntimeErrorLineLength);
  for (int i = 0; i < kRuntimeErrorLineLength; ++i) text[i] = kTemplate[i];
  // The code, right-aligned so that its last digit is the 17th character.
  std::uint32_t shown = static_cast<std::uint32_t>(code) & 0xFFu;
  int last = 16;
  do {
    text[last--] = static_cast<char>('0' + shown % 10);
    shown /= 10;
  } while (shown != 0);
  // The location in eight upper-case hex digits, characters 22 to 29.
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 8; ++i) {
    text[28 - i] = kHexDigits[(site >> (4 * i)) & 0xFu];
  }
}

int RuntimeErrorExitStatus(std::int32_t code) {
  int status = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFu);
  return status != 0 ? status : 255;
}
