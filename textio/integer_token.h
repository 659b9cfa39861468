// Conversion of one input token to a signed 32-bit integer, as ReadInteger reads it.
//
// A token is an optional sign (+ or -) followed by either decimal digits (leading zeros allowed,
// the signed value within the 32-bit range) or a hexadecimal marker ($, x, X, 0x or 0X) and
// hexadecimal digits whose value fits in 32 bits, taken as two's complement, then negated for a
// minus sign. Any other text is malformed. No step of the conversion can overflow.

#ifndef TEXTIO_INTEGER_TOKEN_H_
#define TEXTIO_INTEGER_TOKEN_H_

#include <cstdint>

namespace partitions {

// Returns true and sets *value when text[0 .. length) is a valid integer; false otherwise.
bool ParseIntegerToken(const char* text, std::int32_t length, std::int32_t* value);

}  // namespace partitions

#endif  // TEXTIO_INTEGER_TOKEN_H_
