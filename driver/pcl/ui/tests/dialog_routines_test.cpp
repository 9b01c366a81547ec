/*
 * Checks the decimal parsers and the N-up rotation rule on plain values, without a dialog. A
 * parser returns the characters it consumed and stores the value, 0 if there were no digits.
 */
#include "driver/pcl/ui/dialog_routines.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DialogRoutines, ParsersReadWhatTheyAreGiven) {
  SHORT s = 0;
  EXPECT_EQ(ParseDecimalShort(u"123x", &s), 3);
  EXPECT_EQ(s, 123);
  EXPECT_EQ(ParseDecimalShort(u"x", &s), 0);
  EXPECT_EQ(s, 0);
  // All five digits are consumed, and 70000 - 65536 = 4464 is stored.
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
  // The same 1 x 2 grid is rotated in portrait and unrotated in landscape.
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
