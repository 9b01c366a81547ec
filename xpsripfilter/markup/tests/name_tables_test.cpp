// Element and attribute names to ids, and resource-key names.

#include <gtest/gtest.h>

#include "xpsripfilter/markup/name_char_classes.h"
#include "xpsripfilter/markup/name_tables.h"

namespace zepxps {
namespace {

// The strict less-than between neighbours refuses a duplicate name as well as a misplaced one.
// Looking each stored name up again must then give the id of its own row, so a row the search
// cannot reach fails here.
TEST(NameTables, StoredInOrdinalOrderAndEveryRowFound) {
  for (bool elements : {true, false}) {
    int count = 0;
    const NameEntry* rows = elements ? ElementNameTable(&count) : AttributeNameTable(&count);
    // Both sizes are pinned: adding or removing a row means changing the number here too.
    EXPECT_EQ(count, elements ? 41 : 71);
    for (int i = 0; i < count; ++i) {
      if (i > 0) { EXPECT_LT(rows[i - 1].name, rows[i].name); }
      EXPECT_EQ(elements ? LookupElementId(rows[i].name) : LookupAttributeId(rows[i].name), rows[i].id);
    }
  }
}

// An id of 0 means no match. The near misses must not be forgiven: wrong case, a prefix, a
// trailing blank, a cut name, a trailing full stop. AAA sorts before ArcSegment and ZZZ after
// VisualBrush.Visual.
TEST(NameTables, ElementLookups) {
  struct Case {
    std::u16string_view name;
    int id;
  } cases[] = {
      {u"ArcSegment", 1}, {u"FixedPage", 7}, {u"Glyphs.Fill", 10}, {u"Glyphs.Clip", 11}, {u"PathGeometry", 28},
      {u"PathGeometry.Transform", 29}, {u"PathFigure", 30}, {u"VisualBrush.Visual", 41},
      {u"Foo", 0}, {u"path", 0}, {u"x:Path", 0}, {u"Path ", 0}, {u"", 0}, {u"Canvas.", 0}, {u"Canva", 0},
      {u"FixedPage.Resources", 8}, {u"ZZZ", 0}, {u"AAA", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupElementId(c.name), c.id) << std::string(c.name.begin(), c.name.end());
}

// Names that begin with xmlns give 112 even without a colon, as xmlnsfoo shows, while xmlns:zepwm
// has its own id, 113, and must not be swallowed by that prefix rule. The shorter xmln matches
// nothing.
TEST(NameTables, AttributeLookupsAndNamespaceDeclarations) {
  struct Case {
    std::u16string_view name;
    int id;
  } cases[] = {
      {u"AutomationProperties.HelpText", 107}, {u"x:Key", 52}, {u"Key", 0}, {u"xml:lang", 109},
      {u"xmlns:zepwm", 113}, {u"xmlns", 112}, {u"xmlns:x", 112}, {u"xmlnsfoo", 112}, {u"xmln", 0},
      {u"Data", 82}, {u"data", 0}, {u"Fill", 59}, {u"FillRule", 93}, {u"RenderOptions.EdgeMode", 111},
      {u"StrokeStartLineCap", 88}, {u"Width", 53}, {u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupAttributeId(c.name), c.id) << std::string(c.name.begin(), c.name.end());
}

// The first character has stricter rules than the rest: a digit or a combining mark is refused in
// front but accepted after a letter.
TEST(ResourceKeys, ValidationByCharacterClass) {
  struct Case {
    const char* what;
    std::u16string key;
    bool ok;
  } cases[] = {
      {"letters digits underscore", u"brush_1A", true},
      {"leading underscore", u"_x", true},
      {"empty", u"", false},
      {"leading digit", u"1a", false},
      {"hyphen", u"a-b", false},
      {"full stop", u"a.b", false},
      {"colon", u"a:b", false},
      {"blank", u"a b", false},
      {"CJK ideographs", u"\u4E00\u9FC3", true},
      {"CJK extension A", u"\u3400\u4DB5", true},
      {"ideograph after 5.1.0", u"a\u9FC4", false},
      {"Hangul syllables", u"\uAC00\uD7A3", true},
      {"modifier letter", u"a\u02B0", false},
      {"combining mark after a letter", u"e\u0301", true},
      {"combining mark first", u"\u0301e", false},
      {"spacing mark after a letter", u"\u0915\u093E", true},
      {"titlecase letter first", u"\u01C5", true},
      {"letter number first", u"\u2160", true},
      {"Arabic-Indic digit after a letter", u"a\u0661", true},
      {"supplementary-plane letter", u"a\U00010400", false},
      {"ordinal indicator as lower case", u"\u00AA", true},
      {"Georgian letter as other letter", u"\u10D0", true},
      {"Cherokee letter as other letter", u"\u13A0", true},
      {"character added after 5.1.0", u"a\u0526", false},
  };
  for (const Case& c : cases) {
    // The preset text shows whether the output was touched: it takes the key on success and stays
    // as it was on failure.
    std::u16string copy = u"unchanged";
    EXPECT_EQ(ValidateResourceKey(c.key, &copy).ok(), c.ok) << c.what;
    EXPECT_EQ(copy, c.ok ? c.key : u"unchanged") << c.what;
  }
}

// Three of these characters changed category in later Unicode versions, so a newer library's
// classification could not replace the tables without changing which class answers for them.
TEST(ResourceKeys, ClassesOfSingleCodeUnits) {
  EXPECT_TRUE(IsLowercaseLetter(0x00AA));  // Lo from 6.1 on
  EXPECT_TRUE(IsOtherLetter(0x10D0));      // Ll from 11.0 on
  EXPECT_TRUE(IsOtherLetter(0x13A0));      // Lu from 8.0 on
  EXPECT_TRUE(IsUppercaseLetter(u'Q'));
  EXPECT_TRUE(IsTitlecaseLetter(0x1F88));
  EXPECT_TRUE(IsLetterNumber(0x3007));
  EXPECT_TRUE(IsDecimalDigit(0xFF10));
  EXPECT_TRUE(IsNonSpacingMark(0x0300));
  EXPECT_TRUE(IsSpacingMark(0x0903));
  // 0xD800 is half of a surrogate pair. The predicates see one code unit at a time, which fits the
  // refusal of the supplementary-plane key above.
  EXPECT_FALSE(IsOtherLetter(0xD800));
  EXPECT_FALSE(IsKeyNameChar(0x02B0));
  EXPECT_FALSE(IsKeyNameChar(0xFFFF));
}

}  // namespace
}  // namespace zepxps
