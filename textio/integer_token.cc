#include "textio/integer_token.h"

namespace partitions {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseIntegerToken(const char* text, std::int32_t length, std::int32_t* value) {
  std::int32_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < length && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == length) return false;  // a sign or marker with no digits

  // The magnitude is built in unsigned arithmetic, which cannot overflow in a signed sense; each
  // step checks the bound before it multiplies.
  std::uint32_t magnitude = 0;
  if (hex) {
    for (; i < length; ++i) {
      int digit = HexDigitValue(text[i]);
      if (digit < 0 || magnitude > 0x0FFFFFFFu) return false;
      magnitude = (magnitude << 4) | static_cast<std::uint32_t>(digit);
    }
  } else {
    // The largest magnitude allowed: 2147483647, or 2147483648 with a minus sign.
    const std::uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < length; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      std::uint32_t digit = static_cast<std::uint32_t>(text[i] - '0');
      if (magnitude > (limit - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
    }
  }
  // Two's complement: negation and the reinterpretation of the top bit happen on unsigned values.
  std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  *value = static_cast<std::int32_t>(bits);
  return true;
}

}  // namespace partitions
