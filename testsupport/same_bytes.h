// Compares two listings, or any two file contents, so that a failure says where they part:
// both sizes, the first offset at which they differ and a short excerpt of each around it,
// rather than both texts whole (a listing may be megabytes).

#ifndef TESTSUPPORT_SAME_BYTES_H_
#define TESTSUPPORT_SAME_BYTES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

namespace partitions {

namespace same_bytes_internal {

// `text`[from, from + count) with CR, LF and other unprintable bytes written as escapes.
inline std::string Excerpt(const std::string& text, std::size_t from, std::size_t count) {
  std::string shown;
  for (std::size_t i = from; i < text.size() && i < from + count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c < 32 || c >= 127 || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace same_bytes_internal

// Success when `actual` and `expected` hold the same bytes.
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto parted = std::mismatch(
      actual.begin(),
      actual.begin() + static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
      expected.begin());
  const std::size_t at = static_cast<std::size_t>(parted.first - actual.begin());
  constexpr std::size_t kBefore = 24;
  constexpr std::size_t kAfter = 40;
  const std::size_t from = at > kBefore ? at - kBefore : 0;
  using same_bytes_internal::Excerpt;
  return ::testing::AssertionFailure()
         << actual.size() << " bytes, expected " << expected.size() << "; first difference at byte "
         << at << " (excerpts from byte " << from << ")\n  actual:   \""
         << Excerpt(actual, from, at - from + kAfter) << "\"\n  expected: \""
         << Excerpt(expected, from, at - from + kAfter) << "\"";
}

}  // namespace partitions

#endif  // TESTSUPPORT_SAME_BYTES_H_
