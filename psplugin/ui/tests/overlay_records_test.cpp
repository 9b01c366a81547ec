// Overlay records of the plug-in INI: the field filters, the history, the
// active ids against the defined list, and the shadow and live sections.

#include "psplugin/ui/overlay_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"

namespace {

// The second argument returns how many characters were dropped, so each case checks the cleaned
// text and the count together. The empty string is a valid input that stays empty with a count of
// 0.
TEST(OverlayFilters, CustomPagesKeepTheirGrammar) {
  struct Case {
    std::u16string typed, kept;
    int removed;
  };
  // In 1,03 the zero that would start a number goes, leaving 1,3. A fifth digit in a row is
  // dropped, as in 12345. In 5-7-9 the second hyphen goes and its neighbours close up to 5-79,
  // because characters are removed without splitting what stands around them. A trailing hyphen
  // stays, since 5- is kept whole. In 5-,6 the comma goes and the hyphen wins.
  const Case cases[] = {
      {u"1,03", u"1,3", 1}, {u"12345", u"1234", 1}, {u"5-7-9", u"5-79", 1}, {u",5", u"5", 1},
      {u"5-", u"5-", 0},    {u"1,,2", u"1,2", 1},   {u"-3", u"3", 1},       {u"1,3,5-12", u"1,3,5-12", 0},
      {u"7 a", u"7", 2},    {u"5-,6", u"5-6", 1},   {u"", u"", 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a filter that left the count unwritten would fail even
    // where nothing is removed.
    int removed = -1;
    EXPECT_EQ(FilterCustomPages(c.typed, removed), c.kept) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(removed, c.removed);
  }
}

// The space, the slash and the two parentheses make the four removals. A name is also cut at 63
// characters, and a letter outside ASCII is dropped instead of being replaced.
TEST(OverlayFilters, FormNamesStayOnePostScriptName) {
  int removed = 0;
  EXPECT_EQ(FilterFormName(u"Form A/1(x)", removed), u"FormA1x");
  EXPECT_EQ(removed, 4);
  EXPECT_EQ(FilterFormName(std::u16string(80, u'f'), removed).size(), 63u);
  EXPECT_EQ(FilterFormName(u"Logo\u00e9", removed), u"Logo");
  EXPECT_TRUE(IsAcceptableFormName(u"Letter.Head"));
  // A dot is accepted inside a name, as in Letter.Head, but not as its last character. The empty
  // name is refused as well.
  for (const char16_t* bad : {u"", u"Logo.", u"Lo go", u"a/b", u"x%"}) EXPECT_FALSE(IsAcceptableFormName(bad));
}

// Twelve names from a to l go in one by one. The two oldest, a and b, fall off the end, which
// leaves l at index 0 and c at index 9.
TEST(OverlayHistory, MostRecentFirstAndTenAtMost) {
  PsOverlayList list{};
  for (int i = 0; i < 12; ++i) UpdateFormHistory(list, std::u16string(1, static_cast<char16_t>(u'a' + i)));
  EXPECT_EQ(list.historyCount, 10);
  EXPECT_EQ(std::u16string(list.history[0]), u"l");
  EXPECT_EQ(std::u16string(list.history[9]), u"c");
  // The list reads l k j i h g f e d c, so f stands at index 6. Moving it to the front shifts the
  // six names before it down by one, which puts g at 6, while e at 7 and those after it stay where
  // they were.
  UpdateFormHistory(list, u"f");  // already there: moves up, nothing falls off
  EXPECT_EQ(list.historyCount, 10);
  EXPECT_EQ(std::u16string(list.history[0]), u"f");
  EXPECT_EQ(std::u16string(list.history[1]), u"l");
  EXPECT_EQ(std::u16string(list.history[6]), u"g");
  EXPECT_EQ(std::u16string(list.history[7]), u"e");
  EXPECT_EQ(std::u16string(list.history[9]), u"c");
}

// Builds a set whose records are named A, B, C and so on. The record slots and definedCount are
// filled separately and must agree, because the id functions are given the list alone and can
// judge an id by that count only.
PsOverlaySet Defined(int count) {
  PsOverlaySet set;
  for (int i = 0; i < count; ++i) set.records[i] = NewOverlayRecord(std::u16string(1, static_cast<char16_t>(u'A' + i)));
  set.list.definedCount = static_cast<WORD>(count);
  return set;
}

// Four slots hold record indices, with 255 for an empty one. Reading them must yield ids below
// definedCount, and writing them back must give the same ids followed by 255.
TEST(OverlayIds, SlotsNamingNoOverlayAreNotShown) {
  struct Case {
    int defined;
    WORD slots[4];
    std::vector<WORD> active;
  };
  // With 3 defined, slot value 5 names nothing and just 1 survives. With 2 defined but three slots
  // filled, the slots' order is given up and the result is 0, 1. A 255 in the first slot hides the
  // values behind it, so 255, 1, 2, 3 gives no active overlay.
  const Case cases[] = {
      {3, {2, 0, 255, 255}, {2, 0}}, {3, {5, 1, 255, 255}, {1}},  // a stale id is dropped, not shown as another
      {2, {1, 0, 3, 255}, {0, 1}},                                // more than defined: the first overlays
      {0, {0, 255, 255, 255}, {}},   {4, {255, 1, 2, 3}, {}},     // the list ends at the first empty slot
  };
  for (const Case& c : cases) {
    PsOverlaySet set = Defined(c.defined);
    ActiveOverlaysFromSlots(set.list, c.slots);
    EXPECT_EQ(std::vector<WORD>(set.list.activeIds, set.list.activeIds + set.list.activeCount), c.active);
    // Left uninitialised, so the comparison below also shows that the slots past activeCount are
    // written with 255 and not skipped.
    WORD back[4];
    ActiveOverlaysToSlots(set.list, back);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], i < set.list.activeCount ? set.list.activeIds[i] : 255);
  }
}

