#include "enumerator/partition_text.h"

#include "textio/os_file.h"

PartitionTexts Texts;

namespace {

std::int64_t DecimalDigits(std::int64_t value) {
  std::int64_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

std::size_t RoundUp(std::size_t bytes) {
  constexpr std::size_t kUnit = sizeof(ElementText);
  return (bytes + kUnit - 1) / kUnit * kUnit;
}

}  // namespace

std::int64_t PartitionTextBytes(std::int64_t n, std::int64_t k, std::int64_t cap) {
  std::int64_t bytes = 2 * (k + 1);
  for (std::int64_t x = 1; x <= n && bytes <= cap; ++x) bytes += DecimalDigits(x) + 1;
  return bytes;
}

void CopyLonger(char8_t* to, const char8_t* from, std::ptrdiff_t bytes) {
  std::memcpy(to, from, static_cast<std::size_t>(bytes));
}

bool ReservePartitionTexts(std::int64_t n, std::int64_t k, std::int64_t most) {
  OsRelease(Texts.memory);
  Texts = PartitionTexts{};
  // A level holds at most a partition's bytes, plus the room for an element's whole store and
  // for the copies that read and write past a text's end.
  const std::size_t stride =
      RoundUp(static_cast<std::size_t>(most) + sizeof(ElementText) + kCopyOverrun);
  const std::size_t levels = static_cast<std::size_t>(n + 1) * stride;
  const std::size_t level_lengths = RoundUp(static_cast<std::size_t>(n + 1) * sizeof(std::int32_t));
  const std::size_t line_lengths = RoundUp(static_cast<std::size_t>(k + 1) * sizeof(std::int32_t));
  const std::size_t elements = static_cast<std::size_t>(n + 1) * sizeof(ElementText);
  char* memory = static_cast<char*>(
      OsAllocateZeroed(levels + 2 * level_lengths + line_lengths + elements));
  if (memory == nullptr) return false;
  Texts.memory = memory;
  Texts.levels = reinterpret_cast<char8_t*>(memory);
  Texts.stride = static_cast<std::ptrdiff_t>(stride);
  char* at = memory + levels;
  Texts.level_length = reinterpret_cast<std::int32_t*>(at);
  Texts.level_cut = reinterpret_cast<std::int32_t*>(at += level_lengths);
  Texts.line_length = reinterpret_cast<std::int32_t*>(at += level_lengths);
  Texts.element = reinterpret_cast<ElementText*>(at += line_lengths);
  for (std::int64_t x = 1; x <= n; ++x) {
    ElementText& text = Texts.element[x];
    std::int64_t digits = DecimalDigits(x);
    std::int64_t rest = x;
    for (std::int64_t i = digits - 1; i >= 0; --i, rest /= 10) {
      text.text[i] = static_cast<char8_t>(u8'0' + rest % 10);
    }
    text.text[digits] = u8' ';
    text.text[digits + 1] = u8'\r';
    text.text[digits + 2] = u8'\n';
    text.length = static_cast<std::uint8_t>(digits + 1);
  }
  std::memcpy(Texts.Level(0), u8"\r\n", 2);
  Texts.level_length[0] = 2;
  return true;
}
