#include "driver/pcl/ui/dialog_routines.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DialogRoutines, NumericEditsAcceptWhatTheRulesAllow) {
  struct Case {
    std::u16string text;
    int caret;
    BOOL signedField, accepted;
  } cases[] = {
      {u"-", 1, TRUE, TRUE},    {u"-5", 2, TRUE, TRUE},  // "-5" typed in order
      {u"5", 1, TRUE, TRUE},    {u"5-", 2, TRUE, FALSE},  // the minus after the digit
      {u"-", 1, FALSE, FALSE},  {u"+7", 1, TRUE, TRUE},  {u"--", 1, TRUE, FALSE},
      {u"0", 1, FALSE, TRUE},   {u"05", 1, FALSE, FALSE}, {u"10", 2, FALSE, TRUE},
      {u"1a", 2, FALSE, FALSE}, {u"", 0, FALSE, TRUE},    {u"7", 0, FALSE, TRUE},  // caret at 0: nothing typed
      {u"7", 5, FALSE, TRUE},   // a caret past the text looks at nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsNumericEditCharAccepted(c.text.c_str(), c.caret, c.signedField), c.accepted)
        << std::string(c.text.begin(), c.text.end()) << " caret " << c.caret;
}

TEST(DialogRoutines, TextEditsRefuseTheirKindsCharacters) {
  struct Case {
    std::u16string text;
    int caret, maxLength, kind;
    BOOL accepted;
  } cases[] = {
      {u"a,b", 2, 31, 8, FALSE},  {u"ab,", 3, 31, 8, FALSE}, {u"a,b", 2, 31, 0, TRUE},
      {u"a\"", 2, 31, 4, FALSE},  {u"a\"", 2, 31, 8, TRUE},  {u"abc", 3, 2, 0, FALSE},
      {u"a\x7f", 2, 31, 0, FALSE}, {u"", 0, 31, 8, TRUE},     {u"a\tb", 2, 31, 0, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTextEditAccepted(c.text.c_str(), c.caret, u' ', u'~', c.maxLength, c.kind), c.accepted)
        << std::string(c.text.begin(), c.text.end()) << " kind " << c.kind;
}

TEST(DialogRoutines, ParsersReadWhatTheyAreGiven) {
  SHORT s = 0;
  EXPECT_EQ(ParseDecimalShort(u"123x", &s), 3);
  EXPECT_EQ(s, 123);
  EXPECT_EQ(ParseDecimalShort(u"x", &s), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(ParseDecimalShort(u"70000", &s), 5);
  EXPECT_EQ(s, static_cast<SHORT>(70000 & 0xFFFF)) << "16 bits, wrapping";
  LONG v = 0;
  EXPECT_EQ(ParseSignedDecimalW(u"-12,5", &v), 3);
  EXPECT_EQ(v, -12);
  EXPECT_EQ(ParseSignedDecimalW(u"4-2", &v), 3);
  EXPECT_EQ(v, 42) << "minus signs inside are passed over";
  EXPECT_EQ(ParseSignedDecimalW(u"12a3", &v), 2);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(ParseSignedDecimalW(u"", &v), 0);
  EXPECT_EQ(v, 0);
}

TEST(DialogRoutines, NupCellRotation) {
  DriverDevmode dm{};
  UiState state;
  state.working = &dm;
  const struct {
    SHORT orientation;
    LONG columns, rows;
    BOOL unrotated;
  } cases[] = {{1, 2, 2, TRUE}, {1, 1, 2, FALSE}, {2, 1, 2, TRUE}, {2, 3, 3, FALSE}};
  for (const auto& c : cases) {
    dm.pub.dmOrientation.set(c.orientation);
    dm.nupColumns.set(c.columns);
    dm.nupRows.set(c.rows);
    EXPECT_EQ(IsNupCellUnrotated(&state), c.unrotated) << c.orientation << " " << c.columns << "x" << c.rows;
  }
}

}  // namespace
