#pragma once
// Fields of byte layouts that leave a process (cache files, records sent to
// another module): each is the bytes of a little-endian number, read and
// written only through get() and set(), so a layout built of them has
// alignment 1, no padding, and the same bytes on any machine.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/base/types.h"

namespace ze {

template <typename T>
struct Le {
  static_assert(std::is_integral_v<T>);
  BYTE b[sizeof(T)];

  T get() const {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = static_cast<std::make_unsigned_t<T>>((v << 8) | b[i]);
    return static_cast<T>(v);
  }
  void set(T value) {
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
      b[i] = static_cast<BYTE>(v & 0xFF);
      v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
  }
};

using Le16 = Le<uint16_t>;
using LeI16 = Le<int16_t>;
using Le32 = Le<uint32_t>;
using LeI32 = Le<int32_t>;
using Le64 = Le<uint64_t>;
static_assert(sizeof(Le16) == 2 && alignof(Le32) == 1 && sizeof(Le64) == 8);

// A zero-terminated UTF-16 text of at most N-1 characters in N units.
template <size_t N>
struct LeText {
  BYTE b[2 * N];

  WCHAR at(size_t i) const { return static_cast<WCHAR>(b[2 * i] | (b[2 * i + 1] << 8)); }
  // The text up to its terminator, never past the field.
  size_t length() const {
    size_t n = 0;
    while (n < N && at(n)) ++n;
    return n;
  }
  // Copies at most N-1 characters of `text` (stopping at a NUL) and
  // terminates; the rest of the field is cleared.
  void set(const WCHAR* text, size_t max = N - 1) {
    std::memset(b, 0, sizeof b);
    if (max > N - 1) max = N - 1;
    for (size_t i = 0; text && i < max && text[i]; ++i) {
      b[2 * i] = static_cast<BYTE>(text[i]);
      b[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
  }
  // The text as a string, as copy() gives it: at most N-1 characters.
  std::u16string str() const {
    const size_t n = length();
    std::u16string text(n < N ? n : N - 1, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = at(i);
    return text;
  }
  // Into `out` (size characters), terminated.
  size_t copy(WCHAR* out, size_t size) const {
    if (!out || size == 0) return 0;
    size_t n = length();
    if (n > size - 1) n = size - 1;
    for (size_t i = 0; i < n; ++i) out[i] = at(i);
    out[n] = 0;
    return n;
  }
};

// The same for a field of a byte buffer at a given place.
template <typename T>
T LoadLe(const BYTE* p) {
  Le<T> v;
  std::memcpy(v.b, p, sizeof v.b);
  return v.get();
}
template <typename T>
void StoreLe(BYTE* p, T value) {
  Le<T> v;
  v.set(value);
  std::memcpy(p, v.b, sizeof v.b);
}

}  // namespace ze