// B and D are deleted, so A, C and E become records 0, 1 and 2. The active ids 4, 1, 3, 0 lose 1
// and 3, then 4 becomes 2 and 0 stays. The order in which they were active is kept, giving 2, 0.
TEST(OverlayIds, DeleteRenumbersTheActiveOnes) {
  PsOverlaySet set = Defined(5);
  const WORD slots[4] = {4, 1, 3, 0};
  ActiveOverlaysFromSlots(set.list, slots);
  DeleteDefinedOverlays(set, {false, true, false, true, false});
  ASSERT_EQ(set.list.definedCount, 3);
  EXPECT_EQ(std::u16string(set.records[0]->name), u"A");
  EXPECT_EQ(std::u16string(set.records[1]->name), u"C");
  EXPECT_EQ(std::u16string(set.records[2]->name), u"E");
  // The slot after the last survivor is emptied, so no record is left behind past definedCount.
  EXPECT_FALSE(set.records[3]);
  EXPECT_EQ(std::vector<WORD>(set.list.activeIds, set.list.activeIds + set.list.activeCount),
            (std::vector<WORD>{2, 0}));
}

// Gives each test its own machine root in a temporary directory, so the Windows path in ini_ leads
// to a private file. The folder is created but the INI itself is not, which the tests on a missing
// file and on refused writing depend on.
class OverlayIni : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/ze_psoverlay_XXXXXX";
    root_ = mkdtemp(tmpl);
    // The root is set before the path is converted, so that native_ names the file under this
    // test's directory.
    ze::files::SetMachineRoot(root_.c_str());
    ASSERT_TRUE(ze::files::ToNativePath(ini_, native_));
    std::filesystem::create_directories(std::filesystem::path(native_).parent_path());
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Replaces the whole file. Binary mode keeps the line ends as the test wrote them.
  void Put(const std::string& text) { std::ofstream(native_, std::ios::binary) << text; }
  std::string Text() {
    std::ifstream in(native_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_, native_;
  const std::u16string ini_ = u"C:\\drivers\\3\\ZEPSPI.INI";
};

// A missing INI counts as a successful load of nothing, not as a failure.
TEST_F(OverlayIni, MissingFileGivesAnEmptyList) {
  PsOverlaySet set;
  EXPECT_TRUE(LoadPsOverlays(ini_, false, set));
  EXPECT_EQ(set.list.definedCount, 0);
  EXPECT_EQ(set.list.historyCount, 0);
}

// Each count and length in the file goes beyond what a set can hold: 40 overlays become 32, 12
// history names 10, 5 forms 3, a name of 70 characters 63 and custom pages of 300 characters 254.
// The surplus is cut off and the load still succeeds.
TEST_F(OverlayIni, HandEditedRecordsKeepToTheirLimits) {
  std::string text = "[OverlaySetting]\r\nOverlay_Num=40\r\nHistory_Num=12\r\n";
  for (int i = 0; i < 12; ++i) text += "History " + std::to_string(i) + "=H" + std::to_string(i) + "\r\n";
  // Record 0 carries the overlong name and pages, and record 1 the page mode out of range. The
  // others have ordinary values, so each limit can be checked on one record.
  for (int i = 0; i < 40; ++i) {
    text += "[Overlay_Info " + std::to_string(i) +
            "]\r\nOverlay_Name=" + (i == 0 ? std::string(70, 'n') : "O" + std::to_string(i)) +
            "\r\nPageMode=" + (i == 1 ? "9" : "4") + "\r\nCustomPage=" + std::string(i == 0 ? 300 : 3, '1') +
            "\r\nForm_Num=5\r\n";
    for (int f = 0; f < 5; ++f) text += "Form_Name " + std::to_string(f) + "=F" + std::to_string(f) + "\r\n";
  }
  Put(text);
  PsOverlaySet set;
  ASSERT_TRUE(LoadPsOverlays(ini_, false, set));
  EXPECT_EQ(set.list.definedCount, 32);
  EXPECT_EQ(set.list.historyCount, 10);
  EXPECT_EQ(std::u16string(set.list.history[9]), u"H9");
  EXPECT_EQ(std::u16string(set.records[0]->name).size(), 63u);
  EXPECT_EQ(std::u16string(set.records[0]->customPages).size(), 254u);
  EXPECT_EQ(set.records[0]->formCount, 3);
  EXPECT_EQ(std::u16string(set.records[0]->forms[2]), u"F2");
  EXPECT_EQ(set.records[1]->pageMode, 4);  // out of range: the largest mode
  EXPECT_TRUE(set.records[31]);
}

// Edits are first saved to shadow sections and reach the live ones when they are applied. The
// second argument of the load and save calls picks the shadow sections, and the last argument of
// the save and apply calls is the write access.
TEST_F(OverlayIni, ShadowSectionsReachTheLiveOnesOnApply) {
  PsOverlaySet set = Defined(2);
  set.records[0]->formCount = 2;
  // The lengths given here count the terminating null: 5 for a name of four characters, and 7 for
  // the six characters of the custom pages below.
  std::char_traits<char16_t>::copy(set.records[0]->forms[0], u"Logo", 5);
  std::char_traits<char16_t>::copy(set.records[0]->forms[1], u"Sign", 5);
  set.records[0]->pageMode = kPagesCustom;
  std::char_traits<char16_t>::copy(set.records[0]->customPages, u"1,3,5-", 7);
  UpdateFormHistory(set.list, u"Logo");

  EXPECT_FALSE(SavePsOverlays(ini_, true, set,
                              false));  // no write access: nothing written
  EXPECT_FALSE(std::filesystem::exists(native_));

  ASSERT_TRUE(SavePsOverlays(ini_, true, set, true));
  // The save succeeded, yet the live section name is still absent from the file.
  EXPECT_EQ(Text().find("[OverlaySetting]"), std::string::npos);
  DWORD state = 2;  // no edits waiting: nothing copied
  ApplyPsOverlayEdits(ini_, state, true);
  EXPECT_EQ(Text().find("[Overlay_Info 0]"), std::string::npos);
  // State 1 marks edits that wait. Without write access it must stay 1, or the next apply would
  // take the edits as done and never copy them. A successful apply sets it to 2.
  state = 1;
  ApplyPsOverlayEdits(ini_, state, false);
  EXPECT_EQ(state, 1u);
  ApplyPsOverlayEdits(ini_, state, true);
  EXPECT_EQ(state, 2u);

  PsOverlaySet live;
  ASSERT_TRUE(LoadPsOverlays(ini_, false, live));
  ASSERT_EQ(live.list.definedCount, 2);
  EXPECT_EQ(std::u16string(live.records[0]->name), u"A");
  EXPECT_EQ(live.records[0]->pageMode, kPagesCustom);
  EXPECT_EQ(std::u16string(live.records[0]->customPages), u"1,3,5-");
  ASSERT_EQ(live.records[0]->formCount, 2);
  EXPECT_EQ(std::u16string(live.records[0]->forms[1]), u"Sign");
  EXPECT_EQ(std::u16string(live.records[1]->name), u"B");
  EXPECT_EQ(live.list.historyCount, 1);
  // The raw text is searched as well, which pins the key names and the plain form of the values in
  // the file and not just what the loader makes of them.
  const std::string text = Text();
  EXPECT_NE(text.find("Form_Name 1=Sign"), std::string::npos);
  EXPECT_NE(text.find("CustomPage=1,3,5-"), std::string::npos);
}

TEST_F(OverlayIni, WritersRefuseWhatTheRendererRefuses) {
  // A record read from a hand edit: form names that would break the form
  // dictionary and custom pages that are not page numbers.
  Put("[OverlaySetting]\r\nOverlay_Num=1\r\nHistory_Num=1\r\nHistory 0=a b\r\n"
      "[Overlay_Info 0]\r\nOverlay_Name=X\r\nPageMode=4\r\nCustomPage=1 ] "
      "/x\r\nForm_Num=3\r\n"
      "Form_Name 0=ok\r\nForm_Name 1=bad)name\r\nForm_Name 2=end.\r\n");
  PsOverlaySet set;
  ASSERT_TRUE(LoadPsOverlays(ini_, false, set));
  // The set goes through the writer into the shadow sections and is read back from there. Of three
  // forms just ok remains, as one name holds a parenthesis and another ends in a dot. The emptied
  // custom pages take the page mode back to kPagesAll, and the history entry with a space is gone.
  ASSERT_TRUE(SavePsOverlays(ini_, true, set, true));
  PsOverlaySet shadow;
  ASSERT_TRUE(LoadPsOverlays(ini_, true, shadow));
  ASSERT_EQ(shadow.list.definedCount, 1);
  EXPECT_EQ(shadow.records[0]->formCount, 1);
  EXPECT_EQ(std::u16string(shadow.records[0]->forms[0]), u"ok");
  EXPECT_EQ(shadow.records[0]->pageMode, kPagesAll);
  EXPECT_EQ(std::u16string(shadow.records[0]->customPages), u"");
  EXPECT_EQ(shadow.list.historyCount, 0);
}

}  // namespace

