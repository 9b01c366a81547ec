/*
 * Converts registry-style values between raw bytes and the one-line text form kept in INI files,
 * and hands the bytes to callers. Parsing splits the text at its first colon and decodes the rest
 * according to the kind; storing picks the kind from the type and falls back to hex where plain
 * text might not survive. Strings are held as little-endian UTF-16 bytes, normally with their
 * terminator, and numbers as four little-endian bytes. The functions share no state.
 */
#include "platform/files/typed_value.h"

#include <cstring>

#include "platform/strings/wide.h"

namespace ze::files {
namespace {

int HexDigit(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Two digits make a byte, so "4a0F" gives 0x4A 0x0F and an empty text gives no bytes. On a bad
// digit `out` keeps the bytes decoded so far.
bool FromHex(std::u16string_view s, std::vector<BYTE>& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int a = HexDigit(s[i]), b = HexDigit(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out.push_back(static_cast<BYTE>(a * 16 + b));
  }
  return true;
}

std::u16string ToHex(const std::vector<BYTE>& b) {
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string s;
  for (BYTE x : b) {
    s.push_back(kHex[x >> 4]);
    s.push_back(kHex[x & 15]);
  }
  return s;
}

std::vector<BYTE> Utf16Bytes(std::u16string_view s, bool terminate) {
  std::vector<BYTE> b;
  for (WCHAR c : s) {
    b.push_back(static_cast<BYTE>(c));
    b.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminate) b.insert(b.end(), {0, 0});
  return b;
}

}  // namespace

// Kinds are matched with regard to case. `v` may be partly changed when a hex payload fails, so
// use it only after true.
bool ParseTypedValue(std::u16string_view text, TypedValue& v) {
  // Only the first colon separates, so "SZ:a:b" holds the text "a:b".
  size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos) return false;
  std::u16string_view kind = text.substr(0, colon);
  std::u16string_view payload = text.substr(colon + 1);
  if (kind == u"SZ") {
    v.type = REG_SZ;
    v.bytes = Utf16Bytes(payload, true);
    return true;
  }
  if (kind == u"DWORD") {
    uint64_t n = 0;
    // Needs a digit after the prefix; a bare "0x" is read as decimal and fails at the 'x'.
    bool hex = payload.size() > 2 && payload[0] == u'0' && (payload[1] == u'x' || payload[1] == u'X');
    if (hex) payload.remove_prefix(2);
    if (payload.empty()) return false;
    for (WCHAR c : payload) {
      int d = HexDigit(c);
      if (d < 0 || (!hex && d > 9)) return false;
      n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
      // Checked after every digit, so n cannot overflow its 64 bits: 4294967295 passes and
      // 4294967296 is refused.
      if (n > 0xFFFFFFFFu) return false;
    }
    v.type = REG_DWORD;
    // Lowest byte first: "0x1F" is 31 and becomes 1F 00 00 00.
    v.bytes = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 24)};
    return true;
  }
  struct {
    const char16_t* kind;
    DWORD type;
  } static const kHexKinds[] = {{u"SZH", REG_SZ}, {u"BINARY", REG_BINARY}, {u"MULTI_SZ", REG_MULTI_SZ},
                                {u"EXPAND_SZ", REG_EXPAND_SZ}, {u"NONE", REG_NONE}};
  for (auto& k : kHexKinds) {
    if (kind == k.kind) {
      v.type = k.type;
      return FromHex(payload, v.bytes);
    }
  }
  return false;
}

std::u16string StoreTypedValue(const TypedValue& v) {
  switch (v.type) {
    case REG_DWORD:
      if (v.bytes.size() == 4) {
        // The top byte is widened to DWORD before the shift, which would otherwise reach the sign
        // bit of an int.
        DWORD n = v.bytes[0] | (v.bytes[1] << 8) | (v.bytes[2] << 16) | (static_cast<DWORD>(v.bytes[3]) << 24);
        return u"DWORD:" + ze::Utf8ToUtf16(std::to_string(n));
      }
      // A REG_DWORD that is not four bytes long keeps its bytes but reads back as REG_BINARY.
      return u"BINARY:" + ToHex(v.bytes);
    case REG_SZ: {
      // Plain text when it reads back the same; hex otherwise.
      bool plain = v.bytes.size() >= 2 && v.bytes.size() % 2 == 0 && v.bytes[v.bytes.size() - 1] == 0 &&
                   v.bytes[v.bytes.size() - 2] == 0;
      std::u16string text;
      // Stops before the terminator. A NUL inside the text is below 0x20 and sends the whole value
      // to hex, as surrogates do.
      for (size_t i = 0; plain && i + 2 < v.bytes.size(); i += 2) {
        WCHAR c = static_cast<WCHAR>(v.bytes[i] | (v.bytes[i + 1] << 8));
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) plain = false;
        text.push_back(c);
      }
      // The INI parser trims blanks at the end of a value, so text with blanks or quotes at either
      // end goes to hex: " A" is stored as "SZH:200041000000".
      if (plain && !text.empty() && (text.front() == u' ' || text.back() == u' ' || text.front() == u'"' ||
                                     text.front() == u'\'' || text.back() == u'"' || text.back() == u'\''))
        plain = false;
      return plain ? u"SZ:" + text : u"SZH:" + ToHex(v.bytes);
    }
    case REG_BINARY: return u"BINARY:" + ToHex(v.bytes);
    case REG_MULTI_SZ: return u"MULTI_SZ:" + ToHex(v.bytes);
    case REG_EXPAND_SZ: return u"EXPAND_SZ:" + ToHex(v.bytes);
    // Any other type keeps its bytes but reads back as REG_NONE.
    default: return u"NONE:" + ToHex(v.bytes);
  }
}

// The size and type are set before the size check, so a caller can ask with a size of 0, get
// ERROR_MORE_DATA and allocate *needed bytes. An empty value succeeds even with null data.
DWORD HandOutTypedValue(const TypedValue& v, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  if (!needed) return ERROR_INVALID_PARAMETER;
  *needed = static_cast<DWORD>(v.bytes.size());
  if (type) *type = v.type;
  if (size < v.bytes.size()) return ERROR_MORE_DATA;
  if (!v.bytes.empty()) {
    if (!data) return ERROR_INVALID_PARAMETER;
    std::memcpy(data, v.bytes.data(), v.bytes.size());
  }
  return ERROR_SUCCESS;
}

}  // namespace ze::files
