/*
 * Checks text conversion between UTF-16, UTF-8 and the Windows code pages, then formatting,
 * bounded string calls, locale data, version reports and the worker count. Most tests run a table
 * of inputs and expected results through one call. The default locales are shared state: CP_ACP
 * and CP_OEMCP follow the system locale, so a test that sets one puts it back by passing 0. The
 * widest test runs a Python script for each code page and compares its codec with the conversions
 * here.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/strings/cjk_codepages.h"
#include "platform/strings/format.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/system/version.h"

TEST(CodePages, Utf8AndUtf16RoundTrip) {
  // The literal is split before the e because a hex escape takes in as many hex digits as follow
  // it.
  const char* text = "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x96\xa8";  // two-byte and four-byte sequences
  // A length of -1 means the input ends at its NUL, and the result then counts the terminator.
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  ASSERT_EQ(n, 9);  // 5 + space + surrogate pair + NUL
  WCHAR wide[16];
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 16), 9);
  // The character is U+1F5A8: less 0x10000 that leaves 0xF5A8, whose upper bits, 0x3D, are added
  // to 0xD800 for the first half of the pair.
  EXPECT_EQ(wide[6], 0xD83D);
  EXPECT_EQ(wide[8], 0);
  // Too small: 0 and ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char back[32];
  // The UTF-8 form is 12 bytes, 13 with the terminator, although the wide form has nine units.
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 32, nullptr, nullptr), static_cast<int>(std::strlen(text) + 1));
  EXPECT_STREQ(back, text);
  // An explicit length converts no terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide + 2, 2, nullptr, 0, nullptr, nullptr), 4);

  // Invalid input: U+FFFD, or failure when asked.
  const char bad[] = "a\xff" "b";
  // The bad byte takes up one unit of its own, so three bytes still give three characters and the
  // b after it is kept.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, 3, wide, 16), 3);
  EXPECT_EQ(wide[1], 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 3, wide, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  // Half a surrogate pair has no UTF-8 form, so it is written as U+FFFD, which is EF BF BD.
  EXPECT_EQ(ze::Utf16ToUtf8(std::u16string_view(lone, 3)), "a\xef\xbf\xbd" "b");
  // The string forms, through ASCII runs and past them, each way.
  const struct {
    const char* utf8;
    std::u16string utf16;
  } texts[] = {{"", u""},
               {"plain ASCII name", u"plain ASCII name"},
               {"caf\xc3\xa9 \xe2\x82\xac", u"caf\u00e9 \u20ac"},
               {"\xf0\x9f\x98\x80 then ASCII", u"\U0001F600 then ASCII"},
               {"ASCII then \xf0\x9f\x98\x80\xc3\xa9", u"ASCII then \U0001F600\u00e9"}};
  for (const auto& t : texts) {
    EXPECT_EQ(ze::Utf8ToUtf16(t.utf8), t.utf16) << t.utf8;
    EXPECT_EQ(ze::Utf16ToUtf8(t.utf16), t.utf8) << t.utf8;
  }
  // Broken UTF-8 gives one U+FFFD a sequence, the text around it kept.
  EXPECT_EQ(ze::Utf8ToUtf16("ab\xe2\x82" "cd\xff"), u"ab\ufffdcd\ufffd");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 32, "?", nullptr), 0);  // no default char for UTF-8
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "x", -1, wide, 16), 0);  // no such code page
}

// The single-byte code pages against Python's codecs ("€".encode("cp1252")
// == b"\x80", "Ł".encode("cp1250") == b"\xa3", "Ω".encode("cp1253") ==
// b"\xd9", "Ж".encode("cp1251") == b"\xc6"), and the symbol page.
TEST(CodePages, SingleBytePagesAgreeWithPythonsCodecs) {
  // On page 42, the symbol page, a byte maps to 0xF000 plus its value, so 0x41 pairs with U+F041.
  const struct {
    UINT page;
    WCHAR c;
    BYTE b;
  } cases[] = {{1252, 0x20AC, 0x80}, {1252, 0x00E9, 0xE9}, {1250, 0x0141, 0xA3}, {1250, 0x00E9, 0xE9},
               {1253, 0x03A9, 0xD9}, {1251, 0x0416, 0xC6}, {874, 0x0E01, 0xA1},  {42, 0xF041, 0x41}};
  for (const auto& c : cases) {
    char out[4] = {};
    // Starts TRUE, so the check that it is false shows the call clears it when no replacement was
    // made.
    BOOL defaulted = TRUE;
    EXPECT_EQ(WideCharToMultiByte(c.page, 0, &c.c, 1, out, 4, nullptr, &defaulted), 1) << c.page;
    EXPECT_EQ(static_cast<BYTE>(out[0]), c.b) << c.page;
    EXPECT_FALSE(defaulted);
    WCHAR back = 0;
    const char in = static_cast<char>(c.b);
    EXPECT_EQ(MultiByteToWideChar(c.page, 0, &in, 1, &back, 1), 1);
    EXPECT_EQ(back, c.c) << c.page;
  }
  // A character the page lacks is the default character; a byte it leaves
  // undefined is U+FFFD, or fails when asked.
  const WCHAR macron = 0x0100;
  // U+0100 has no place in page 1252. It is replaced even though a plain A would look similar.
  char out[2] = {};
  BOOL defaulted = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, &macron, 1, out, 2, nullptr, &defaulted), 1);
  EXPECT_EQ(out[0], '?');
  EXPECT_TRUE(defaulted);
  WCHAR wide = 0;
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x81", 1, &wide, 1), 1);
  EXPECT_EQ(wide, 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, "\x81", 1, &wide, 1), 0);
}

TEST(WideText, CHelpers) {
  EXPECT_EQ(wcslen(u"abc"), 3u);
  EXPECT_EQ(_wcsicmp(u"ZepData", u"ZEPDATA"), 0);
  // Comparison is on folded letters. By raw code a (0x61) would come after B (0x42) and the sign
  // would be reversed.
  EXPECT_LT(_wcsicmp(u"a", u"B"), 0);
  EXPECT_EQ(lstrcmpiW(u".CAP", u".cap"), 0);
  // The strings differ at the fourth character, which a limit of 3 leaves out.
  EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCy", 3), 0);
  EXPECT_EQ(wcsrchr(u"a\\b\\c", u'\\') - u"a\\b\\c", 3);
  WCHAR buf[4];
  // The limit counts the terminator, so a buffer of four takes three characters and is still
  // closed by a NUL.
  lstrcpynW(buf, u"abcdef", 4);
  EXPECT_EQ(std::u16string(buf), u"abc");
  // A null string has length 0 here instead of being an error.
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

// In the wide formatter %s takes a wide argument and %S a narrow one; the narrow formatter swaps
// the two. %hs and %ls fix the width whichever formatter is used.
TEST(Format, WideConversions) {
  // The harder rows: zero padding goes after the sign, so -42 with %05d gives -0042; a star takes
  // its width from the arguments, so %-*d with 3 and 2 gives the digit and two spaces; an unknown
  // conversion and a lone closing percent sign are copied as they stand.
  struct Case {
    std::u16string got;
    std::u16string want;
  } cases[] = {
      {ze::FormatW(u"ZEXA_L%sM%d.cdmp", u"2M", 1), u"ZEXA_L2MM1.cdmp"},
      {ze::FormatW(u"%s_%s_%S", u"DITHER", u"PAP", "NORM"), u"DITHER_PAP_NORM"},
      {ze::FormatW(u"%hs|%ls", "n", u"w"), u"n|w"},
      {ze::FormatW(u"%5d|%-5d|%05d|%+d|%x|%#X|%o", 42, 42, -42, 7, 255u, 255u, 8u), u"   42|42   |-0042|+7|ff|0XFF|10"},
      {ze::FormatW(u"%.2s|%4s|%c|%%|%I64d|%lld|%zu", u"abc", u"x", u'Q', -5ll, 1ll << 40, size_t{9}), u"ab|   x|Q|%|-5|1099511627776|9"},
      {ze::FormatW(u"%.3d|%*d|%-*d|", 5, 3, 1, 3, 2), u"005|  1|2  |"},
      {ze::FormatW(u"%d", INT32_MIN), u"-2147483648"},
      {ze::FormatW(u"%q%"), u"%q%"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(ze::FormatA("%s=%S", "a", u"\u00e9"), "a=\xc3\xa9");
}

TEST(Format, StrSafeBuffers) {
  WCHAR buf[8];
  // Seven characters and the terminator fill the eight units exactly.
  EXPECT_EQ(StringCchPrintfW(buf, 8, u"%s", u"1234567"), S_OK);
  // One character more reports an error yet leaves the first seven, terminated, so the buffer
  // still holds a valid string.
  EXPECT_EQ(StringCchPrintfW(buf, 8, u"%s", u"12345678"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"1234567");
  // With no room even for a terminator the call is refused as a bad parameter, not as a short
  // buffer.
  EXPECT_EQ(StringCchPrintfW(buf, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchCopyW(buf, 8, u"abc"), S_OK);
  EXPECT_EQ(StringCchCatW(buf, 8, u"defg"), S_OK);
  // The buffer is full after the previous append: the h is dropped and the text before it is
  // unchanged.
  EXPECT_EQ(StringCchCatW(buf, 8, u"h"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  size_t len;
  EXPECT_EQ(StringCchLengthW(buf, 8, &len), S_OK);
  EXPECT_EQ(len, 7u);
  // The limit includes the terminator. It stands at index 7, outside the first seven units, so the
  // string counts as unterminated.
  EXPECT_EQ(StringCchLengthW(buf, 7, &len), STRSAFE_E_INVALID_PARAMETER);
  char a[4];
  EXPECT_EQ(StringCchCopyA(a, 4, "ZEX_CMS"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(a, "ZEX");
}

// A format read from a file decides how many arguments are taken and of which type, so its
// conversions must match the given list exactly, in order. "sd" asks for one string and then one
// number.
TEST(Format, ConversionCheckForFormatsFromFiles) {
  // Literal percent signs and fixed widths are allowed. A star is refused because it would take an
  // extra argument, as are %n, a missing or surplus conversion and the wrong order.
  struct Case {
    const char16_t* format;
    bool ok;
  } cases[] = {
      {u"ZEXA_L%sM%d", true}, {u"%%%sM%d%%", true}, {u"X%s", false},    {u"%s%d%s", false},
      {u"%d%s", false},       {u"%*s%d", false},    {u"%s%n", false},   {u"%5s-%03d", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ze::FormatConversionsAre(std::u16string_view(c.format), "sd"), c.ok) << ze::Utf16ToUtf8(c.format);
}

TEST(Locale, TableItemsAndTheAnsiCodePage) {
  // Sets what LOCALE_USER_DEFAULT stands for in the first two rows of the table.
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(3081));
  struct Case {
    LCID locale;
    LCTYPE type;
    const char16_t* want;
  } cases[] = {
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, u"61"},
      {LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, u"ENA"},
      {1033, LOCALE_IMEASURE, u"1"},
      {1041, LOCALE_ICOUNTRY, u"81"},
      {1041, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
      {1033, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
      {1036, LOCALE_SABBREVLANGNAME, u"FRA"},
      {MAKELCID(1041, SORT_DEFAULT), LOCALE_IMEASURE, u"0"},
  };
  WCHAR buf[16];
  for (const Case& c : cases) {
    EXPECT_GT(GetLocaleInfoW(c.locale, c.type, buf, 16), 0) << c.locale << " " << c.type;
    EXPECT_EQ(std::u16string(buf), c.want) << c.locale << " " << c.type;
  }
  // With no buffer the call returns the size needed: three letters and a terminator. That is why a
  // buffer of three fails on the next line.
  EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);
  EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SABBREVLANGNAME, buf, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(0x7777, LOCALE_ICOUNTRY, buf, 16), 0);  // unknown to the table
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The refused lookups above do not disturb the user's default.
  EXPECT_EQ(GetUserDefaultLangID(), 3081);
  EXPECT_FALSE(ze::locale::SetUserDefaultLocale(0x7777));
  // Passing 0 puts the built-in default back, so later tests do not inherit 3081.
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(0));

  // The ANSI and OEM code pages are the system locale's, as its table says,
  // and CP_ACP and CP_OEMCP follow them both ways; the user's locale
  // changes neither.
  struct Pages {
    // The ANSI and OEM pages are separate entries. They agree in the four double-byte rows and
    // differ in the others, so a mix-up of the two calls shows.
    LCID system;
    UINT ansi, oem;
  } pages[] = {{1033, 1252, 437}, {1031, 1252, 850}, {1041, 932, 932}, {2052, 936, 936}, {1042, 949, 949},
               {1028, 950, 950},  {1029, 1250, 852}, {1049, 1251, 866}, {1032, 1253, 737}};
  for (const Pages& p : pages) {
    ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(p.system));
    EXPECT_EQ(GetACP(), p.ansi) << p.system;
    EXPECT_EQ(GetOEMCP(), p.oem) << p.system;
    EXPECT_GT(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, buf, 16), 0);
    EXPECT_EQ(std::u16string(buf), ze::Utf8ToUtf16(std::to_string(p.ansi)));
  }
  // User and system are given locales with different pages, 932 and 1252. The 1252 below proves
  // that the system's one is used.
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(1041));
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1031));
  EXPECT_EQ(GetACP(), 1252u);
  char narrow[8] = {};
  // Five letters at one byte each plus the terminator. In UTF-8 the same text would need eight
  // bytes.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Gr\u00f6\u00dfe", -1, narrow, 8, nullptr, nullptr), 6);
  EXPECT_EQ(std::string(narrow), "Gr\xf6\xdf" "e");
  // The same letter is F6 on the ANSI page but 94 on this locale's OEM page, so CP_OEMCP cannot be
  // passing through the ANSI page.
  EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, u"\u00f6", 1, narrow, 8, nullptr, nullptr), 1);
  EXPECT_EQ(static_cast<BYTE>(narrow[0]), 0x94);  // "ö".encode("cp850")
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(0));
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1041));
  // Two bytes for the first character, one for the A and one for the terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u3042A", -1, narrow, 8, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(narrow), "\x82\xa0" "A");
  WCHAR wide[8] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide), u"\u3042A");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\x82", 1, wide, 8), 0);  // cut character
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(0));
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
}

// Every character of every page the locale table names, both ways, against
// Python's codecs: what each byte (and each lead and trail byte pair) reads
// as, and what each character of the Basic Multilingual Plane is written
// as; a character the page lacks is the default character.
// Where Windows and Python's codecs part, Windows holds; there the page
// only has to read back what it writes.
struct CodecDeparture {
  UINT page;
  unsigned first, last;  // bytes, a pair as lead << 8 | trail
  const char* why;
};
// Single bytes and pairs share one number range without clashing, since a pair starts with a lead
// byte of 0x81 or more and so lies far above 0xFF. Both ends of a range are included. A new entry
// loosens the comparison to a round trip for those bytes, so ranges should be kept narrow.
constexpr CodecDeparture kDepartures[] = {
    {932, 0xED40, 0xEEFC, "Windows writes the NEC-selected IBM characters in the IBM rows FA-FC"},
    {936, 0x80, 0x80, "Windows' euro sign; Python's cp936 is GBK without it"},
    {950, 0x80, 0x80, "Windows reads U+0080"},
    {950, 0xC6A1, 0xC8FE, "user-defined characters, private-use on Windows; Python reads extensions there"},
};

// Looks the bytes up in the table: one byte stands for itself, and the pair ED 40 becomes 0xED40.
// Sequences longer than two bytes do not match.
bool Departs(UINT page, const char* bytes, size_t n) {
  const unsigned v = n == 1 ? static_cast<BYTE>(bytes[0]) : static_cast<unsigned>(static_cast<BYTE>(bytes[0])) << 8 | static_cast<BYTE>(bytes[1]);
  for (const CodecDeparture& d : kDepartures)
    if (d.page == page && v >= d.first && v <= d.last && n <= 2) return true;
  return false;
}

TEST(CodePages, EveryPageOfTheLocaleTableAgreesWithPythonsCodecs) {
  // The comparison needs an interpreter, so a machine without one skips the test instead of
  // failing it.
  if (std::system("/usr/bin/python3 -c 'import codecs' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  // Without ZE_SOURCE_DIR the script is looked for from the current folder, which then has to be
  // the source root.
  const char* src = std::getenv("ZE_SOURCE_DIR");
  const std::string script = std::string(src ? src : ".") + "/platform/tests/codepage_oracle.py";
  const UINT kPages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874,
                         437,  737,  850,  852,  857,  862,  866,  932,  936,  949, 950};
  for (UINT page : kPages) {
    std::string out;
    // One process per page. If the script fails its output falls short, and the line check below
    // stops the test with the page number.
    if (FILE* pipe = popen(("/usr/bin/python3 '" + script + "' " + std::to_string(page)).c_str(), "r")) {
      char chunk[65536];
      size_t n;
      while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
      pclose(pipe);
    }
    std::vector<std::vector<std::string>> lines;
    size_t at = 0;
    // Three lines are expected: what each byte reads as, what each byte pair reads as, and what
    // each character is written as. A dash stands for no mapping.
    for (int i = 0; i < 3; ++i) {
      const size_t end = out.find('\n', at);
      ASSERT_NE(end, std::string::npos) << page;
      std::vector<std::string> tokens;
      std::string line = out.substr(at, end - at);
      // Splits on single spaces. An empty line gives no tokens, which is how a page without
      // double-byte characters appears in the second line.
      for (size_t p = 0; p < line.size();) {
        size_t q = line.find(' ', p);
        if (q == std::string::npos) q = line.size();
        tokens.push_back(line.substr(p, q - p));
        p = q + 1;
      }
      lines.push_back(std::move(tokens));
      at = end + 1;
    }
    ASSERT_EQ(lines[0].size(), 256u) << page;
    // Counts every mismatch on the page, though just the first five are printed, so a broken table
    // does not flood the log.
    int wrong = 0;
    // Reads one byte sequence strictly and compares it with the script's token: lower-case hex,
    // with a plus sign between units when the sequence gives more than one.
    auto read = [&](const char* bytes, int n, const std::string& want, const char* what) {
      WCHAR got[4] = {};
      const int count = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, n, got, 4);
      std::string text;
      for (int i = 0; i < count; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, i ? "+%x" : "%x", static_cast<unsigned>(got[i]));
        text += hex;
      }
      bool same = want == "-" ? count == 0 : text == want;
      // Where Windows and Python differ, another reading is accepted if it is a single unit that
      // converts back to the very same bytes.
      if (!same && Departs(page, bytes, static_cast<size_t>(n)) && count == 1) {
        char again[4];
        same = WideCharToMultiByte(page, 0, got, 1, again, 4, nullptr, nullptr) == n && std::memcmp(again, bytes, static_cast<size_t>(n)) == 0;
      }
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << page << " " << what << " " << std::hex << (static_cast<unsigned>(static_cast<BYTE>(bytes[0])) << 8 | (n > 1 ? static_cast<BYTE>(bytes[1]) : 0))
                      << ": python " << want << ", ours " << (count ? text : "-");
    };
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      read(&byte, 1, lines[0][static_cast<size_t>(b)], "byte");
    }
    // k walks the pair tokens in the script's order, trail bytes inside lead bytes: 126 leads by
    // 191 trails, 24066 in all. Changing either loop's bounds means changing the script as well.
    size_t k = 0;
    for (int lead = 0x81; lead < 0xFF && !lines[1].empty(); ++lead)
      for (int trail = 0x40; trail < 0xFF; ++trail, ++k) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        ASSERT_LT(k, lines[1].size());
        read(pair, 2, lines[1][k], "pair");
      }
    k = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
      // Surrogate halves are not characters and have no token, so they are skipped without moving
      // k. That leaves 63488 tokens.
      if (c >= 0xD800 && c < 0xE000) continue;
      ASSERT_LT(k, lines[2].size());
      const std::string& want = lines[2][k++];
      const WCHAR w = static_cast<WCHAR>(c);
      char got[8] = {};
      BOOL defaulted = FALSE;
      const int n = WideCharToMultiByte(page, 0, &w, 1, got, 8, nullptr, &defaulted);
      std::string hex;
      for (int i = 0; i < n; ++i) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[static_cast<BYTE>(got[i]) >> 4];
        hex += digits[static_cast<BYTE>(got[i]) & 15];
      }
      // 3f is also the proper result for a real question mark, so the defaulted flag is needed to
      // tell a replacement from a match.
      bool same = want == "-" ? defaulted && hex == "3f" : !defaulted && hex == want;
      if (!same) {
        std::string theirs;
        // Turns the script's hex digits back into bytes so that the table of departures can be
        // asked about them.
        for (size_t i = 0; want != "-" && i + 1 < want.size(); i += 2) theirs += static_cast<char>(std::stoul(want.substr(i, 2), nullptr, 16));
        WCHAR back[2] = {};
        const bool readsBack = !defaulted && MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, got, n, back, 2) == 1 && back[0] == w;
        // If Python's bytes lie in a departure range, a replacement or a clean round trip will do.
        // If ours alone do, the character was written and must read back as itself.
        if (Departs(page, theirs.data(), theirs.size()))
          same = defaulted || readsBack;
        else if (!defaulted && Departs(page, got, static_cast<size_t>(n)))
          same = readsBack;
      }
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << page << " U+" << std::hex << static_cast<unsigned>(c) << ": python " << want << ", ours " << hex
                      << (defaulted ? " (default)" : "");
    }
    EXPECT_EQ(wrong, 0) << page;
  }
  // A character beyond the plane is one default character; the default
  // character can be given; the size needed comes without a buffer.
  const WCHAR emoji[] = {0xD83D, 0xDE00, u'x'};
  char out[8] = {};
  BOOL defaulted = FALSE;
  // The surrogate pair becomes one star, not two, and the x follows: two bytes.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, emoji, 3, out, 8, "*", &defaulted), 2);
  EXPECT_EQ(std::string(out, 2), "*x");
  EXPECT_TRUE(defaulted);
  EXPECT_EQ(WideCharToMultiByte(932, 0, emoji, 3, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u00e9t\u00e9", -1, nullptr, 0, nullptr, nullptr), 4);
  // Two characters of two bytes and a terminator make five, so the four-byte buffer on the next
  // line is too small.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042\u3044", -1, nullptr, 0, nullptr, nullptr), 5);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042\u3044", -1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x82\xa0\x82\xa2", 4, nullptr, 0), 2);
  EXPECT_EQ(ze::Utf16ToCodePage(1252, u"Gr\u00f6\u00dfe \u20ac"), "Gr\xf6\xdf" "e \x80");
  EXPECT_EQ(ze::CodePageToUtf16(1252, "Gr\xf6\xdf" "e \x80"), u"Gr\u00f6\u00dfe \u20ac");
  EXPECT_EQ(ze::Utf16ToCodePage(1252, u"\uff02"), "?");  // no look-alike: a full-width quote is no quote
  EXPECT_EQ(ze::Utf16ToCodePage(932, u"\u00a5"), "?");   // nor the yen sign a backslash
}

// The edges of each double-byte code page's lead ranges; single-byte pages
// and UTF-8 have none, and CP_ACP follows the system locale.
TEST(CodePages, LeadBytesAtTheEdgesOfTheirRanges) {
  // Page 932 has two lead ranges, 81 to 9F and E0 to FC, with single-byte characters between them,
  // so both sides of each edge are tested. Page 1361 has gaps between its ranges as well.
  struct Case {
    UINT code_page;
    BYTE byte;
    BOOL lead;
  } cases[] = {
      {932, 0x80, FALSE}, {932, 0x81, TRUE},  {932, 0x9F, TRUE},  {932, 0xA0, FALSE}, {932, 0xDF, FALSE},
      {932, 0xE0, TRUE},  {932, 0xFC, TRUE},  {932, 0xFD, FALSE}, {936, 0x80, FALSE}, {936, 0x81, TRUE},
      {949, 0xFE, TRUE},  {950, 0xFF, FALSE}, {1361, 0x83, FALSE}, {1361, 0x84, TRUE}, {1361, 0xD4, FALSE},
      {1361, 0xD8, TRUE}, {1361, 0xDF, FALSE}, {1361, 0xF9, TRUE}, {1361, 0xFA, FALSE}, {1252, 0x81, FALSE},
      {65001, 0xE3, FALSE}, {932, 'A', FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDBCSLeadByteEx(c.code_page, c.byte), c.lead) << c.code_page << " " << int(c.byte);
  // The default system page is 1252, where 0x82 is an ordinary character. After the switch to 1041
  // the same byte starts a pair.
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0x82));
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1041));
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0x82));
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(0));
}

// glibc's CP949 converter takes both bytes of the invalid pair A2 E8 before it reports it: the
// pair must still be refused (or replaced), never read past.
TEST(CodePages, AnInvalidPairTheConverterHasTakenIsStillInvalid) {
  const char pair[] = {'\xA2', '\xE8'};
  WCHAR wide[4] = {};
  // Clears the old error, so the code checked below must come from this conversion.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, pair, 2, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // Without the strict flag the two bytes together become a single U+FFFD.
  ASSERT_EQ(MultiByteToWideChar(949, 0, pair, 2, wide, 4), 1);
  EXPECT_EQ(wide[0], 0xFFFD);
}

// The whole-text helpers every module's printer text goes through: the
// system locale picks the page, a null text is empty, and a cut to a byte
// limit never leaves half of a double-byte character.
TEST(CodePages, WholeTextsFollowTheSystemLocaleAndCutOnCharacters) {
  struct Case {
    LCID locale;
    const char16_t* text;
    // Limit in bytes, with SIZE_MAX for none. In the 1041 rows the text is 1 + 2 + 2 bytes: a
    // limit of 2 would split the first pair and so keeps just the a, and a limit of 4 keeps three
    // bytes. Both pairs end in 5C, the code of a backslash, so a trail byte cannot be judged on
    // its own.
    size_t max;
    const char* bytes;
  } cases[] = {
      {1031, u"Gr\u00F6\u00DFe", SIZE_MAX, "Gr\xF6\xDF" "e"},
      {1031, u"Gr\u00F6\u00DFe", 3, "Gr\xF6"},
      {1049, u"Gr\u00F6\u00DFe", SIZE_MAX, "Gr??e"},  // 1251 has neither letter
      {1041, u"a\u30BD\u8868", SIZE_MAX, "a\x83\x5C\x95\x5C"},
      {1041, u"a\u30BD\u8868", 2, "a"},
      {1041, u"a\u30BD\u8868", 4, "a\x83\x5C"},
      {1041, u"a\u30BD\u8868", 0, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(c.locale));
    EXPECT_EQ(ze::Utf16ToCodePage(CP_ACP, std::u16string_view(c.text), c.max), c.bytes) << c.locale << " " << c.max;
    if (c.max == SIZE_MAX) {
      // The form that takes a pointer must agree with the one that takes a view and a limit.
      EXPECT_EQ(ze::Utf16ToCodePage(CP_ACP, c.text), c.bytes) << c.locale;
      // The 1049 row is left out because its question marks cannot be turned back into the letters
      // they replaced.
      if (c.locale != 1049) { EXPECT_EQ(ze::CodePageToUtf16(CP_ACP, c.bytes), c.text) << c.locale; }
    }
  }
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(0));
  // Typed null pointers, so that the overload for a string pointer is the one chosen.
  const WCHAR* noText = nullptr;
  const char* noBytes = nullptr;
  EXPECT_EQ(ze::Utf16ToCodePage(CP_ACP, noText), "");
  EXPECT_EQ(ze::CodePageToUtf16(CP_ACP, noBytes), u"");
  const WCHAR stops[] = {u'a', 0, u'b', 0};
  // The pointer form ends at the first NUL, so the b behind it is not converted.
  EXPECT_EQ(ze::Utf16ToCodePage(CP_ACP, stops), "a");
}

TEST(SystemVersion, ReportsSixOrLater) {
  OSVERSIONINFOW v{};
  // The structure's size field is still zero here, and the call refuses to fill it.
  EXPECT_FALSE(GetVersionExW(&v));  // the size must be set
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_GE(v.dwMajorVersion, 6u);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  OSVERSIONINFOA a{};
  a.dwOSVersionInfoSize = sizeof a;
  ASSERT_TRUE(GetVersionExA(&a));
  // The packed version number holds the major version in its lowest byte, which must agree with
  // the structure's field.
  EXPECT_EQ(LOBYTE(GetVersion()), a.dwMajorVersion);
  SYSTEM_INFO si;
  GetNativeSystemInfo(&si);
  EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
}

// ZE_THREADS caps the worker count only with a whole positive number.
TEST(SystemVersion, WorkerThreadsAreTheCoresCappedByZeThreads) {
  const char* had = std::getenv("ZE_THREADS");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
  // the variable.
  const std::string old = had ? had : "";
  // hardware_concurrency may return 0 when the number is not known; at least one worker is
  // expected then.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // Zero, negative numbers, trailing letters and empty text are ignored as if the variable were
  // unset. The cap can lower the count but not raise it: 99999 still gives the number of cores,
  // and 2 gives 1 on a single core.
  const struct {
    const char* cap;
    int expected;
  } cases[] = {
      {nullptr, cores}, {"", cores}, {"1", 1}, {"0", cores}, {"-3", cores},
      {"2x", cores},    {"x", cores}, {"99999", cores}, {"2", std::min(2, cores)},
  };
  for (const auto& c : cases) {
    if (c.cap) setenv("ZE_THREADS", c.cap, 1);
    else unsetenv("ZE_THREADS");
    EXPECT_EQ(ZeWorkerThreads(), c.expected) << (c.cap ? c.cap : "(unset)");
  }
  // Restores the variable, keeping unset apart from set but empty, so later code in this process
  // sees what the caller gave.
  if (had) setenv("ZE_THREADS", old.c_str(), 1);
  else unsetenv("ZE_THREADS");
}