namespace {

// Works on the middle one of three records, named B, so that a neighbour's name can collide. A
// result of 0 means that the definition was accepted and written into the record.
TEST(OverlayDefinition, RulesOfAddRenameAndOk) {
  PsOverlaySet set = Defined(3);
  PsOverlayRecord& r = *set.records[1];
  EXPECT_TRUE(CanAddOverlayForm(r, u"Logo"));
  EXPECT_FALSE(CanAddOverlayForm(r, u""));
  // The name is fine, so this result comes from the missing forms. The forms have to be added
  // before the name rules below can be reached.
  EXPECT_EQ(AcceptOverlayDefinition(set, 1, u"B", u"", r), kOverlayNoForms);
  for (const char16_t* f : {u"F1", u"F2", u"F3"}) {
    ASSERT_TRUE(CanAddOverlayForm(r, f));
    std::char_traits<char16_t>::copy(r.forms[r.formCount++], f, 3);
  }
  EXPECT_FALSE(CanAddOverlayForm(r, u"F4"));  // three at most
  // F2 is already one of the record's forms. F9 is free, but it is refused too when the last
  // argument is false.
  EXPECT_FALSE(CanRenameOverlayForm(r, u"F2", true));
  EXPECT_FALSE(CanRenameOverlayForm(r, u"F9", false));
  EXPECT_TRUE(CanRenameOverlayForm(r, u"F9", true));

  EXPECT_EQ(AcceptOverlayDefinition(set, 1, u"", u"", r), kOverlayNoName);
  EXPECT_EQ(AcceptOverlayDefinition(set, 1, u"C", u"", r), kOverlayNameTaken);
  EXPECT_EQ(AcceptOverlayDefinition(set, 1, u"c", u"", r), 0u);  // names compare with case
  // Custom mode with empty pages falls back to kPagesAll on acceptance. With the pages 2- further
  // down it is kept.
  r.pageMode = kPagesCustom;
  EXPECT_EQ(AcceptOverlayDefinition(set, 1, u"B", u"", r), 0u);  // its own name is fine
  EXPECT_EQ(r.pageMode, kPagesAll);
  r.pageMode = kPagesCustom;
  EXPECT_EQ(AcceptOverlayDefinition(set, 1, std::u16string(70, u'n'), u"2-", r), 0u);
  EXPECT_EQ(std::u16string(r.name).size(), 63u);
  EXPECT_EQ(r.pageMode, kPagesCustom);
}

}  // namespace
