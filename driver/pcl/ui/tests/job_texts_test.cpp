#include "driver/pcl/ui/job_texts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "driver/core/tests/oracle.h"
#include "platform/net/hosts.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

using ze::testing::RunScript;

// A Japanese user on a Japanese system (ANSI code page 932), or an English
// one (UTF-8), for the test's time.
class Locale {
 public:
  explicit Locale(LCID id) {
    ze::locale::SetUserDefaultLocale(id);
    ze::locale::SetSystemDefaultLocale(id);
  }
  ~Locale() {
    ze::locale::SetUserDefaultLocale(0);
    ze::locale::SetSystemDefaultLocale(0);
  }
};

std::string Hex(std::u16string_view text) {
  std::string out;
  char b[5];
  for (char16_t c : text) {
    std::snprintf(b, sizeof b, "%02x%02x", c & 0xFF, c >> 8);
    out += b;
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// Python's codecs give the bytes; the escapes are laid over per character,
// so a Shift-JIS trail byte 0x5C (as in U+30BD) must stay single.
TEST(JobTexts, PrinterTextMatchesPythonCodecs) {
  const std::u16string texts[] = {
      u"テスト文書ソ表",
      u"C:\\報告\\\"q\"",
      u"ｱｲｳ half-width",
      u"Café \\ naïve",
      std::u16string(70, u'ソ'),  // only the first 64 characters go
  };
  struct {
    LCID locale;
    const char* codec;
  } runs[] = {{0x0411, "cp932"}, {0x0409, "utf-8"}};
  for (const auto& run : runs) {
    std::string args = run.codec;
    for (const auto& t : texts) args += " " + Hex(t);
    std::vector<std::string> expected = RunScript("../../pcl/ui/tests/job_text_oracle.py", args);
    ASSERT_EQ(expected.size(), std::size(texts)) << run.codec;
    Locale locale(run.locale);
    for (size_t i = 0; i < std::size(texts); ++i) {
      char out[kJobTextBytes];
      size_t n = ConvertJobTextForPrinter(texts[i].c_str(), out, u"Model");
      EXPECT_EQ(Hex(std::string(out, n)), expected[i]) << run.codec << " #" << i;
      EXPECT_EQ(out[n], '\0');
    }
  }
}

TEST(JobTexts, DocumentName) {
  Locale locale(0x0411);
  std::u16string hundred(100, u'a');
  // 79 single bytes, then a double-byte character whose lead is byte 80.
  std::u16string lead_at_80 = std::u16string(79, u'b') + u"表";
  struct {
    std::u16string in;
    std::string out;
  } cases[] = {
      {hundred, std::string(80, 'a')},
      {lead_at_80, std::string(79, 'b')},
      {u"report\r\n@PJL ENTER", "report"},
      {u"say \"hi\"", "say  hi "},
      {u"tab\tstays", "tab\tstays"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JobDocumentNameText(c.in.c_str()), c.out);
  EXPECT_EQ(JobDocumentNameText(nullptr), "");
}

TEST(JobTexts, MbcsSafeLengthWalk) {
  Locale locale(0x0411);
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"ab\x83\x5C" "c", "ab\x83\x5C" "c"},  // the trail byte 0x5C is no backslash
      {"ab\x83", "ab"},                    // lead byte left without its trail
      {"ab\x83\x0A" "cd", "ab"},           // lead byte followed by no trail
      {std::string("a\0b", 3), "a"},
      {"a\"b\x01z", "a b"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    text.resize(MbcsSafeLength(text.data(), text.size()));
    EXPECT_EQ(text, c.out) << Hex(c.in);
  }
}

TEST(JobTexts, EscapeStopsAtTheBufferWithoutSplitting) {
  Locale locale(0x0411);
  char out[kJobTextBytes];
  // 510 bytes, then a backslash that doubles to two bytes: it does not fit.
  std::string text = std::string(510, 'x') + "\\";
  EXPECT_EQ(EscapeJobTextAnsi(text.data(), text.size(), out), 510u);
  // 510 bytes, then a double-byte character: it does not fit.
  text = std::string(510, 'x') + "\x83\x5C";
  EXPECT_EQ(EscapeJobTextAnsi(text.data(), text.size(), out), 510u);
  // A four-byte UTF-8 sequence at the end does not fit whole.
  text = std::string(508, 'x') + "\xF0\x9F\x98\x80";
  EXPECT_EQ(EscapeJobTextUtf8(text.data(), text.size(), out), 508u);
  EXPECT_EQ(out[508], '\0');
}

TEST(JobTexts, BlankControlChars) {
  std::u16string t = u"a\x01\tb\"c\x7F\x85ソ";
  BlankControlCharsW(t.data());
  EXPECT_EQ(t, u"a \tb c  ソ");
}

TEST(JobTexts, PortsAndHost) {
  ze::net::SetHostForTests(ze::net::TestHost{"office-pc", {{{192, 168, 7, 21}}, {{10, 0, 0, 1}}}});
  struct {
    const char16_t* port;
    bool local;
    const char* host;
  } cases[] = {
      {u"USB001", true, "USB001"},
      {u"lpt1:", true, "lpt1:"},
      {u"COM3:", true, "COM3:"},
      {u"NUL:", false, "192.168.7.21"},      // its first U begins no USB
      {u"FILE:", false, "192.168.7.21"},
      {u"IP_10.1.2.3", false, "192.168.7.21"},  // none of C, L, U
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLocalPortName(c.port), c.local) << ze::Utf16ToUtf8(c.port);
    std::string port = JobPortText(c.port, u"Model");
    EXPECT_EQ(JobHostText(c.port, port), c.host) << ze::Utf16ToUtf8(c.port);
  }
  // A name that does not resolve falls back to the port text.
  ze::net::SetHostForTests(ze::net::TestHost{"office-pc", {}});
  EXPECT_EQ(JobHostText(u"IP_10.1.2.3", "IP_10.1.2.3"), "IP_10.1.2.3");
  ze::net::SetHostForTests(std::nullopt);
  // A backslash in a port name reaches the printer doubled.
  EXPECT_EQ(JobPortText(u"\\\\server\\queue", u"Model"), "\\\\\\\\server\\\\queue");
  // At most 31 characters of the port.
  EXPECT_EQ(JobPortText(std::u16string(40, u'p').c_str(), u"Model"), std::string(31, 'p'));
}

TEST(JobTexts, MacAddress) {
  ze::net::SetAdaptersForTests(std::vector<std::array<uint8_t, 6>>{});
  EXPECT_EQ(JobMacText(), "000000000000");
  // Every adapter that answers overwrites the text: the last one stays.
  ze::net::SetAdaptersForTests(std::vector<std::array<uint8_t, 6>>{{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F},
                                                                   {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}});
  EXPECT_EQ(JobMacText(), "a0b1c2d3e4f5");
  ze::net::SetAdaptersForTests(std::nullopt);
}

}  // namespace
