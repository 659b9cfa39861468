#include "textio/runtime_error.h"

namespace partitions {

void FormatRuntimeErrorLine(std::int32_t code, std::uint32_t location,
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
    text[28 - i] = kHexDigits[(location >> (4 * i)) & 0xFu];
  }
}

int RuntimeErrorExitStatus(std::int32_t code) {
  int status = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFu);
  return status != 0 ? status : 255;
}

}  // namespace partitions
