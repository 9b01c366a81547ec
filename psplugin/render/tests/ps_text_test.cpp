/*
 * Table tests for the helpers that make text fit for PostScript: string escaping with its limit of
 * 384 output bytes, the check for names, and the page list turned into pairs.
 */
#include "psplugin/render/ps_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PsText, EscapePsString) {
  struct Row {
    std::string in;
    std::string out;
  } rows[] = {
      {"Sale (50% off)", "Sale \\(50% off\\)"},
      {"C:\\tmp\\", "C:\\\\tmp\\\\"},
      {"tab\tstays", "tab\tstays"},
      {"ends\rhere", "ends"},
      {std::string(200, '('), std::string(384 / 2, '\0')},  // filled below
      {std::string(383, 'a') + "(", std::string(383, 'a')},   // half an escape at the cut goes
      {std::string(382, 'a') + "\\", std::string(382, 'a') + "\\\\"},
      {std::string(400, 'a'), std::string(384, 'a')},
  };
  // Each of the 200 parentheses needs two bytes, so 192 whole pairs fill the 384.
  rows[4].out.clear();
  for (int i = 0; i < 192; ++i) rows[4].out += "\\(";
  for (const Row& r : rows) EXPECT_EQ(EscapePsString(r.in), r.out) << r.in.substr(0, 20);
}

TEST(PsText, NamesStayOneName) {
  EXPECT_TRUE(IsPsNameText("Form1"));
  EXPECT_TRUE(IsPsNameText("Helvetica-Bold"));
  for (const char* bad : {"", "Form 1", "F(x)", "a/b", "x%y", "n\r\nshowpage", "[a]", "\xE3\x81\x82"})
    EXPECT_FALSE(IsPsNameText(bad)) << bad;
}

// A single page becomes a pair of equal numbers and an open end becomes 9999. A malformed item is
// dropped alone: "1-2-3,6" still gives the pair for 6.
TEST(PsText, CustomPageItems) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"1,3-5,8-", " [1 1] [3 5] [8 9999]"},
      {"5-5", " [5 5]"},
      {"7", " [7 7]"},
      {"", ""},
      {"2,,4", " [2 2] [4 4]"},
      {"1-2-3,6", " [6 6]"},
      {"1 2", ""},
      {"1] showpage [2", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatCustomPageItems(r.in), r.out) << r.in;
}

}  // namespace
