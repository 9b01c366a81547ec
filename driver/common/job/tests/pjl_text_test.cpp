#include "driver/common/job/pjl_text.h"

#include <gtest/gtest.h>

#include "platform/strings/wide.h"

namespace {

struct Case {
  const char* name;
  PjlTextForm form;
  UINT code_page;
  std::string in, out;
};

class PjlTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(PjlTextTest, Cleans) {
  const Case& c = GetParam();
  EXPECT_EQ(SanitizePjlText(c.in, c.form, c.code_page), c.out);
}

// 0x83 0x5C is one Shift-JIS character whose trail byte is a backslash; 0x82
// followed by a quotation mark is a lead byte that would swallow the quote.
const Case kCases[] = {
    {"blank_quote_and_line_end", PjlTextForm::kBlank, CP_UTF8, "a\"\r\n@PJL SET X=1\tb", "a   @PJL SET X=1 b"},
    {"blank_keeps_utf8", PjlTextForm::kBlank, CP_UTF8, "Caf\xC3\xA9 \\x", "Caf\xC3\xA9 \\x"},
    {"escape_doubles_backslashes", PjlTextForm::kEscape, CP_UTF8, "C:\\doc\\a\"b", "C:\\\\doc\\\\a b"},
    {"escape_keeps_sjis_trail_backslash", PjlTextForm::kEscape, 932, "\x83\x5C\\", "\x83\x5C\\\\"},
    {"escape_nul_ends", PjlTextForm::kEscape, CP_UTF8, std::string("ab\0cd", 5), "ab"},
    {"escape_control_and_tab_blank", PjlTextForm::kEscape, CP_UTF8, "a\tb\x1B" "c\x7F", "a b c "},
    {"escape_lone_lead_removed", PjlTextForm::kEscape, 932, "a\x82\"b\x83", "a b"},
    {"escape_utf8_cut_sequence_removed", PjlTextForm::kEscape, CP_UTF8, "\xE3\x82\xA2\xE3\x82", "\xE3\x82\xA2"},
    {"blank_lone_lead_before_quote", PjlTextForm::kBlank, 932, "a\x82\"b", "a  b"},
    {"blank_lead_at_end", PjlTextForm::kBlank, 932, "ab\x82", "ab "},
    {"document_quote_to_blank_tab_stays", PjlTextForm::kDocumentName, CP_UTF8, "a\"b\tc", "a b\tc"},
    {"document_control_ends", PjlTextForm::kDocumentName, CP_UTF8, "report\r\n@PJL", "report"},
    {"document_lead_without_trail_ends", PjlTextForm::kDocumentName, 932, "ab\x82\x20zz", "ab"},
    {"document_lead_at_end_removed", PjlTextForm::kDocumentName, 932, "\x83\x5C" "a\x82", "\x83\x5C" "a"},
};

INSTANTIATE_TEST_SUITE_P(Forms, PjlTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PjlTextFit, NeverCutsACharacter) {
  struct {
    std::string text;
    size_t max;
    UINT code_page;
    size_t fit;
  } cases[] = {
      {"abcdef", 4, 1252, 4},
      {"ab\xC3\xA9z", 3, CP_UTF8, 2},          // the two bytes of e-acute stay together
      {"ab\xE2\x82\xAC", 4, CP_UTF8, 2},       // three-byte euro sign
      {"a\x83\x5C\x83\x5C", 2, 932, 1},        // a double-byte character does not fit half
      {"a\x83\x5C\x83\x5C", 3, 932, 3},
      {"short", 10, 932, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(FitPjlText(c.text, c.max, c.code_page), c.fit) << c.text;
}

TEST(PjlTextEscape, CutKeepsCharactersAndPairs) {
  struct {
    std::string text;
    size_t max;
    UINT code_page;
    std::string out;
  } cases[] = {
      {"ab\\c", 3, CP_UTF8, "ab"},                           // "ab\\" would not fit whole
      {"ab\\c", 4, CP_UTF8, "ab\\\\"},
      {"a\xE2\x82\xAC" "b", 3, CP_UTF8, "a"},                  // the euro sign stays whole
      {"a\x83\x5C" "b", 2, 932, "a"},                         // the double-byte character stays whole
      {std::string(600, 'x'), 511, CP_UTF8, std::string(511, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapePjlText(c.text, c.max, c.code_page), c.out) << c.text;
}

TEST(PjlTextDocumentName, InPlace) {
  char text[] = "Quarterly \"report\"\x01tail";
  size_t n = SanitizeDocumentName(text, sizeof text - 1);
  EXPECT_EQ(std::string(text, n), "Quarterly  report ");
}

}  // namespace
