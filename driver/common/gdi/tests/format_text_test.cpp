// The formatter against texts computed from exact fractions and Python's
// own integer formatting.

#include "driver/common/gdi/format_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> Oracle(const char* mode) {
  const char* src = std::getenv("ZE_SOURCE_DIR");
  std::string cmd = std::string("/usr/bin/python3 '") + (src ? src : ".") +
                    "/driver/common/gdi/tests/format_oracle.py' " + mode;
  std::vector<std::vector<std::string>> rows;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::vector<std::string> row;
    for (std::string w; in >> w;) row.push_back(w);
    rows.push_back(row);
  }
  if (p) pclose(p);
  return rows;
}

std::string Fmt(const char* format, auto... args) {
  char out[256];
  const int n = FormatText(out, sizeof out, format, args...);
  EXPECT_EQ(static_cast<size_t>(n), std::string(out).size());
  return out;
}

TEST(FormatText, FixedPointMatchesExactFractions) {
  const auto rows = Oracle("fixed");
  ASSERT_GT(rows.size(), 600u);
  for (const auto& r : rows) {
    const int v = static_cast<int>(std::stoll(r[0]));
    EXPECT_EQ(Fmt("%f", v), r[1]) << v;
  }
}

TEST(FormatText, IntegersMatchPython) {
  const auto rows = Oracle("ints");
  ASSERT_GT(rows.size(), 10u);
  for (const auto& r : rows) {
    const int v = static_cast<int>(std::stoll(r[0]));
    EXPECT_EQ(Fmt("%d", v), r[1]);
    EXPECT_EQ(Fmt("%u", v), r[2]);
    EXPECT_EQ(Fmt("%x", v), r[3]);
    EXPECT_EQ(Fmt("%4d", v), r[4]);
  }
}

TEST(FormatText, Conversions) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {Fmt(""), ""},
      {Fmt("%4d", 7), "0007"},
      {Fmt("%4d", 12345), "12345"},
      {Fmt("%l", -42), "-42"},
      {Fmt("%X", 15), "0F"},
      {Fmt("%x", 4095), "FFF"},
      {Fmt("%x", 291), "123"},
      {Fmt("%x", 0), "00"},
      {Fmt("%b%b", 2, 0), "truefalse"},
      {Fmt("%d%c", 19, 85), "19U"},
      {Fmt("LM%d;", 3), "LM3;"},
      {Fmt("SD4,%f,5,%d,6,%d;", 2560, 1, 3), "SD4,10,5,1,6,3;"},
      {Fmt("%f %f %f %f %f", 384, 192, 341, 1, -128), "1.5 0.75 1.332 0.004 -0.5"},
      {Fmt("100%%"), "100%"},
      {Fmt("%q"), "q"},
      {Fmt("ab%"), "ab"},
      {Fmt("<%s>", "PJL"), "<PJL>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A %s text longer than the buffer (an escape's text without its terminator
// where the caller expected one) is cut, never written past the capacity.
TEST(FormatText, OutputStaysInsideItsCapacity) {
  char out[16];
  std::memset(out, 'z', sizeof out);
  const std::string longText(1000, 'A');
  EXPECT_EQ(FormatText(out, 8, "@PJL %s", longText.c_str()), 7);
  EXPECT_STREQ(out, "@PJL AA");
  EXPECT_EQ(out[8], 'z');
  EXPECT_EQ(FormatText(out, 4, "%d", -2147483647 - 1), 3);
  EXPECT_STREQ(out, "-21");
  EXPECT_EQ(FormatText(out, 0, "x"), 0);
  EXPECT_EQ(out[0], '-');
}

TEST(FormatDecimalTenths, SignComesFirst) {
  struct {
    int value;
    const char* text;
  } cases[] = {{125, "12.5"}, {-25, "-2.5"}, {-5, "-0.5"}, {5, "0.5"}, {0, "0.0"}, {-2147483647 - 1, "-214748364.8"}};
  for (const auto& c : cases) {
    char out[16];
    EXPECT_EQ(FormatDecimalTenths(c.value, out), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

}  // namespace

namespace {

TEST(DecimalFields, ScaledDecimal) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {{0, "0.0"}, {5, "0.5"}, {83, "8.3"}, {100, "10.0"}, {1005, "100.5"}, {99999, "9999.9"},
               {100000, "9999.9"}, {-7, "0.0"}};
  for (const Case& c : cases) {
    char out[8];
    const int n = FormatScaledDecimal(out, c.value);
    EXPECT_STREQ(out, c.text) << c.value;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

TEST(DecimalFields, ParsedFields) {
  unsigned short v = 7;
  EXPECT_EQ(ParseDecimalField("", &v), 0);
  EXPECT_EQ(ParseDecimalField("-5", &v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(ParseDecimalField("1234,5", &v), 4);
  EXPECT_EQ(v, 1234);
  EXPECT_EQ(ParseDecimalField("9999999", &v), 7);
  EXPECT_EQ(v, 0xFFFF);
  int printed = 0;
  // 10 mm (100 tenths) at 600 dpi: (100 x 6000 + 1270) / 2540 = 236.
  EXPECT_EQ(ParseCoordinateField("100;", &v, 1, &printed), 3);
  EXPECT_EQ(v, 236);
  EXPECT_EQ(printed, 3);
  // One inch in hundredths: 600.
  EXPECT_EQ(ParseCoordinateField("100", &v, 2, &printed), 3);
  EXPECT_EQ(v, 600);
  EXPECT_EQ(ParseCoordinateField("42", &v, 0, &printed), 2);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(printed, 2);
}

}  // namespace
