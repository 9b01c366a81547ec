#include "platform/strings/cjk_codepages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"
#include "platform/strings/locale.h"

namespace ze {
namespace {

const char* CharsetOf(UINT code_page) {
  switch (code_page) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    default: return nullptr;
  }
}

// One converter per code page for the process; iconv_t is not safe to
// share between threads, so conversions take the lock.
struct Converter {
  std::mutex lock;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

// `to_wide` selects the converter from the code page to UTF-16.
Converter& ConverterFor(UINT code_page, bool to_wide = false) {
  static Converter converters[2][5];
  static std::once_flag opened[2][5];
  static const UINT pages[5] = {932, 936, 949, 950, 1361};
  int i = 0;
  while (pages[i] != code_page) ++i;
  const int d = to_wide ? 1 : 0;
  std::call_once(opened[d][i], [&] {
    converters[d][i].cd = to_wide ? iconv_open("UTF-16LE", CharsetOf(code_page)) : iconv_open(CharsetOf(code_page), "UTF-16LE");
  });
  return converters[d][i];
}

// Windows reads these single bytes of 932, which iconv leaves undefined:
// 0x80 as U+0080, 0xA0 and 0xFD-0xFF as private-use characters.
struct SingleByte {
  BYTE byte;
  WCHAR c;
};
constexpr SingleByte k932Singles[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

const SingleByte* SingleOf(UINT code_page, BYTE byte) {
  if (code_page != 932) return nullptr;
  for (const SingleByte& s : k932Singles)
    if (s.byte == byte) return &s;
  return nullptr;
}

const SingleByte* SingleFor(UINT code_page, WCHAR c) {
  if (code_page != 932) return nullptr;
  for (const SingleByte& s : k932Singles)
    if (s.c == c) return &s;
  return nullptr;
}

size_t Iconv(iconv_t cd, const char* in, size_t in_size, char* out, size_t out_size, size_t* written) {
  char* in_p = const_cast<char*>(in);
  char* out_p = out;
  size_t in_left = in_size, out_left = out_size;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  *written = static_cast<size_t>(out_p - out);
  return r == static_cast<size_t>(-1) || in_left != 0 ? static_cast<size_t>(-1) : 0;
}

// The bytes of one character (one code unit or a surrogate pair); false
// when the code page has no such character. iconv also writes some
// characters as look-alikes that read back as another (U+00A5 as the
// backslash byte of 932, for one): those are refused, as Windows refuses
// look-alikes under WC_NO_BEST_FIT_CHARS.
bool ConvertOne(iconv_t to_bytes, iconv_t to_wide, const WCHAR* unit, size_t units, std::string* bytes) {
  char in[4];
  for (size_t i = 0; i < units; ++i) {
    in[2 * i] = static_cast<char>(unit[i] & 0xFF);
    in[2 * i + 1] = static_cast<char>(unit[i] >> 8);
  }
  char out[16], back[16];
  size_t n = 0, m = 0;
  if (Iconv(to_bytes, in, 2 * units, out, sizeof out, &n) != 0) return false;
  if (Iconv(to_wide, out, n, back, sizeof back, &m) != 0 || m != 2 * units || std::memcmp(in, back, m) != 0) return false;
  bytes->assign(out, n);
  return true;
}

}  // namespace

bool IsCjkCodePage(UINT code_page) { return CharsetOf(code_page) != nullptr; }

int CjkWideCharToMultiByte(UINT code_page, LPCWSTR text, int length, LPSTR out, int out_size, LPCSTR default_char,
                           BOOL* used_default) {
  if (!text || length == 0 || length < -1 || out_size < 0 || (out_size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Converter& converter = ConverterFor(code_page);
  Converter& reader = ConverterFor(code_page, true);
  if (converter.cd == reinterpret_cast<iconv_t>(-1) || reader.cd == reinterpret_cast<iconv_t>(-1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length == -1 ? wcslen(text) + 1 : static_cast<size_t>(length);
  std::string fallback = default_char ? std::string(default_char, strnlen(default_char, 2)) : std::string("?");
  std::string result;
  bool defaulted = false;
  {
    // Always the writer's lock first: the reader's own calls take only theirs.
    std::lock_guard<std::mutex> hold(converter.lock);
    std::lock_guard<std::mutex> hold_reader(reader.lock);
    std::string bytes;
    for (size_t i = 0; i < n;) {
      size_t units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ? 2 : 1;
      if (text[i] == 0) {
        bytes.assign(1, '\0');
      } else if (const SingleByte* single = SingleFor(code_page, text[i])) {
        bytes.assign(1, static_cast<char>(single->byte));
      } else if (!ConvertOne(converter.cd, reader.cd, text + i, units, &bytes)) {
        bytes = fallback;
        defaulted = true;
      }
      result += bytes;
      i += units;
    }
  }
  if (used_default) *used_default = defaulted ? TRUE : FALSE;
  if (result.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (out_size > 0) {
    if (result.size() > static_cast<size_t>(out_size)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(out, result.data(), result.size());
  }
  return static_cast<int>(result.size());
}

int CjkMultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size) {
  if (!text || length == 0 || length < -1 || out_size < 0 || (out_size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Converter& converter = ConverterFor(code_page, true);
  if (converter.cd == reinterpret_cast<iconv_t>(-1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  std::u16string result;
  {
    std::lock_guard<std::mutex> hold(converter.lock);
    iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    char* in_p = const_cast<char*>(text);
    size_t in_left = n;
    char buf[256];
    while (in_left > 0) {
      char* out_p = buf;
      size_t out_left = sizeof buf;
      size_t r = iconv(converter.cd, &in_p, &in_left, &out_p, &out_left);
      for (char* p = buf; p + 1 < out_p; p += 2)
        result.push_back(static_cast<WCHAR>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        // glibc's CP949 takes the two bytes of some invalid pairs (A2 E8) before it reports them.
        if (in_left == 0) {
          if (flags & MB_ERR_INVALID_CHARS) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
          }
          result.push_back(0xFFFD);
          break;
        }
        if (const SingleByte* single = SingleOf(code_page, static_cast<BYTE>(*in_p))) {
          result.push_back(single->c);
          ++in_p;
          --in_left;
          iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
          continue;
        }
        // A byte that starts no character, or a character cut at the end.
        if (flags & MB_ERR_INVALID_CHARS) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return 0;
        }
        result.push_back(0xFFFD);
        ++in_p;
        --in_left;
        iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }
  if (out_size > 0) {
    if (result.size() > static_cast<size_t>(out_size)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(out, result.data(), result.size() * sizeof(WCHAR));
  }
  return static_cast<int>(result.size());
}

}  // namespace ze

BOOL IsDBCSLeadByteEx(UINT code_page, BYTE c) {
  if (code_page == CP_ACP) code_page = GetACP();
  switch (code_page) {
    case 932:
      return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950:
      return c >= 0x81 && c <= 0xFE;
    case 1361:
      return (c >= 0x84 && c <= 0xD3) || (c >= 0xD8 && c <= 0xDE) || (c >= 0xE0 && c <= 0xF9);
    default:
      return FALSE;
  }
}
