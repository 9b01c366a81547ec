#pragma once
// Fuzz input as UTF-16 text: byte pairs, low byte first.

#include <cstddef>
#include <cstdint>
#include <string>

inline std::u16string FuzzText(const uint8_t* data, size_t size) {
  std::u16string t(size / 2, u'\0');
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  return t;
}

// ASCII bytes widen one to one, which reaches the parsers' syntax faster.
inline std::u16string FuzzAsciiText(const uint8_t* data, size_t size) { return std::u16string(data, data + size); }
