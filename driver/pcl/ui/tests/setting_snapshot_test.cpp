/*
 * Checks that settings copied from a DEVMODE into a model entry come back when the pages load
 * them, and that the change test compares a DEVMODE with that copy. The functions under test share
 * state_: its working pointer selects the DEVMODE they act on, and its setting holds the copy. A
 * snapshot therefore has to come before a reload or a comparison.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "driver/core/model_data.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"

namespace {

using ze::testing::kColourModel;

class SettingSnapshotTest : public ze::testing::UiStateTest {};

// Each change survives snapshot and reload: the copies built from the
// settings give the same settings when the pages load them.
TEST_F(SettingSnapshotTest, SettingsComeBackFromTheirCopies) {
  // change edits a default DEVMODE before the snapshot; same looks at a second DEVMODE that saw
  // only the reload.
  struct Case {
    const char* what;
    std::function<void(DriverDevmode&)> change;
    std::function<bool(const DriverDevmode&)> same;  // the reloaded DEVMODE shows it
  } cases[] = {
      {"N-up order bits", [](DriverDevmode& d) { d.nupOrder.set(0x4 | 0x80000); },
       [](const DriverDevmode& d) { return d.nupOrder.get() == (0x4u | 0x80000u); }},
      {"booklet flags", [](DriverDevmode& d) { d.bookletFlags.set(0x2 | 0x80); },
       [](const DriverDevmode& d) { return d.bookletFlags.get() == 0x82u; }},
      {"poster flags", [](DriverDevmode& d) { d.posterFlags.set(0x1 | 0x8); },
       [](const DriverDevmode& d) { return d.posterFlags.get() == 0x9u; }},
      {"scale without driver scaling",
       [](DriverDevmode& d) {
         // With the driver scaling bit clear, the scale travels in the public dmScale, and
         // DM_SCALE has to come back with it to mark that field as valid.
         d.detailBits.set(d.detailBits.get() & ~kDetailDriverScaling);
         d.pub.dmScale.set(80);
         d.pub.dmFields.set(d.pub.dmFields.get() | DM_SCALE);
       },
       [](const DriverDevmode& d) { return d.pub.dmScale.get() == 80 && (d.pub.dmFields.get() & DM_SCALE); }},
      {"driver-side scaling switched off",
       [](DriverDevmode& d) {
         // With the bit set, the scale lives in driverScale. The 150 has to survive even though
         // scalingOff is 1.
         d.detailBits.set(d.detailBits.get() | kDetailDriverScaling);
         d.driverScale.set(150);
         d.scalingOff.set(1);
       },
       [](const DriverDevmode& d) {
         // The public side reads as unscaled: dmScale is 100 and DM_SCALE is clear, while the
         // private field keeps 150.
         return d.driverScale.get() == 150 && d.pub.dmScale.get() == 100 && d.scalingOff.get() == 1 &&
                !(d.pub.dmFields.get() & DM_SCALE);
       }},
      {"landscape direction", [](DriverDevmode& d) { d.landscapeDirection.set(0); },
       [](const DriverDevmode& d) { return d.landscapeDirection.get() == 0; }},
      {"size check and long edge", [](DriverDevmode& d) { d.paperFeed.set(0x3); },
       [](const DriverDevmode& d) { return d.paperFeed.get() == 0x3; }},
      {"download as outline", [](DriverDevmode& d) { d.pub.dmTTOption.set(DMTT_DOWNLOAD); },
       [](const DriverDevmode& d) { return d.pub.dmTTOption.get() == DMTT_DOWNLOAD; }},
      {"detail bits", [](DriverDevmode& d) { d.detailBits.set(0x8 | 0x80 | 0x1000); },
       [](const DriverDevmode& d) { return d.detailBits.get() == (0x8 | 0x80 | 0x1000); }},
      {"colour tab selection 0",
       [](DriverDevmode& d) {
         // Zero is a real selection here and has to come back as such.
         d.colorOutput.set(1);
         d.colorMode.set(1);
         d.colorTab.set(0);
       },
       [](const DriverDevmode& d) { return d.colorTab.get() == 0 && d.colorMode.get() == 1 && d.colorOutput.get() == 1; }},
      {"monochrome output",
       [](DriverDevmode& d) {
         // Monochrome is held twice, in the private colorOutput and the public dmColor, and both
         // must agree after the reload.
         d.colorOutput.set(0);
         d.pub.dmColor.set(DMCOLOR_MONOCHROME);
       },
       [](const DriverDevmode& d) { return d.colorOutput.get() == 0 && d.pub.dmColor.get() == DMCOLOR_MONOCHROME; }},
      {"copies and collate", [](DriverDevmode& d) { d.pub.dmCopies.set(12); },
       [](const DriverDevmode& d) { return d.pub.dmCopies.get() == 12; }},
      {"paper, tray and media",
       [](DriverDevmode& d) {
         d.pub.dmPaperSize.set(9);
         // Sources from 256 (DMBIN_USER) upwards are driver-defined, so this is one of the
         // driver's own trays.
         d.pub.dmDefaultSource.set(259);
         d.mediaType = 2;
       },
       [](const DriverDevmode& d) {
         return d.pub.dmPaperSize.get() == 9 && d.pub.dmDefaultSource.get() == 259 && d.mediaType == 2;
       }},
  };
  for (const Case& c : cases) {
    // A fresh default for each case keeps one case's change out of the next.
    auto current = Default(kColourModel);
    c.change(*current);
    state_.working = current.get();
    SnapshotSettingsToModelEntry(&state_);
    // The flag makes paper part of the setting; the comparison ignores paper when it is 0. It is
    // set on the copy, after the snapshot has been taken.
    state_.setting.defaults.UDDriverSetting_Pinfof.set(1);
    // The reload starts from defaults again, so a changed value can only arrive through the
    // setting.
    auto reloaded = Default(kColourModel);
    state_.working = reloaded.get();
    ApplyDriverSettingToPages(&state_);
    EXPECT_TRUE(c.same(*reloaded)) << c.what;
    // Against its own snapshot the DEVMODE shows no change.
    state_.working = current.get();
    // Index 1 stands for the current settings, which always count as changed, so the comparison
    // needs another index.
    current->driverSettingIndex.set(2);
    EXPECT_FALSE(IsDriverSettingChanged(&state_)) << c.what;
  }
}

TEST_F(SettingSnapshotTest, ChangeTestHonoursThePaperFlagAndTheFixedEntries) {
  // The black-finish words map to one default value; other pairs keep the model's.
  const struct {
    // Three pairs have a value of their own: (0, 3) gives 2, (1, 0) gives 1 and (1, 1) gives 0.
    // The last two rows match none of them and keep the -7 planted below.
    SHORT flag900, mode1030, expected;
  } finishes[] = {{0, 3, 2}, {1, 0, 1}, {1, 1, 0}, {0, 0, -7}, {1, 3, -7}};
  for (const auto& f : finishes) {
    // The marker goes into both the model's defaults and its entry, and again on each pass, so an
    // untouched value is recognisable and no earlier result lingers.
    GetModelDefaults(kColourModel)->UDBlackFinish.set(-7);
    FindModelEntry(kColourModel)->defaults.UDBlackFinish.set(-7);
    dm_->blackFinishFlag.set(f.flag900);
    dm_->blackFinishMode.set(f.mode1030);
    SnapshotSettingsToModelEntry(&state_);
    EXPECT_EQ(state_.setting.defaults.UDBlackFinish.get(), f.expected) << f.flag900 << " " << f.mode1030;
  }
  // A new snapshot of the DEVMODE as the loop left it gives a baseline without differences.
  SnapshotSettingsToModelEntry(&state_);
  dm_->driverSettingIndex.set(2);
  state_.setting.defaults.UDDriverSetting_Pinfof.set(0);
  EXPECT_FALSE(IsDriverSettingChanged(&state_));
  dm_->pub.dmPaperSize.set(9);
  dm_->pub.dmDefaultSource.set(259);
  EXPECT_FALSE(IsDriverSettingChanged(&state_)) << "a setting without paper ignores the paper";
  // Only the flag changes here, so the same paper and tray difference now has to count.
  state_.setting.defaults.UDDriverSetting_Pinfof.set(1);
  EXPECT_TRUE(IsDriverSettingChanged(&state_));
  state_.setting.defaults.UDDriverSetting_Pinfof.set(0);
  // With the flag back at 0 the paper difference is ignored again, which leaves the copies as the
  // only reason for a change.
  dm_->pub.dmCopies.set(33);
  EXPECT_TRUE(IsDriverSettingChanged(&state_)) << "other fields count";
  dm_->driverSettingIndex.set(1);
  EXPECT_TRUE(IsDriverSettingChanged(&state_)) << "current settings always count as changed";
}

}  // namespace
