#include "driver/common/gdi/format_text.h"

#include <algorithm>
#include <cstdint>

namespace {

class Writer {
 public:
  Writer(char* out, size_t capacity) : out_(out), limit_(capacity ? capacity - 1 : 0) {}
  bool full() const { return length_ >= limit_; }
  void put(char c) {
    if (length_ < limit_) out_[length_++] = c;
  }
  void text(const char* s) {
    while (*s && !full()) put(*s++);
  }
  void unsignedDecimal(uint32_t v, int width) {
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    for (int i = n; i < width; ++i) put('0');
    while (n) put(digits[--n]);
  }
  void signedDecimal(int32_t v, int width) {
    uint32_t magnitude = static_cast<uint32_t>(v);
    if (v < 0) {
      put('-');
      magnitude = 0u - magnitude;
    }
    unsignedDecimal(magnitude, width);
  }
  void hex(uint32_t v) {
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    int n = 0;
    do {
      digits[n++] = kDigits[v & 15];
      v >>= 4;
    } while (v);
    if (n < 2) digits[n++] = '0';
    while (n) put(digits[--n]);
  }
  // 24.8 fixed point; the fraction in thousandths rounded half up, trailing
  // zeros dropped.
  void fixed(int32_t v) {
    uint32_t magnitude = static_cast<uint32_t>(v);
    if (v < 0) {
      put('-');
      magnitude = 0u - magnitude;
    }
    unsignedDecimal(magnitude >> 8, 0);
    const uint32_t q = magnitude & 0xFF;
    if (!q) return;
    put('.');
    uint32_t t = (((q * 100000u) >> 8) + 50) / 100;
    for (uint32_t unit = 100; unit && t; unit /= 10) {
      put(static_cast<char>('0' + t / unit));
      t %= unit;
    }
  }
  int length() const {
    if (limit_ || length_) out_[length_] = 0;
    return static_cast<int>(length_);
  }

 private:
  char* out_;
  size_t limit_;
  size_t length_ = 0;
};

}  // namespace

int FormatTextV(char* out, size_t capacity, const char* format, va_list args) {
  if (!out || !capacity) return 0;
  Writer w(out, capacity);
  int width = 0;
  for (const char* p = format; p && *p && !w.full(); ++p) {
    if (*p != '%') {
      w.put(*p);
      continue;
    }
    char c = *++p;
    if (c >= '0' && c <= '9') {  // one width digit, then the conversion
      width = c - '0';
      c = *++p;
    }
    if (!c) break;
    switch (c) {
      case 'd': w.signedDecimal(va_arg(args, int32_t), width); break;
      case 'l': w.signedDecimal(va_arg(args, int32_t), 0); break;
      case 'u': w.unsignedDecimal(va_arg(args, uint32_t), 0); break;
      case 'f': w.fixed(va_arg(args, int32_t)); break;
      case 'x':
      case 'X': w.hex(va_arg(args, uint32_t)); break;
      case 'b': w.text(va_arg(args, int32_t) ? "true" : "false"); break;
      case 'c': w.put(static_cast<char>(va_arg(args, int32_t) & 0xFF)); break;
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s) w.text(s);
        break;
      }
      default: w.put(c); break;
    }
    width = 0;
  }
  return w.length();
}

int FormatText(char* out, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatTextV(out, capacity, format, args);
  va_end(args);
  return n;
}

int FormatDecimalTenths(int value, char* out) {
  const int64_t v = value;
  const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
  char digits[12];
  int n = 0;
  uint64_t whole = magnitude / 10;
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  int k = 0;
  if (v < 0) out[k++] = '-';
  while (n) out[k++] = digits[--n];
  out[k++] = '.';
  out[k++] = static_cast<char>('0' + magnitude % 10);
  out[k] = 0;
  return k;
}

int FormatScaledDecimal(char* out, int value) {
  const int v = value < 0 ? 0 : value > 99999 ? 99999 : value;
  int n = 0;
  bool any = false;
  for (int unit = 10000; unit >= 10; unit /= 10) {
    const int digit = v / unit % 10;
    if (digit || any) {
      out[n++] = static_cast<char>('0' + digit);
      any = true;
    }
  }
  if (!any) out[n++] = '0';
  out[n++] = '.';
  out[n++] = static_cast<char>('0' + v % 10);
  out[n] = 0;
  return n;
}

namespace {

// The digits at the start of text, saturated at limit.
int ReadDigits(const char* text, uint64_t limit, uint64_t* value) {
  int n = 0;
  uint64_t v = 0;
  for (; text && text[n] >= '0' && text[n] <= '9'; ++n) v = std::min<uint64_t>(v * 10 + (text[n] - '0'), limit);
  *value = v;
  return n;
}

}  // namespace

int ParseDecimalField(const char* text, unsigned short* out) {
  uint64_t v = 0;
  const int n = ReadDigits(text, 0xFFFF, &v);
  if (n && out) *out = static_cast<unsigned short>(v);
  return n;
}

int ParseCoordinateField(const char* text, unsigned short* out, int unit, int* printedLength) {
  uint64_t v = 0;
  const int n = ReadDigits(text, 0xFFFFFFFF, &v);
  if (!n) return 0;
  if (unit == 1) v = (v * 6000 + 1270) / 2540;
  else if (unit == 2) v = (v * 6000 + 500) / 1000;
  v = std::min<uint64_t>(v, 0xFFFF);
  if (out) *out = static_cast<unsigned short>(v);
  if (printedLength) {
    char digits[8];
    *printedLength = FormatText(digits, sizeof digits, "%u", static_cast<uint32_t>(v));
  }
  return n;
}
