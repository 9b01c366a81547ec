// The sheet's watermark list over the Watermarks dialog's OK and Cancel and
// the sheet's apply.

#include "psplugin/ui/ps_watermark_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"

namespace {

// Puts an INI with the two watermarks One and Two under a private machine root. none_ is the
// record for the None entry, which is handed to each list and does not come from the file.
class PsWatermarkListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_pswmlist_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    std::string native;
    ASSERT_TRUE(ze::files::ToNativePath(ini_, native));
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << "[Watermark]\r\nWTMK001=72,0,45,0,0,0,One,F,0,0,0,3,0,0,0,0\r\n"
                                               "WTMK002=60,0,30,0,0,0,Two,F,0,0,0,3,0,0,0,0\r\n";
    SetDefaultPsWatermark(none_, 0, u"None", u"HeiseiMin-W3-90ms-RKSJ-H");
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  static PsWatermarkRecord Named(const char16_t* text) {
    PsWatermarkRecord r;
    SetDefaultPsWatermark(r, 0, text, u"F");
    return r;
  }
  std::string root_;
  const std::u16string ini_ = u"C:\\drivers\\3\\ZEPSPI.INI";
  PsWatermarkRecord none_;
};

// Index 2 is the last valid one, as the entries count from 1 after None. Index 7 lies beyond the
// count and falls back to None.
TEST_F(PsWatermarkListTest, OpenTakesTheDevmodeSelectionWithinTheCount) {
  PsWatermarkList list(ini_, none_);
  PsOemDevmode dm{};
  dm.watermarkIndex.set(2);
  ASSERT_TRUE(list.Open(dm));
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.selection(), 2u);
  EXPECT_EQ(std::u16string(list.edit().text), u"Two");

  PsWatermarkList stale(ini_, none_);
  dm.watermarkIndex.set(7);
  ASSERT_TRUE(stale.Open(dm));
  EXPECT_EQ(stale.selection(), 0u);
  EXPECT_EQ(std::u16string(stale.edit().text), u"");  // None edits with an empty text
}

// The first visit ends with Accept and fixes what Cancel goes back to. The second changes the
// entries, the selection and both None flags, and all of these must be undone, including the flag
// that the first visit had set.
TEST_F(PsWatermarkListTest, CancelRestoresListSelectionAndNoneFlags) {
  PsWatermarkList list(ini_, none_);
  PsOemDevmode dm{};
  list.Open(dm);
  list.none().firstPageOnly = 1;
  list.Accept(dm);  // the None flags as of this OK

  list.Open(dm);
  ASSERT_TRUE(list.Add(Named(u"Three")));
  list.Remove(1);
  list.select(2);
  list.none().firstPageOnly = 0;
  list.none().background = 1;
  list.Cancel();
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(std::u16string(list.entry(1).text), u"One");
  EXPECT_EQ(list.selection(), 0u);
  EXPECT_EQ(list.none().firstPageOnly, 1);
  EXPECT_EQ(list.none().background, 0);
}

TEST_F(PsWatermarkListTest, SixteenAtMostAndApplyWritesOnlyWhenRead) {
  PsWatermarkList list(ini_, none_);
  // Succeeds without writing, so a sheet whose watermark dialog was never opened can still be
  // applied.
  EXPECT_TRUE(list.Apply());  // never read: nothing written
  PsOemDevmode dm{};
  list.Open(dm);
  // Ends when Add refuses. The two entries from the file count towards the sixteen.
  while (list.Add(Named(u"W"))) {
  }
  EXPECT_EQ(list.count(), 16u);
  list.select(16);
  // Entry 16 is selected and an earlier one is removed, so the selection becomes 15 and still
  // names the same watermark. Two is now entry 1 and is the one replaced below.
  list.Remove(1);
  EXPECT_EQ(list.selection(), 15u);  // the chosen one moved up with the others
  list.Replace(1, Named(u"Second"));
  list.Accept(dm);
  EXPECT_EQ(dm.watermarkIndex.get(), 15u);
  ASSERT_TRUE(list.Apply());
  // Apply has let go of the list, so the records are checked by reading the file.
  EXPECT_FALSE(list.loaded());

  std::vector<PsWatermarkRecord> back;
  ASSERT_TRUE(LoadPsWatermarkRecords(ini_, back));
  ASSERT_EQ(back.size(), 15u);
  // The loaded records have no None entry, so index 0 here is entry 1 of the list.
  EXPECT_EQ(std::u16string(back[0].text), u"Second");
  EXPECT_EQ(std::u16string(back[14].text), u"W");
}

}  // namespace
