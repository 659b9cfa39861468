// Fuzz target for the integer reader: arbitrary bytes as the input file, read token by token.
//
// Each value is checked against a conversion done apart from the program: the bytes are split
// into tokens here, and for a token of an optional sign and decimal or hexadecimal digits the
// standard library's std::from_chars decides the value and whether it fits. The sanitizers catch
// any overflow or out-of-bounds access on the way.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/integer_token.h"
#include "textio/test_channels.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view token) {
  std::fprintf(stderr, "%s: token '%.*s'\n", what, static_cast<int>(token.size()), token.data());
  std::abort();
}

// The value of `token`, or nothing when it is no valid integer.
std::optional<std::int32_t> ExpectedValue(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (!token.empty() && (token[0] == '$' || token[0] == 'x' || token[0] == 'X')) {
    base = 16;
    token.remove_prefix(1);
  } else if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    base = 16;
    token.remove_prefix(2);
  }
  if (token.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
  if (error != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  std::int64_t value;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    value = magnitude >= 0x80000000u ? static_cast<std::int64_t>(magnitude) - (std::int64_t{1} << 32)
                                     : static_cast<std::int64_t>(magnitude);
    if (negative) value = -value;  // -(-2^31) wraps to -2^31, as two's complement does
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return std::nullopt;
  value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

// The tokens of `data`: runs of codes 33 to 255 cut after 32 characters, up to the first code 26.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
