// Attribute texts to values: every parser with valid and malformed texts.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/markup/attribute_parsers.h"
#include "xpsripfilter/markup/number_text.h"
#include "xpsripfilter/markup/page_resources.h"

namespace zepxps {
namespace {

constexpr uint32_t kBad = kXpsBadValue;

// Cuts each code unit to its low byte, which is good enough for failure messages only: U+3000
// turns into a zero byte.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// The count is the number of code units used, and 0 means that no number was found. An exponent
// without digits is given back, so 1e uses one unit, and 0x10 stops after the 0. The letter d
// works like e. 9007199254740993 lies midway between two doubles and goes to the even one, which
// ends in 992.
TEST(NumberText, ConversionIsExactAndLocaleFree) {
  struct Case {
    std::u16string_view text;
    size_t consumed;
    double value;
  } cases[] = {
      {u"2.5", 3, 2.5}, {u"-0.125", 6, -0.125}, {u"+7", 2, 7}, {u".5", 2, 0.5}, {u"5.", 2, 5},
      {u"1e3", 3, 1000}, {u"1d3", 3, 1000}, {u"1D-2", 4, 0.01}, {u"1e", 1, 1}, {u"1e+", 1, 1},
      {u"0.1", 3, 0.1}, {u"123456789012345678901234567890", 30, 123456789012345678901234567890.0},
      {u"2.2250738585072011e-308", 23, 2.2250738585072011e-308}, {u"4.9e-324", 8, 4.9e-324},
      {u"1e-400", 6, 0}, {u"0x10", 1, 0}, {u"inf", 0, 0}, {u"nan", 0, 0}, {u".", 0, 0}, {u"-", 0, 0},
      {u"1,5", 1, 1}, {u"00000000000000000000000000000001.5", 34, 1.5},
      {u"1.7976931348623157e308", 22, 1.7976931348623157e308}, {u"9007199254740993", 16, 9007199254740992.0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so the rows that use 0 units also show that the value is set to 0 when
    // nothing converts.
    double v = -1;
    EXPECT_EQ(ConvertNumber(c.text, &v), c.consumed) << Narrow(c.text);
    EXPECT_EQ(v, c.value) << Narrow(c.text);
  }
  double v;
  // Overflow is no failure at this level: the whole text is used and the value becomes infinite.
  // Refusing it is left to the attribute parsers.
  EXPECT_EQ(ConvertNumber(u"1e400", &v), 5u);
  EXPECT_EQ(v, std::numeric_limits<double>::infinity());
  // The exponent has twenty digits and does not fit in 64 bits, so reading it must not wrap round.
  EXPECT_EQ(ConvertNumber(u"-1e99999999999999999999", &v), 23u);
  EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
  // Many digits: the tie is broken by a digit far beyond the 800th.
  std::u16string tie = u"9007199254740993";
  tie += std::u16string(1000, u'0');
  // The 1000 zeros and e-1000 cancel out, leaving the exact midpoint again, which rounds to the
  // even neighbour. The 6 counts the characters of the exponent part.
  EXPECT_EQ(ConvertNumber(tie + u"e-1000", &v), tie.size() + 6);
  EXPECT_EQ(v, 9007199254740992.0);
  // A single 1 as digit 1017 lifts the value above the midpoint, so it now rounds up to the number
  // ending in 994. A conversion that dropped late digits would still give 992.
  tie += u"1";
  EXPECT_EQ(ConvertNumber(tie + u"e-1001", &v), tie.size() + 6);
  EXPECT_EQ(v, 9007199254740994.0);
}

// Short numbers take a direct path; it must agree with a full conversion,
// sign of zero included.
TEST(NumberText, ShortNumbersMatchFullConversion) {
  // Texts must have a form that std::from_chars takes as well: no leading plus and no d exponent.
  const char* texts[] = {"0",     "-0",     "-0.0",        "0.000",          "1",
                         "12.75", "-3.14159", "0.3",      "123456789012345", "12345678.9012345",
                         "1e22",  "1e-22",  "9.99999e-7",  "-4.7e21",        "0.000000000000001",
                         "1.5e-23", "123456789012345e10", "7e-5", "33.333333333333"};
  for (const char* t : texts) {
    std::u16string w(t, t + std::strlen(t));
    double ours, reference;
    ASSERT_EQ(ConvertNumber(w, &ours), w.size()) << t;
    std::from_chars(t, t + std::strlen(t), reference);
    EXPECT_EQ(ours, reference) << t;
    // Needed besides the comparison above because 0.0 == -0.0 is true.
    EXPECT_EQ(std::signbit(ours), std::signbit(reference)) << t;
  }
}

// The inline scanner of long values against the full conversion: the same
// end and the same bits, over every prefix of each text, so that neither
// reads past its end.
TEST(NumberText, ScannerMatchesConversionBitForBit) {
  // The list gathers the edges: lone signs and points, cut exponents, digit counts around 15 to
  // 17, and the limits of the double range. For instance 2.4703282292062327e-324 is just under
  // half the smallest subnormal and rounds to 0, while the same text ending in 8 rounds up to that
  // subnormal.
  std::vector<std::string> texts = {
      "0", "-0", "+0", "-0.0", "-.0", "0.", ".5", "5.", "-5.", "+.5", ".", "-", "+", "-.", "", "e5", ".e5",
      "1e5", "1E5", "1d5", "1D5", "1e", "1e+", "1e-", "1e+5", "1e-5", "1ex", "1.5e-3,", "2.5 ", "2.5,3",
      "007", "-007.500", "0000000000000000000000001", "0.0000000000000000000000000001",
      "123456789012345", "1234567890123456", "12345678901234567", "123456789012345678901", "999999999999999",
      "9999999999999999", "0.123456789012345", "0.1234567890123456", "1.00000000000000000000000000001",
      "9007199254740993", "9007199254740992.5", "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "2.2250738585072011e-308", "2.2250738585072014e-308", "1e-400", "-1e-400", "1.7976931348623157e308",
      "1.7976931348623159e308", "1e309", "-1e400", "1e99999999999999999999", "0e99999999999999", "0.1", "0.2",
      "0.3", "1.1", "2.675", "0.000001", "1e22", "1e23", "1e-22", "1e-23", "3.14159265358979323846", "--1",
      "+-1", "1..2", "1.2.3", "0x1A", "inf", "nan",
  };
  // Random texts: numbers of every shape with trailing junk, and strings over
  // the number alphabet. A fixed seed keeps the run the same every time.
  std::mt19937 random(20261228);
  // Returns 0 to n - 1, so n must be positive. The standard fixes the output of mt19937 but not
  // that of its distributions, so the plain remainder gives the same texts with every library.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + pick(10));
    return d;
  };
  // Each part is optional. Digit runs usually stay below 8 but reach 24 in about a quarter of the
  // cases, so both short and long numbers occur. The exponent may get no digits, which yields cut
  // forms such as 1e+.
  for (int k = 0; k < 20000; ++k) {
    std::string t;
    if (pick(3) != 0) t += "+-"[pick(2)];
    t += pick(4) == 0 ? std::string(static_cast<size_t>(pick(4)), '0') : "";
    t += digits(pick(4) == 0 ? pick(25) : pick(8));
    if (pick(2) != 0) t += "." + digits(pick(4) == 0 ? pick(25) : pick(8));
    if (pick(4) == 0) {
      t += "eEdD"[pick(4)];
      if (pick(2) != 0) t += "+-"[pick(2)];
      t += digits(pick(5));
    }
    if (pick(3) == 0) t += ", .e-x"[pick(6)];
    texts.push_back(t);
  }
  for (int k = 0; k < 5000; ++k) {
    std::string t;
    // The alphabet has 19 characters, and the argument of pick must match that count. The text has
    // 0 to 11 of them.
    for (int n = pick(12); n > 0; --n) t += "0123456789.+-eEdD, "[pick(19)];
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    const std::u16string w(t.begin(), t.end());
    // Starts at length 0, so the empty range is tested too. Cutting 1e+5 to 1e+ or 1e makes both
    // functions fall back to the 1.
    for (size_t length = 0; length <= w.size(); ++length) {
      double scanned = -1, converted = -1;
      // The end is passed as a pointer into the longer text, so a scanner that ignored it would
      // read on into real characters and return a different end.
      const char16_t* const end = ScanNumber(w.data(), w.data() + length, &scanned);
      const size_t consumed = ConvertNumber(std::u16string_view(w.data(), length), &converted);
      ASSERT_EQ(static_cast<size_t>(end - w.data()), consumed) << t << " [" << length << "]";
      uint64_t a, b;
      // Comparing the bits tells -0 from 0, which == on doubles does not.
      std::memcpy(&a, &scanned, sizeof a);
      std::memcpy(&b, &converted, sizeof b);
      ASSERT_EQ(a, b) << t << " [" << length << "]";
    }
  }
}

// One function type lets a single table drive parsers with different ranges. Blanks around the
// number are trimmed, including the ideographic space U+3000. Underflow gives 0 and passes, while
// overflow is refused.
TEST(AttributeParsers, Doubles) {
  using Parser = XpsStatus (*)(Text, double*);
  // The value of a refused row is a filler and is not compared.
  struct Case {
    const char* parser_name;
    Parser parser;
    std::u16string_view text;
    uint32_t code;
    double value;
  } cases[] = {
      {"double", ParseDouble, u" 2.5 ", 0, 2.5},
      {"double", ParseDouble, u"\u30002.5\t\r\n", 0, 2.5},
      {"double", ParseDouble, u"1e3", 0, 1000},
      {"double", ParseDouble, u"1d3", 0, 1000},
      {"double", ParseDouble, u"1e-400", 0, 0},
      {"double", ParseDouble, u"0x10", kBad, 0},
      {"double", ParseDouble, u"inf", kBad, 0},
      {"double", ParseDouble, u"nan", kBad, 0},
      {"double", ParseDouble, u"1,", kBad, 0},
      {"double", ParseDouble, u"1 2", kBad, 0},
      {"double", ParseDouble, u"", kBad, 0},
      {"double", ParseDouble, u"   ", kBad, 0},
      {"double", ParseDouble, u"1e400", kBad, 0},
      {"double", ParseDouble, u"-1e400", kBad, 0},
      {"at least 1", ParseDoubleAtLeast1, u"1", 0, 1},
      {"at least 1", ParseDoubleAtLeast1, u"0.99", kBad, 0},
      {"non-negative", ParseNonNegativeDouble, u"0", 0, 0},
      {"non-negative", ParseNonNegativeDouble, u"-0.1", kBad, 0},
      {"unit", ParseUnitDouble, u"1", 0, 1},
      {"unit", ParseUnitDouble, u"1.01", kBad, 0},
      {"unit", ParseUnitDouble, u"-0.01", kBad, 0},
      {"bidi", ParseBidiLevel, u"61", 0, 61},
      {"bidi", ParseBidiLevel, u"+5", 0, 5},
      {"bidi", ParseBidiLevel, u"1d1", 0, 10},
      {"bidi", ParseBidiLevel, u"62", kBad, 0},
      {"bidi", ParseBidiLevel, u"-0", kBad, 0},
      {"bidi", ParseBidiLevel, u"1.0", kBad, 0},
      {"bidi", ParseBidiLevel, u"1e1", kBad, 0},
      {"bidi", ParseBidiLevel, u"one", kBad, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    XpsStatus s = c.parser(c.text, &v);
    EXPECT_EQ(s.code, c.code) << c.parser_name << " '" << Narrow(c.text) << "'";
    // Holds for accepted and refused texts alike: these parsers leave the detail at 0.
    EXPECT_EQ(s.detail, 0u);
    if (s.ok()) { EXPECT_EQ(v, c.value) << c.parser_name << " '" << Narrow(c.text) << "'"; }
  }
}

// A number token runs from the first non-blank to the next separator, and
// the number must fill it exactly.
TEST(AttributeParsers, NumberTokensEndAtSeparators) {
  // The end is an offset into the whole text, not from start: in 1,2 with start 2 it is 3. It is
  // -1 when the token is refused.
  struct Case {
    std::u16string_view text;
    size_t start;
    ptrdiff_t end;
    double value;
  } cases[] = {
      {u"12,3", 0, 2, 12},       {u" 12 ,3", 0, 3, 12},   {u"1,2", 2, 3, 2},       {u"4", 0, 1, 4},
      {u"-.5\t", 0, 3, -0.5},    {u"1e5 ", 0, 3, 1e5},    {u"2\u30003", 0, 1, 2},   {u"\r\n7\n", 0, 3, 7},
      {u",5", 0, 0, 0},          // an empty token between separators reads as 0
      {u"1e,2", 0, -1, 0},       {u"1e 2", 0, -1, 0},     {u"1.2.3", 0, -1, 0},    {u"7x", 0, -1, 0},
      {u"+,", 0, -1, 0},         {u"   ", 0, -1, 0},      {u"", 0, -1, 0},         {u"1;2", 0, -1, 0},
  };
  // In 1e,2 the token is 1e, but the number covers only the 1, so it is refused. A semicolon is no
  // separator, so 1;2 is one token and fails the same way.
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(ParseNumberToken(c.text, c.start, &v), c.end) << Narrow(c.text);
    if (c.end >= 0) { EXPECT_EQ(v, c.value) << Narrow(c.text); }
  }
}

// The character classes and hexadecimal digits are read through tables and
// bit masks; every code unit against the plain definitions.
TEST(AttributeParsers, CharacterClassesAndHexDigitsOfEveryCodeUnit) {
  // The reference works by plain ranges and returns -1 for anything that is no hexadecimal digit.
  auto hex = [](char32_t c) {
    if (c >= u'0' && c <= u'9') return static_cast<int>(c - u'0');
    if (c >= u'a' && c <= u'f') return static_cast<int>(c - u'a' + 10);
    if (c >= u'A' && c <= u'F') return static_cast<int>(c - u'A' + 10);
    return -1;
  };
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const auto c = static_cast<char16_t>(u);
    const bool blank = c == u' ' || c == 0x3000 || c == u'\t' || c == u'\n' || c == u'\r';
    ASSERT_EQ(IsBlank(c), blank) << static_cast<unsigned>(u);
    ASSERT_EQ(IsSeparator(c), blank || c == u',') << static_cast<unsigned>(u);
    // Two digits and one letter that is no digit serve as partners, so each code unit is tried in
    // both positions, with a good and a bad neighbour.
    for (const char16_t other : {u'0', u'f', u'G'}) {
      // A mark that shows whether a refused pair leaves the output alone.
      uint8_t high = 0x5A, low = 0x5A;
      const bool high_ok = ParseHexByte(c, other, &high), low_ok = ParseHexByte(other, c, &low);
      const bool ok = hex(u) >= 0 && hex(other) >= 0;
      ASSERT_EQ(high_ok, ok) << static_cast<unsigned>(u);
      ASSERT_EQ(low_ok, ok) << static_cast<unsigned>(u);
      if (ok) {
        // The first character is the high half: with c = 1 and other = f, high is 0x1F and low is
        // 0xF1.
        EXPECT_EQ(high, hex(u) << 4 | hex(other));
        EXPECT_EQ(low, hex(other) << 4 | hex(u));
      } else {
        EXPECT_EQ(high, 0x5A);  // left as it was
        EXPECT_EQ(low, 0x5A);
      }
    }
  }
}

// A point needs a comma between its numbers; a blank alone does not do. A doubled comma between
// them is tolerated and an empty first number reads as 0, but a trailing comma or a third number
// is refused.
TEST(AttributeParsers, PointsAndRects) {
  struct Case {
    std::u16string_view text;
    bool ok;
    XpsPoint p;
  } points[] = {
      {u"1,2", true, {1, 2}}, {u" 1 , 2 ", true, {1, 2}}, {u"1,,2", true, {1, 2}}, {u",5", true, {0, 5}},
      {u"1 2", false, {}}, {u"1,2,", false, {}}, {u"1,", false, {}}, {u"1,2 3", false, {}}, {u"1e400,0", false, {}},
  };
  for (const Case& c : points) {
    XpsPoint p{-1, -1};
    EXPECT_EQ(ParsePoint(c.text, &p).ok(), c.ok) << Narrow(c.text);
    if (c.ok) { EXPECT_EQ(p, c.p) << Narrow(c.text); }
  }
  XpsPoint p;
  EXPECT_TRUE(ParseNonNegativePoint(u"0,3", &p).ok());
  EXPECT_FALSE(ParseNonNegativePoint(u"0,-3", &p).ok());

  XpsPoint pos, size;
  // A rectangle of zero size is valid. Its position may be negative, its size may not.
  EXPECT_TRUE(ParseRect(u"0,0,0,0", &pos, &size).ok());
  EXPECT_TRUE(ParseRect(u"-5,-6, 10 ,20 ", &pos, &size).ok());
  EXPECT_EQ(pos, (XpsPoint{-5, -6}));
  EXPECT_EQ(size, (XpsPoint{10, 20}));
  EXPECT_FALSE(ParseRect(u"0,0,-1,5", &pos, &size).ok());
  // Position and size are joined by a comma as well, unlike the pairs of a point list.
  EXPECT_FALSE(ParseRect(u"0,0 1,5", &pos, &size).ok());
  EXPECT_FALSE(ParseRect(u"0,0,1,5 x", &pos, &size).ok());
}

// The three list forms separate their numbers differently: blanks between the comma pairs of a
// point list, blanks only in a dash array, commas only in a matrix.
TEST(AttributeParsers, PointListsDashesAndMatrices) {
  XPS_PolyLineSegment seg;
  EXPECT_TRUE(ParsePointList(u"1,2 3,4  5 , 6", &seg).ok());
  EXPECT_EQ(seg.points, (PointList{{1, 2}, {3, 4}, {5, 6}}));
  // A comma after a pair, an empty text and a pair without its second number are refused. Each
  // text gets a new segment, so no points carry over.
  for (std::u16string_view bad : {u"1,2, 3,4", u"", u"1,2 3", u"1,2 x,y"}) {
    XPS_PolyLineSegment s;
    EXPECT_FALSE(ParsePointList(bad, &s).ok()) << Narrow(bad);
  }

  // A dash array needs an even count of numbers, none of them negative. Zero is allowed, and the
  // empty text is refused.
  struct Dash {
    std::u16string_view text;
    bool ok;
  } dashes[] = {{u"1 2", true}, {u" 0 0.5 3 4 ", true}, {u"1 2 3", false}, {u"1,2", false}, {u"1 -2", false},
                {u"", false}, {u"1e400 1", false}};
  for (const Dash& d : dashes) {
    std::vector<double> v;
    EXPECT_EQ(ParseDashArray(d.text, &v).ok(), d.ok) << Narrow(d.text);
  }

  std::unique_ptr<XPS_MatrixTransform> m;
  ASSERT_TRUE(ParseMatrix(u"1,0,0,1,10,20  ", &m).ok());
  EXPECT_EQ(m->matrix.m11, 1);
  EXPECT_EQ(m->matrix.dx, 10);
  EXPECT_EQ(m->matrix.dy, 20);
  // Six different numbers, so that an exchange of m12 and m21 would show.
  ASSERT_TRUE(ParseMatrix(u"2 , 3 ,4,5,6,7", &m).ok());
  EXPECT_EQ(m->matrix.m12, 3);
  EXPECT_EQ(m->matrix.m21, 4);
  for (std::u16string_view bad : {u"1,0,0,1,10", u"1,0,0,1,10,20,30", u"1,0 0,1,10,20", u"1,0,0,1,10,1e400"}) {
    std::unique_ptr<XPS_MatrixTransform> t;
    EXPECT_EQ(ParseMatrix(bad, &t).code, kBad) << Narrow(bad);
    // A refused text must leave no object behind.
    EXPECT_FALSE(t);
  }
}

// ppm_ is built from color_ and render_, and members are initialised in the order of declaration,
// so it has to stay after both.
class ColorParsers : public ::testing::Test {
 protected:
  PageRenderParams render_;
  PageColorParams color_;
  wdkw::XPSDrvPPM ppm_{nullptr, color_, render_};
};

TEST_F(ColorParsers, HexScRgbAndContextColours) {
  // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127. Values out of
  // range are clamped, so 2 becomes 255 and -1 becomes 0. A fourth number puts alpha in front. An
  // empty component reads as 0, and the exponent letter d is accepted here while e is not.
  struct Case {
    std::u16string_view text;
    bool ok;
    uint8_t alpha;
    wdkw::PackedColor word;  // for # and sc#
  } cases[] = {
      {u"#FF0000", true, 255, wdkw::MakePackedColor(255, 255, 0, 0)},
      {u" #80FF0000 ", true, 128, wdkw::MakePackedColor(128, 255, 0, 0)},
      {u"#0a0B0c", true, 255, wdkw::MakePackedColor(255, 10, 11, 12)},
      {u"#FF000", false, 0, 0},
      {u"#FF00000", false, 0, 0},
      {u"#GG0000", false, 0, 0},
      {u"#FF 0000", false, 0, 0},
      {u"sc#1,0,0", true, 255, wdkw::MakePackedColor(255, 255, 0, 0)},
      {u"sc#0.5,1,0,0", true, 127, wdkw::MakePackedColor(127, 255, 0, 0)},
      {u"sc# 2, 0.5 ,-1", true, 255, wdkw::MakePackedColor(255, 255, 127, 0)},
      {u"sc#1,,0", true, 255, wdkw::MakePackedColor(255, 255, 0, 0)},
      {u"sc#1d0,0,0", true, 255, wdkw::MakePackedColor(255, 255, 0, 0)},
      {u"sc#1e0,0,0", false, 0, 0},
      {u"sc#1,0", false, 0, 0},
      {u"sc#1,0,0,0,0", false, 0, 0},
      {u"sc#1,0,0,", false, 0, 0},
      {u"sc#1 0 0", false, 0, 0},
      {u"sc#1e400,0,0", false, 0, 0},
      {u"sc#99999999999999999999999999999999999999,0,0", true, 255, wdkw::MakePackedColor(255, 255, 0, 0)},
      {u"Red", false, 0, 0},
      {u"", false, 0, 0},
      {u"   ", false, 0, 0},
  };
  for (const Case& c : cases) {
    // A colour that parses adds exactly one entry and its index is the old size; a refused text
    // must leave the list as it was.
    const size_t before = ppm_.Colors().size();
    ColorRef ref;
    XpsStatus s = ParseColor(c.text, &ppm_, 2, &ref);
    EXPECT_EQ(s.ok(), c.ok) << Narrow(c.text);
    if (!c.ok) {
      EXPECT_EQ(s.code, kBad);
      EXPECT_EQ(ppm_.Colors().size(), before) << Narrow(c.text);
      continue;
    }
    ASSERT_EQ(ppm_.Colors().size(), before + 1);
    EXPECT_EQ(ref.alpha, c.alpha) << Narrow(c.text);
    EXPECT_EQ(ref.index, static_cast<int>(before));
    // The usage given to ParseColor comes back unchanged.
    EXPECT_EQ(ref.usage, 2);
    EXPECT_EQ(ppm_.Colors().back().color, c.word) << Narrow(c.text);
    EXPECT_EQ(ppm_.Colors().back().kind, c.text.find(u"sc#") != Text::npos ? wdkw::XPSDrvPPM::ColorEntry::kScRgb
                                                                         : wdkw::XPSDrvPPM::ColorEntry::kSrgb);
  }

  ColorRef ref;
  ASSERT_TRUE(ParseColor(u"ContextColor /Resources/cmyk.icc 1,0.5,0.5,0.5", &ppm_, 1, &ref).ok());
  // Alpha comes from the first of the four numbers, 1, which scales to 255. That number also stays
  // in the stored values, as the list below shows.
  EXPECT_EQ(ref.alpha, 255);
  const auto& e = ppm_.Colors().back();
  EXPECT_EQ(e.kind, wdkw::XPSDrvPPM::ColorEntry::kContext);
  // The entry refers to its context colour by index, which must be that of the newest one.
  ASSERT_EQ(e.context + 1, ppm_.ContextColors().size());
  EXPECT_EQ(ppm_.ContextColors()[e.context].profile, u"/Resources/cmyk.icc");
  EXPECT_EQ(ppm_.ContextColors()[e.context].values, (std::vector<double>{1, 0.5, 0.5, 0.5}));
  // Refused are a profile without numbers, the bare keyword, an e exponent as in sc#, and a
  // keyword in the wrong case.
  for (std::u16string_view bad : {u"ContextColor /p.icc", u"ContextColor", u"ContextColor /p.icc 1e0,1", u"Contextcolor /p 1"})
    EXPECT_EQ(ParseColor(bad, &ppm_, 0, &ref).code, kBad) << Narrow(bad);
}

// Names match exactly, with no trimming and no change of case, which is why both " true" and
// "True" fail.
TEST(AttributeParsers, Enumerations) {
  using Parser = XpsStatus (*)(Text, int*);
  struct Case {
    Parser parser;
    std::u16string_view text;
    int value;  // -1: refused
  } cases[] = {
      {ParseBool, u"true", 1}, {ParseBool, u"false", 0}, {ParseBool, u"True", -1}, {ParseBool, u" true", -1},
      {ParseTileMode, u"None", 0}, {ParseTileMode, u"FlipXY", 4}, {ParseTileMode, u"flipxy", -1},
      {ParseLineCap, u"Flat", 0}, {ParseLineCap, u"Triangle", 3}, {ParseLineCap, u"Butt", -1},
      {ParseLineJoin, u"Miter", 0}, {ParseLineJoin, u"Round", 2}, {ParseLineJoin, u"Round ", -1},
      {ParseFillRule, u"EvenOdd", 0}, {ParseFillRule, u"NonZero", 1}, {ParseFillRule, u"Nonzero", -1},
      {ParseSpreadMethod, u"Pad", 0}, {ParseSpreadMethod, u"Repeat", 2}, {ParseSpreadMethod, u"", -1},
      {ParseStyleSimulations, u"BoldItalicSimulation", 3}, {ParseStyleSimulations, u"Bold", -1},
      {ParseSweepDirection, u"Clockwise", 0}, {ParseSweepDirection, u"Counterclockwise", 1},
      {ParseSweepDirection, u"CounterClockwise", -1},
      {ParseColorInterpolationMode, u"SRgbLinearInterpolation", 0},
      {ParseColorInterpolationMode, u"ScRgbLinearInterpolation", 1},
      {ParseColorInterpolationMode, u"sRgbLinearInterpolation", -1},
  };
  for (const Case& c : cases) {
    // No parser is expected to return -7, so a value that was not written would show.
    int v = -7;
    XpsStatus s = c.parser(c.text, &v);
    EXPECT_EQ(s.ok(), c.value >= 0) << Narrow(c.text);
    if (s.ok()) EXPECT_EQ(v, c.value) << Narrow(c.text);
    else EXPECT_EQ(s.code, kBad);
  }
}

// Lookup starts in the given dictionary and goes outward only: red is found from inner through
// outer, but t, which lives in inner, is not found from outer. A key that exists with the wrong
// type has its own code, distinct from a missing key.
TEST(AttributeParsers, ResourceReferences) {
  XPS_ResourceDictionary outer, inner;
  inner.outer = &outer;
  auto brush = std::make_unique<XPS_SolidColorBrush>();
  brush->key = u"red";
  // An arbitrary mark, looked for again in the copy below.
  brush->Rip()->colorIndex = 42;
  outer.AddResource(std::move(brush));
  auto transform = std::make_unique<XPS_MatrixTransform>();
  transform->key = u"t";
  inner.AddResource(std::move(transform));

  struct Case {
    std::u16string_view text;
    const XPS_ResourceDictionary* dictionary;
    uint32_t code;
  } cases[] = {
      {u"{StaticResource red}", &inner, 0},
      {u"{StaticResource   red}", &inner, 0},
      {u"{StaticResourcered}", &inner, kBad},
      {u"{StaticResource red }", &inner, kBad},
      {u"{StaticResource red", &inner, kBad},
      {u"{StaticResource missing}", &inner, kXpsResourceNotFound},
      {u"{StaticResource red}", nullptr, kXpsResourceNotFound},
      {u"{StaticResource t}", &inner, kXpsResourceWrongKind},
      {u"{StaticResource t}", &outer, kXpsResourceNotFound},
  };
  for (const Case& c : cases) {
    std::unique_ptr<XPS_Brush> b;
    EXPECT_EQ(ParseBrushResource(c.text, c.dictionary, &b).code, c.code) << Narrow(c.text);
    EXPECT_EQ(bool(b), c.code == 0);
    // A copy holds a copy of the device brush, never the dictionary's own.
    if (b) {
      EXPECT_EQ(dynamic_cast<zeprip::RIP_SolidColorBrush*>(b->device_brush.get())->colorIndex, 42);
    }
  }
  // The resource parser takes references only; the Value parsers below also take literals.
  std::unique_ptr<XPS_Brush> b;
  EXPECT_EQ(ParseBrushResource(u"#FF0000", &inner, &b).code, kBad);

  std::unique_ptr<XPS_MatrixTransform> t;
  EXPECT_TRUE(ParseTransformValue(u"{StaticResource t}", &inner, &t).ok());
  // A literal needs no dictionary, so null is fine here.
  EXPECT_TRUE(ParseTransformValue(u"1,0,0,1,0,0", nullptr, &t).ok());
  EXPECT_EQ(ParseTransformValue(u"{StaticResource red}", &inner, &t).code, kXpsResourceWrongKind);
  std::unique_ptr<XPS_Geometry> g;
  EXPECT_TRUE(ParseGeometryValue(u"M 0,0 L 1,1", nullptr, &g).ok());
  EXPECT_TRUE(dynamic_cast<XPS_PathGeometry*>(g.get()));
  EXPECT_EQ(ParseGeometryValue(u"{StaticResource red}", &inner, &g).code, kXpsResourceWrongKind);
  std::unique_ptr<XPS_PageElement> v;
  EXPECT_EQ(ParseVisualResource(u"{StaticResource red}", &inner, &v).code, kXpsResourceWrongKind);
  // A visual has no literal form: text without a reference is a bad value, not a missing resource.
  EXPECT_EQ(ParseVisualResource(u"M 0,0", &inner, &v).code, kBad);

  PageRenderParams render;
  PageColorParams color;
  wdkw::XPSDrvPPM ppm(nullptr, color, render);
  ASSERT_TRUE(ParseBrushValue(u"#FF00FF00", &ppm, nullptr, &b).ok());
  auto* solid = dynamic_cast<XPS_SolidColorBrush*>(b.get());
  ASSERT_TRUE(solid);
  // A brush made from a literal keeps the manager that holds its colour, so the manager has to
  // outlive the brush's use.
  EXPECT_EQ(solid->Rip()->manager, &ppm);
  EXPECT_EQ(solid->Rip()->colorKind, 0);
}

// A plain path is trimmed and leaves the profile empty. The ColorConvertedBitmap form needs a
// blank after the keyword, exactly two parts and a closing brace at the very end; blanks before
// that brace are allowed, but a brace inside a path is not.
TEST(AttributeParsers, ImageSources) {
  struct Case {
    std::u16string_view text;
    bool ok;
    std::u16string_view image, profile;
  } cases[] = {
      {u" /Resources/a.png ", true, u"/Resources/a.png", u""},
      {u"{ColorConvertedBitmap /a.tif /p.icc}", true, u"/a.tif", u"/p.icc"},
      {u"{ColorConvertedBitmap  /a.tif   /p.icc  }", true, u"/a.tif", u"/p.icc"},
      {u"{ColorConvertedBitmap/a.tif /p.icc}", false, u"", u""},
      {u"{ColorConvertedBitmap /a.tif}", false, u"", u""},
      {u"{ColorConvertedBitmap /a.tif /p.icc} }", false, u"", u""},
      {u"{ColorConvertedBitmap /a}.tif /p.icc}", false, u"", u""},
      {u"{ColorConvertedBitmap /a.tif /p.icc x}", false, u"", u""},
      {u"{ColorConvertedBitmap /a.tif /p.icc", false, u"", u""},
      {u"{Bitmap /a.tif /p.icc}", false, u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string image, profile;
    XpsStatus s = ParseImageSource(c.text, &image, &profile);
    EXPECT_EQ(s.ok(), c.ok) << Narrow(c.text);
    if (c.ok) {
      EXPECT_EQ(image, c.image);
      EXPECT_EQ(profile, c.profile);
    }
  }
}

}  // namespace
}  // namespace zepxps
