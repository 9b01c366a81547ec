/*
 * Runs the loaders that fill a sheet's working DEVMODE with page, paper and job-option defaults,
 * then reads back the fields they set or left alone. The defaults come from one of two places: the
 * colour model's own record, edited through `defaults_`, or the driver setting held in
 * `state_.setting`, chosen by the source argument or by the loader called. A test plants values in
 * the DEVMODE and in one of those sources, calls a loader and compares. Installed options such as
 * the duplex unit live in the DEVMODE itself, so they must be set before the loader runs.
 */
#include "driver/pcl/ui/page_defaults.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"

namespace {

using ze::testing::kColourModel;

class PageDefaultsTest : public ze::testing::UiStateTest {
 protected:
  void SetUp() override {
    UiStateTest::SetUp();
    defaults_ = GetModelDefaults(kColourModel);
    ASSERT_NE(defaults_, nullptr);
    const ModelEntry* entry = FindModelEntry(kColourModel);
    // The setting gets copies of the model's caps and defaults. A test can then change
    // `state_.setting` without touching `defaults_`, and the loaded value shows which of the two
    // was read.
    state_.setting.caps = entry->caps;
    state_.setting.defaults = entry->defaults;
  }
  // Changes the duplex bit alone; the other installed options in the word keep their values.
  void SetDuplexUnit(bool on) {
    const WORD o = dm_->installedOptions.get();
    dm_->installedOptions.set(on ? o | kOptDuplexUnit : o & ~kOptDuplexUnit);
  }
  ModelDefaults* defaults_ = nullptr;
};

TEST_F(PageDefaultsTest, BookletNeedsTheDuplexUnit) {
  // The model asks for layout 1 with duplex 3. Without the unit the loader must fall back to
  // layout 0, duplex 1 (simplex) and the N-up band area, although the defaults still say
  // otherwise.
  defaults_->UDdwFinishingMode.set(1);
  defaults_->UDdmDuplex.set(3);
  SetDuplexUnit(false);
  ResetSetupPageDefaults(&state_, kModelDefaultsSource);
  EXPECT_EQ(dm_->layoutMode.get(), 0) << "N-up without the unit";
  EXPECT_EQ(dm_->pub.dmDuplex.get(), 1);
  EXPECT_EQ(dm_->bandArea.get(), defaults_->UDBandArea_Nup.get());
  SetDuplexUnit(true);
  ResetSetupPageDefaults(&state_, kModelDefaultsSource);
  EXPECT_EQ(dm_->layoutMode.get(), 1);
  EXPECT_EQ(dm_->pub.dmDuplex.get(), 3);
  EXPECT_EQ(dm_->bandArea.get(), defaults_->UDBandArea_BookLet.get());
  // The install-time choice outranks the model's: `UDdmDuplex` is still 3, yet 2 is loaded.
  dm_->installDuplex.set(1);
  ResetSetupPageDefaults(&state_, kModelDefaultsSource);
  EXPECT_EQ(dm_->pub.dmDuplex.get(), 2) << "duplex chosen at install time";
}

TEST_F(PageDefaultsTest, NupPagesFromTheMultipageValue) {
  // Columns are the multipage value, pages, columns and rows: value 3 gives 6 pages as 2 columns
  // by 3 rows. 7 and -1 lie just outside the range and load as a single page, like 0.
  const LONG expected[][4] = {{0, 1, 1, 1}, {1, 2, 1, 2}, {2, 4, 2, 2}, {3, 6, 2, 3}, {4, 8, 2, 4},
                              {5, 9, 3, 3}, {6, 16, 4, 4}, {7, 1, 1, 1}, {-1, 1, 1, 1}};
  for (const auto& e : expected) {
    defaults_->UDmultipage.set(e[0]);
    ResetSetupPageDefaults(&state_, kModelDefaultsSource);
    EXPECT_EQ(dm_->pagesPerSheet.get(), e[1]) << e[0];
    EXPECT_EQ(dm_->nupColumns.get(), e[2]) << e[0];
    EXPECT_EQ(dm_->nupRows.get(), e[3]) << e[0];
  }
}

// Whatever the loader and the paper, the custom-size field bits say paper 256.
TEST_F(PageDefaultsTest, CustomSizeFieldsExactlyForPaper256) {
  using Loader = void (*)(UiState*, int);
  const Loader loaders[] = {ResetSetupPageDefaults, ResetPaperFeedDefaults};
  for (LONG row : {0L, 9L, 10L, 11L}) {  // Letter, 256, 264, the long paper
    for (Loader loader : loaders) {
      for (int source : {kModelDefaultsSource, kDriverSettingSource}) {
        // The row goes into both the setting's caps and the sheet's, so the default paper is the
        // same row whichever source the loader reads.
        state_.setting.caps.papers.defaultIndex.set(static_cast<DWORD>(row));
        state_.setting.defaults.UDDriverSetting_Pinfof.set(1);
        state_.caps.papers.defaultIndex.set(static_cast<DWORD>(row));
        // Both size bits are switched on first, so a loader that merely left them alone would fail
        // for a paper other than 256.
        dm_->pub.dmFields.set(dm_->pub.dmFields.get() | DM_PAPERLENGTH | DM_PAPERWIDTH);
        loader(&state_, source);
        const bool custom = dm_->pub.dmPaperSize.get() == 256;
        EXPECT_EQ((dm_->pub.dmFields.get() & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0, custom)
            << "row " << row << " source " << source << " paper " << dm_->pub.dmPaperSize.get();
      }
    }
    ResetAllPagesToDefaults(&state_);
    EXPECT_EQ((dm_->pub.dmFields.get() & DM_PAPERWIDTH) != 0, dm_->pub.dmPaperSize.get() == 256) << row;
  }
  state_.caps.papers.defaultIndex.set(9);
  ResetSetupPageDefaults(&state_, kModelDefaultsSource);
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), 256);
  // For paper 256 the model's default width lands in the public `dmPaperWidth`, while its height
  // is read back from the private `customLength`.
  EXPECT_EQ(dm_->pub.dmPaperWidth.get(), defaults_->defaultPaperWidth.get());
  EXPECT_EQ(dm_->customLength.get(), defaults_->defaultPaperHeight.get());
}

