// The CJK code pages that fonts named in an East Asian encoding need.

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

// What one conversion gave back: the returned count, exactly that many output bytes, and the
// default-character flag.
struct Converted {
  int result;
  std::string bytes;
  BOOL defaulted;
};

Converted Convert(UINT cp, std::u16string text, int length) {
  char out[16] = {};
  // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails both comparisons.
  BOOL used = 7;
  int n = WideCharToMultiByte(cp, 0, text.c_str(), length, out, sizeof out, nullptr, &used);
  // The explicit length keeps the terminating NUL inside the string; a result of 0 gives an empty
  // one.
  return {n, std::string(out, n > 0 ? n : 0), used};
}

}  // namespace

TEST(CjkCodePages, CharactersAndTheDefaultCharacter) {
  struct Case {
    const char* name;
    UINT cp;
    char16_t c;
    const char* bytes;
    bool defaulted;
  };
  const Case cases[] = {
      {"Shift-JIS kanji", 932, 0x4E00, "\x88\xEA", false},
      {"Shift-JIS hiragana", 932, 0x3042, "\x82\xA0", false},
      {"Shift-JIS half-width katakana", 932, 0xFF71, "\xB1", false},
      {"GBK", 936, 0x4E00, "\xD2\xBB", false},
      {"Unified Hangul", 949, 0xAC00, "\xB0\xA1", false},
      {"Big5", 950, 0x4E00, "\xA4\x40", false},
      {"Johab", 1361, 0xAC00, "\x88\x61", false},
      {"ASCII", 932, u'A', "A", false},
      {"Thai in Shift-JIS", 932, 0x0E01, "?", true},
      {"Hangul in Big5", 950, 0xAC00, "?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the glyph code asks: the terminator included.
    Converted r = Convert(c.cp, std::u16string(1, c.c), -1);
    // The terminator is counted too: a two-byte kanji gives a result of 3, the half-width katakana
    // 2.
    std::string expected = std::string(c.bytes) + '\0';
    EXPECT_EQ(r.result, int(expected.size()));
    EXPECT_EQ(r.bytes, expected);
    EXPECT_EQ(r.defaulted, c.defaulted ? TRUE : FALSE);
  }
}

TEST(CjkCodePages, SizesAndBuffers) {
  const std::u16string text = u"A\u4e00\u3042";
  // With no buffer the call only measures: one byte for A and two for each of the others, 1 + 2 +
  // 2 = 5.
  EXPECT_EQ(WideCharToMultiByte(932, 0, text.c_str(), 3, nullptr, 0, nullptr, nullptr), 5);
  char small[4];
  // One byte short of the 5 needed, so the call returns 0 rather than a partial count.
  EXPECT_EQ(WideCharToMultiByte(932, 0, text.c_str(), 3, small, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char out[8];
  BOOL used = TRUE;
  // Thai has no place in this code page, so the caller's own default character replaces the usual
  // question mark.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u0e01", 1, out, 8, "*", &used), 1);
  EXPECT_EQ(out[0], '*');
  EXPECT_TRUE(used);
  // A lone surrogate has no character in any code page.
  EXPECT_EQ(WideCharToMultiByte(949, 0, u"\xd800", 1, out, 8, nullptr, &used), 1);
  EXPECT_EQ(out[0], '?');
  // Null text with a non-zero length is a bad parameter, not an empty conversion.
  EXPECT_EQ(WideCharToMultiByte(950, 0, nullptr, 1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Code pages the system does not know still fail.
  EXPECT_EQ(WideCharToMultiByte(12345, 0, u"A", 1, out, 8, nullptr, nullptr), 0);
}
