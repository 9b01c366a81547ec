#include "psplugin/render/ps_snippets.h"

#include <gtest/gtest.h>

namespace {

PsSnippetOperand N(DWORD n) { return {n, "", false}; }
PsSnippetOperand T(const char* t) { return {0, t, true}; }

TEST(PsSnippet, InsertRules) {
  struct Row {
    const char* snippet;
    std::vector<PsSnippetOperand> operands;
    const char* expected;
  };
  const Row rows[] = {
      {"100%% sure", {}, "100% sure"},
      {"%1!d! %2!D! %3", {N(7), N(4294967295u), T("x y")}, "7 4294967295 x y"},
      // A letter but d or S inserts nothing and takes no operand.
      {"[%1!x!][%2!d!]", {N(5)}, "[][5]"},
      {"(%1!S!) /%2!S!", {}, "(a\\(b\\)) /Face"},
      // The digit chooses nothing: operands go in the order of the inserts.
      {"%9!d! %1!d!", {N(1), N(2)}, "1 2"},
      {"%5!d! %6", {}, " "},  // missing operands give nothing
      {"end%", {}, "end"},
  };
  for (const Row& row : rows) EXPECT_EQ(FormatPsSnippet(row.snippet, row.operands, "a(b)", "Face"), row.expected) << row.snippet;
}

TEST(PsSnippet, SineTable) {
  EXPECT_EQ(SineTable(0), 0);
  EXPECT_EQ(SineTable(1), 175);
  EXPECT_EQ(SineTable(2), 349);
  EXPECT_EQ(SineTable(45), 7071);
  EXPECT_EQ(SineTable(89), 9998);
  EXPECT_EQ(SineTable(90), 10000);
}

}  // namespace
