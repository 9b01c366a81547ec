#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/field_parsers.h"
#include "platform/strings/wide.h"

namespace {

std::vector<WCHAR> Buffer(const char16_t* text) {
  std::u16string s(text);
  return std::vector<WCHAR>(s.c_str(), s.c_str() + s.size() + 1);
}

}  // namespace

TEST(FieldParsers, NumbersListsAndTheCommentMark) {
  struct Case {
    const char16_t* text;
    std::vector<LONG> want;
  } cases[] = {
      {u"23, 0, 1", {23, 0, 1}},
      {u"0x1A,0X2d,x7", {0x1A, 0x2D, 7}},  // hexadecimal after "0x"; a lone x is skipped
      {u"1 2 3,4", {123, 4}},             // blanks are skipped inside a field
      {u"3900 ; 8.5 x 13 in", {3900}},    // ';' ends the value
      {u"-1,2-,+3", {-1, -2, 3}},         // a '-' anywhere negates
      {u"", {}},
      {u"7,", {7}},
  };
  for (const Case& c : cases) {
    std::vector<WCHAR> b = Buffer(c.text);
    LONG out[8] = {};
    size_t n = ParseSignedNumberList(b.data(), out, 8);
    EXPECT_EQ(std::vector<LONG>(out, out + n), c.want) << ze::Utf16ToUtf8(c.text);
  }
  // A list stops at its capacity; the cursor rests on the field's end.
  std::vector<WCHAR> b = Buffer(u"1,2,3,4");
  DWORD out[2];
  EXPECT_EQ(ParseNumberList(b.data(), out, 2), 2u);
  b = Buffer(u"12;rest");
  LPWSTR c = b.data();
  EXPECT_EQ(ParseNumberField(&c), 12u);
  EXPECT_EQ(*c, 0);  // the ';' became the end of text
}

TEST(FieldParsers, QuotedStringsAndYesNo) {
  struct Case {
    const char16_t* text;
    const char16_t* want;
    const char16_t* after;  // where the cursor rests
  } cases[] = {
      {u"\"A4\",0,0x1A", u"A4", u",0,0x1A"},
      {u"  \"Times New Roman\" ,\"Times\"", u"Times New Roman", u",\"Times\""},
      // Each escape becomes its own character where it stands.
      {u"\"Ari\\x61l\"", u"Arial", u""},
      {u"\"\\x41\\x42C\"", u"ABC", u""},
      {u"\"\\x4\"", u"\x04", u""},  // one digit is enough
      {u"\"a\\xZ\"", u"a\\xZ", u""},  // no digit: kept as written
      {u"\"open", u"open", u""},
      {u"plain,next", u"plain", u",next"},  // no quote: the field itself
      {u"\"x\";comment", u"x", u""},
  };
  for (const Case& c : cases) {
    std::vector<WCHAR> b = Buffer(c.text);
    LPWSTR cursor = b.data();
    size_t length = 0;
    LPWSTR s = ParseQuotedStringField(&cursor, &length);
    EXPECT_EQ(std::u16string(s, length), c.want) << ze::Utf16ToUtf8(c.text);
    EXPECT_EQ(std::u16string(cursor), c.after) << ze::Utf16ToUtf8(c.text);
  }

  struct YesNo {
    const char16_t* text;
    int want;
  } yes_no[] = {{u"Yes", 1}, {u"yES", 1}, {u"No", 0}, {u"nO", 0}, {u"Maybe", 2}, {u"", 2},
                {u"  yes", 1}, {u"Y", 2}, {u";Yes", 2}, {u"Nope", 0}, {u"True", 2}};
  for (const YesNo& y : yes_no) {
    std::vector<WCHAR> b = Buffer(y.text);
    LPWSTR cursor = b.data();
    EXPECT_EQ(ParseYesNoField(&cursor), y.want) << ze::Utf16ToUtf8(y.text);
  }
}

TEST(FieldParsers, EquipmentGrammars) {
  struct Mask {
    const char16_t* text;
    DWORD want;
  } masks[] = {
      {u"TRAY.1____A___", 0x81},
      {u"TRAY.1x", 0xFF},  // malformed: 0xFF in place of its bits
      {u"STK.U_", 0x1000},
      {u"tray.12345amd_", 0x1FF},
      {u"TRAY.12345AMD_ + STK.UD + FIN.UD + EJS22344L22344S", 0x2F5FF1FF},
      {u"FIN.X", 0xC000},
      {u"STK.UD, TRAY.1", 0x3000},  // ',' ends the value
      // A wrong character anywhere in EJS makes the whole mask 0xAF5F0000,
      // even after a valid TRAY token.
      {u"TRAY.1____A___ EJS22344L2X344S", 0xAF5F0000},
      {u"EJS22344L22344SD", 0xAF5F0000 | 0x2F5F0000},
      {u"", 0},
  };
  for (const Mask& m : masks) EXPECT_EQ(ParseSourceMask(m.text), m.want) << ze::Utf16ToUtf8(m.text);

  struct Finisher {
    const char16_t* text;
    WORD want;
  } finishers[] = {
      {u"PUNCH.2____ + TRAY.___45", 0x1801},  // the built-in default
      {u"PUNCH.22___ + TRAY.12345", 0x1F03},
      {u"TRAY.12345 + PUNCH.2x", 3},           // a malformed punch: the whole word is 3
      {u"TRAY.1z", 0x1A00},
      {u"PUNCH._____ + TRAY._____", 0},
  };
  for (const Finisher& f : finishers) EXPECT_EQ(ParseFinisherType(f.text), f.want) << ze::Utf16ToUtf8(f.text);

  struct Intray {
    const char16_t* text;
    DWORD want;
  } intrays[] = {
      {u"TRAY.12__5m__", 0},  // the letters are upper case only
      {u"TRAY.12345M_D", 0x803F},
      {u"TRAY.1_______ + TRAY.___4____", 0x9},  // tokens add up
      {u"TRAY.1 ", 0},                           // a blank is no position
      {u"TRAY.________", 0},
      {u"TRAY.1 TRAY.9", 0},  // a malformed token clears the word
  };
  for (const Intray& i : intrays) EXPECT_EQ(ParseIntrayType(i.text), i.want) << ze::Utf16ToUtf8(i.text);
}