TEST_F(PageDefaultsTest, ASettingWithoutPaperKeepsThePaperFields) {
  DriverDevmode before = *dm_;
  dm_->pub.dmPaperSize.set(9);
  dm_->pub.dmDefaultSource.set(259);
  dm_->mediaType = 2;
  dm_->pub.dmOrientation.set(2);
  dm_->outputBin.set(17);
  dm_->finishing.set(0x10);
  dm_->fitFlags.set(1);
  dm_->coverPrint.set(1);
  dm_->longPaperCut.set(77);
  // With this flag at 0 the setting carries no paper, so the fields planted above must survive.
  // Copies (5) and the paper cut (3 over the planted 77) still load.
  state_.setting.defaults.UDDriverSetting_Pinfof.set(0);
  state_.setting.defaults.UDCopies.set(5);
  state_.setting.defaults.UDPaperCut.set(3);
  dm_->driverSettingIndex.set(2);
  ApplyDriverSettingToPages(&state_);
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), 9);
  EXPECT_EQ(dm_->pub.dmDefaultSource.get(), 259);
  EXPECT_EQ(dm_->mediaType, 2);
  EXPECT_EQ(dm_->pub.dmOrientation.get(), 2);
  EXPECT_EQ(dm_->outputBin.get(), 17);
  EXPECT_EQ(dm_->finishing.get(), 0x10u);
  EXPECT_EQ(dm_->fitFlags.get(), 1u);
  EXPECT_EQ(dm_->coverPrint.get(), 1);
  EXPECT_EQ(dm_->pub.dmCopies.get(), 5) << "the rest comes from the setting";
  EXPECT_EQ(dm_->longPaperCut.get(), 3) << "the long-paper fields are reset all the same";
  EXPECT_EQ(dm_->settingHasPaper.get(), 0);
  (void)before;
}

// A setting whose copies are the model's own loads what the model's
// defaults load.
TEST_F(PageDefaultsTest, ModelCopiesLoadAsTheModelDefaults) {
  state_.setting.defaults.UDDriverSetting_Pinfof.set(1);
  defaults_->UDDriverSetting_Pinfof.set(1);
  // Two copies of one starting DEVMODE: `state_.working` points at each in turn, so a difference
  // afterwards can come only from the loader.
  DriverDevmode fromSetting = *dm_;
  DriverDevmode fromModel = *dm_;
  state_.working = &fromSetting;
  state_.setting.defaults = *defaults_;
  ApplyDriverSettingToPages(&state_);
  state_.working = &fromModel;
  ResetAllPagesToDefaults(&state_);
  // Only the model's defaults keep the colour choice the monochrome set-up
  // dialog goes back to (2806, 2808).
  for (size_t i = 0; i < sizeof(DriverDevmode); ++i) {
    // Skips bytes 2806 to 2809, the two fields that differ by design. The first other byte that
    // differs ends the test and is named by its offset.
    if (i >= 2806 && i < 2810) continue;
    ASSERT_EQ(reinterpret_cast<BYTE*>(&fromSetting)[i], reinterpret_cast<BYTE*>(&fromModel)[i]) << "byte " << i;
  }
  EXPECT_EQ(fromModel.colorTabKept.get(), fromModel.colorTab.get());
}

}  // namespace

namespace {

// The job-option loader brings the notices back with the paper settings and
// keeps the page memory's class at the quality's resolution.
TEST_F(PageDefaultsTest, JobOptionsResetNoticesAndKeepTheMemoryClass) {
  // The class follows from the memory size before the load: 4096 is still class 0 and 4097 already
  // class 1, while 40000, beyond the last class, goes back to 0.
  struct Case {
    LONG currentKB;
    int memoryClass;
  } cases[] = {{3000, 0}, {4096, 0}, {4097, 1}, {12288, 1}, {20480, 2}, {30000, 3}, {36864, 3}, {40000, 0}};
  for (const Case& c : cases) {
    dm_->noticeBits.set(3);
    dm_->pageMemoryKB.set(c.currentKB);
    ResetJobOptionDefaults(&state_, kModelDefaultsSource);
    EXPECT_EQ(dm_->noticeBits.get(), 0u);
    // A local copy, because ResolveResolution takes the quality by pointer; the sheet's own value
    // stays as the loader left it.
    SHORT quality = dm_->uiQuality.get();
    const SHORT dpi = ResolveResolution(&state_.caps, &quality);
    EXPECT_EQ(dm_->pageMemoryKB.get(), static_cast<LONG>(ComputePrinterMemoryKB(&state_.caps, c.memoryClass, dpi)))
        << c.currentKB;
  }
  // A setting without paper settings leaves the notices as they are.
  dm_->noticeBits.set(2);
  state_.setting.defaults.UDDriverSetting_Pinfof.set(0);
  dm_->driverSettingIndex.set(2);
  ResetJobOptionDefaults(&state_, kDriverSettingSource);
  EXPECT_EQ(dm_->noticeBits.get(), 2u);
}

}  // namespace
