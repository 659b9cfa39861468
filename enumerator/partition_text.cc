#include "enumerator/partition_text.h"

#include "platform/os_file.h"

namespace partitions {

PartitionTexts Texts;

std::int64_t PartitionTextBytes(std::int64_t n, std::int64_t k, std::int64_t cap) {
  std::int64_t bytes = kLineEndBytes * (k + 1);
  for (std::int64_t x = 1; x <= n && bytes <= cap; ++x) {
    bytes += DecimalLength(static_cast<std::uint32_t>(x)) + 1;
  }
  return bytes;
}

void CopyLonger(char8_t* to, const char8_t* from, std::ptrdiff_t bytes) {
  std::memcpy(to, from, static_cast<std::size_t>(bytes));
}

namespace {

// Where each part of the texts lies in their one allocation, for n into k blocks whose partitions
// take at most `most` bytes. In 64 bits: for shapes far past the limit the sizes would not fit
// a 32-bit size_t.
struct TextsLayout {
  std::uint64_t stride;         // of a level
  std::uint64_t levels;         // levels 0 .. n
  std::uint64_t level_lengths;  // and as much again for the insertion points
  std::uint64_t line_lengths;
  std::uint64_t elements;  // with room after the last for a copy's overrun
  std::uint64_t Total() const { return levels + 2 * level_lengths + line_lengths + elements; }
};

TextsLayout LayoutFor(std::int64_t n, std::int64_t k, std::int64_t most) {
  const auto count = static_cast<std::uint64_t>(n + 1);
  TextsLayout layout;
  // A level holds at most a partition's bytes.
  layout.stride = LevelStride(static_cast<std::uint64_t>(most));
  layout.levels = count * layout.stride;
  layout.level_lengths = RoundUpToElementStores(count * sizeof(std::int32_t));
  layout.line_lengths =
      RoundUpToElementStores(static_cast<std::uint64_t>(k + 1) * sizeof(std::int32_t));
  layout.elements = count * sizeof(ElementText) + kCopyOverrun;
  return layout;
}

}  // namespace

std::int64_t PartitionTextsBytes(std::int64_t n, std::int64_t k) {
  // Every level is at least a partition's bytes, so a partition may take at most the limit's
  // share of one level; counting stops there, which keeps any n quick.
  const std::int64_t share = kMaxPartitionTextsBytes / (n + 1);
  const std::int64_t most = PartitionTextBytes(n, k, share);
  if (most > share) return kMaxPartitionTextsBytes + 1;
  const std::uint64_t total = LayoutFor(n, k, most).Total();
  return total > static_cast<std::uint64_t>(kMaxPartitionTextsBytes)
             ? kMaxPartitionTextsBytes + 1
             : static_cast<std::int64_t>(total);
}

bool ReservePartitionTexts(std::int64_t n, std::int64_t k) {
  OsRelease(Texts.memory);
  Texts = PartitionTexts{};
  const std::int64_t most = PartitionTextBytes(n, k, kMaxPartitionTextsBytes);
  const TextsLayout layout = LayoutFor(n, k, most);
  char* memory = static_cast<char*>(OsAllocateZeroed(static_cast<std::size_t>(layout.Total())));
  if (memory == nullptr) return false;
  Texts.memory = memory;
  Texts.levels = reinterpret_cast<char8_t*>(memory);
  Texts.stride = static_cast<std::ptrdiff_t>(layout.stride);
  char* at = memory + layout.levels;
  Texts.level_length = reinterpret_cast<std::int32_t*>(at);
  Texts.level_insertion = reinterpret_cast<std::int32_t*>(at += layout.level_lengths);
  Texts.line_length = reinterpret_cast<std::int32_t*>(at += layout.level_lengths);
  Texts.element = reinterpret_cast<ElementText*>(at + layout.line_lengths);
  for (std::int64_t x = 1; x <= n; ++x) {
    ElementText& text = Texts.element[x];
    const std::ptrdiff_t digits = PutDecimal(text.text, static_cast<std::uint32_t>(x));
    std::memcpy(text.text + digits, u8" \r\n", 3);
    text.length = static_cast<std::uint8_t>(digits + 1);
  }
  std::memcpy(Texts.Level(0), u8"\r\n", kLineEndBytes);
  Texts.level_length[0] = kLineEndBytes;
  return true;
}

}  // namespace partitions
