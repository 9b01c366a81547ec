/*
 * Feeds texts, caret positions and limits to the numeric and the text rule and compares the
 * answers. Both rules judge the character before the caret, as an edit does just after a key was
 * typed, so the caret decides which character of a text is tested.
 */
#include "driver/common/dialogs/edit_rules.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(EditRules, NumericEditsAcceptWhatTheRulesAllow) {
  struct Case {
    std::u16string text;
    // In "05" with the caret at 1 the 0 is refused because a digit follows it, while "10" at 2
    // passes.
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

TEST(EditRules, TextEditsRefuseTheirKindsCharacters) {
  struct Case {
    std::u16string text;
    // Kind 8 refuses commas and kind 4 quotes, while kind 0 takes a comma. Three characters
    // against a limit of 2 are refused whatever they are.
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

}  // namespace
