// Fuzz target for the integer reader: arbitrary bytes as the input file, read token by token.
//
// Each value is checked against a conversion done apart from the program: the bytes are split
// into tokens here, a regular expression of the valid shapes decides the sign, the marker and the
// digits, and the standard library's std::from_chars decides the value and whether it fits. The
// sanitizers catch any overflow or out-of-bounds access on the way.

#include "textio/integer_token.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/test_channels.h"

namespace partitions {
namespace {

[[noreturn]] void Fail(const char* what, std::string_view token) {
  std::fprintf(stderr, "%s: token '%.*s'\n", what, static_cast<int>(token.size()), token.data());
  std::abort();
}

// The shapes of a valid token, as a regular expression: an optional sign, then decimal digits
// or a hexadecimal marker and hexadecimal digits. Written from the token rules, not from the
// reader's code: 1 the sign, 2 the decimal digits, 3 the marker, 4 the hexadecimal digits.
const std::regex& TokenShape() {
  static const std::regex shape("([+-]?)(?:([0-9]+)|(\\$|x|X|0x|0X)([0-9A-Fa-f]+))");
  return shape;
}

// The value of `token`, or nothing when it is no valid integer. The digits' value, and whether
// it is in range, come from std::from_chars.
std::optional<std::int32_t> ExpectedValue(std::string_view token) {
  std::match_results<std::string_view::const_iterator> parts;
  if (!std::regex_match(token.begin(), token.end(), parts, TokenShape())) return std::nullopt;
  const bool negative = parts[1].str() == "-";
  const bool hex = parts[3].matched;
  const std::string digits = hex ? parts[4].str() : parts[2].str();
  std::uint64_t magnitude = 0;
  auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hex ? 16 : 10);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (hex) {
    // Any 32-bit pattern, read as two's complement, then negated (so -$80000000 stays -2^31).
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    std::int64_t value = magnitude >= 0x80000000u
                             ? static_cast<std::int64_t>(magnitude) - (std::int64_t{1} << 32)
                             : static_cast<std::int64_t>(magnitude);
    if (negative) value = -value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  // The signed value must lie in the 32-bit range; magnitudes beyond 2^31 cannot.
  if (magnitude > (std::uint64_t{1} << 31)) return std::nullopt;
  std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The tokens of `data`: runs of codes 33 to 255 split after 32 characters, up to the first code 26.
std::vector<std::string_view> SplitTokens(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (true) {
    while (at < data.size() && static_cast<unsigned char>(data[at]) <= 32) ++at;
    if (at == data.size()) break;
    std::size_t start = at;
    while (at < data.size() && at - start < 32 && static_cast<unsigned char>(data[at]) > 32) ++at;
    tokens.push_back(data.substr(start, at - start));
  }
  return tokens;
}

void CheckConversion(std::string_view token) {
  std::int32_t value = 0;
  bool valid = ParseIntegerToken(token.data(), static_cast<std::int32_t>(token.size()), &value);
  std::optional<std::int32_t> expected = ExpectedValue(token);
  if (valid != expected.has_value()) Fail("validity differs", token);
  if (valid && value != *expected) Fail("value differs", token);
}

// One input: the converter, then the reader over the whole input.
int FuzzIntegerReader(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  // The converter alone, on the first bytes as one token, whatever they are.
  CheckConversion(std::string_view(bytes).substr(0, 40));

  // The reader over the whole input as a file, delivered in chunks of 1 to 128 bytes.
  ResetChannels();
  FakeOsPutFile("in", bytes);
  FakeOsSetReadChunk(size == 0 ? 128 : 1 + data[0] % 128);
  OpenForReading(InputText);
  for (std::string_view token : SplitTokens(bytes)) {
    PendingIoError = 0;
    std::int32_t value = ReadInteger(InputText);
    std::optional<std::int32_t> expected = ExpectedValue(token);
    if (expected.has_value()) {
      if (PendingIoError != 0 || value != *expected) Fail("read differs", token);
    } else if (PendingIoError != kMalformedNumber) {
      Fail("malformed token not reported", token);
    }
  }
  PendingIoError = 0;
  if (ReadInteger(InputText) != 0 || PendingIoError != 0) Fail("data does not end", "");
  Close(InputText);
  return 0;
}

}  // namespace
}  // namespace partitions

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return partitions::FuzzIntegerReader(data, size);
}
