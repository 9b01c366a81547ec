// The advanced settings dialogs, the image page and its colour dialogs,
// driven as a user drives them on the colour sample's default DEVMODE and
// the language module's templates.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/common/controls/control_classes.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/advanced_dialog.h"
#include "driver/pcl/ui/colour_dialogs.h"
#include "driver/pcl/ui/image_page.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/palette.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

namespace {

// Runs the advanced settings dialog against dm_, which lives on between runs, so a test can open
// the dialog twice and see what the first OK left. SetUp fixes the two settings that decide the
// dialog's shape: the model's offsets are on, and flate compression is off, which selects template
// 1201 rather than its twin 1202.
class AdvancedDialogTest : public ze::testing::UiDialogTest {
 protected:
  void SetUp() override {
    UiDialogTest::SetUp();
    WCHAR model[32] = {};
    ModelNameOf(*dm_, model);
    // The defaults belong to the model, not to this test, and are changed in place through the
    // const_cast. TearDown has to put UDUseOffset back, or tests that run later would see the
    // forced value.
    defaults_ = const_cast<ModelDefaults*>(GetModelDefaults(model));
    ASSERT_NE(defaults_, nullptr);
    savedUseOffset_ = defaults_->UDUseOffset.get();
    defaults_->UDUseOffset.set(1);
    dm_->flateCompression.set(0);
  }
  void TearDown() override {
    defaults_->UDUseOffset.set(savedUseOffset_);
    UiDialogTest::TearDown();
  }
  // Runs the dialog with `act` on its window; the dialog's answer.
  bool Run(std::function<void(HWND)> act, UINT templateId = 1201) {
    // The dialog is modal, so its answer is queued before it opens. `act` must end by pressing a
    // button that closes the dialog, since RunAdvancedDialog returns only then; for the same
    // reason it can be captured by reference.
    ze::ui::QueueDialogAnswerFor(templateId, [&](const ze::ui::ModalDialog& d) { act(d.window); });
    return RunAdvancedDialog(nullptr, &state_);
  }
  static bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  static std::u16string TextOf(HWND d, int id) {
    WCHAR t[32] = {};
    GetDlgItemTextW(d, id, t, 32);
    return t;
  }
  ModelDefaults* defaults_ = nullptr;
  LONG savedUseOffset_ = 0;
};

// Quality -4 checks and locks both boxes, although the DEVMODE starts with both bits clear. OK
// then writes them without a click from the user: 1222 is bit 0x100 of renderOptions and 1224 is
// bit 0 of overprint.
TEST_F(AdvancedDialogTest, TheBestResolutionForcesTheRopAndOverprintSwitches) {
  dm_->uiQuality.set(-4);
  dm_->renderOptions.set(0);
  dm_->overprint.set(0);
  EXPECT_TRUE(Run([](HWND d) {
    EXPECT_TRUE(Checked(d, 1222));
    EXPECT_TRUE(Checked(d, 1224));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1222)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1224)));
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->renderOptions.get() & 0x100, 0x100);
  EXPECT_EQ(dm_->overprint.get() & 1, 1);
}

// At quality -3 the boxes are free. Checking 1222 checks and locks 1224; clearing 1222 only
// unlocks it. Two presses of 1222 therefore end with its own bit at 0 but overprint at 1.
TEST_F(AdvancedDialogTest, TheRopSwitchForcesOverprintAndClearingItFreesIt) {
  dm_->uiQuality.set(-3);
  dm_->renderOptions.set(0);
  dm_->overprint.set(0);
  EXPECT_TRUE(Run([](HWND d) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1224)));
    ze::ui::PressButton(d, 1222);
    EXPECT_TRUE(Checked(d, 1224));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1224)));
    ze::ui::PressButton(d, 1222);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1224)));
    EXPECT_TRUE(Checked(d, 1224));  // freed, not cleared
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->renderOptions.get() & 0x100, 0);
  EXPECT_EQ(dm_->overprint.get() & 1, 1);
}

// An offset past the range keeps the dialog open with the range message and
// writes nothing, not even the switches changed before; corrected, OK writes.
TEST_F(AdvancedDialogTest, AnOffsetOutOfRangeIsRefusedAtOkWithNothingWritten) {
  // The limit is 300 stored units in either measurement. Metric text counts tenths, so 30.0 gives
  // 300 and 30.1 would give 301. Inches count 254 to the inch: 1.19 gives 302 and is refused,
  // while 1.18 gives 299.72, stored as 299. The largest inch entry thus stays one unit below the
  // limit.
  struct Case {
    LONG measurement;
    const char16_t *refused, *accepted, *limit;
    SHORT stored;
  } cases[] = {{0, u"30.1", u"30.0", u"30.0", 300}, {1, u"1.19", u"1.18", u"1.18", 299}};
  for (const Case& c : cases) {
    state_.measurement = c.measurement;
    dm_->printOffsetX.set(0);
    // Taken before the run, because the lambda moves a switch and a scroll bar that belong to
    // these fields before OK is refused.
    const WORD detail = dm_->detailBits.get();
    const SHORT thinning = dm_->imageThinning.get();
    EXPECT_FALSE(Run([&](HWND d) {
      ze::ui::PressButton(d, 1225);
      ze::ui::Scroll(d, 1211, SB_LEFT);
      SetDlgItemTextW(d, 1254, c.refused);
      ze::ui::PressButton(d, IDOK);
      const auto boxes = ze::ui::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      // The message names the upper limit in the unit being shown, so the same bound reads 30.0 in
      // one case and 1.18 in the other.
      EXPECT_NE(boxes[0].text.find(std::u16string(u"-- ") + c.limit), std::u16string::npos);
      // A refused OK leaves the dialog open; without this Cancel the modal run would not end. It
      // also makes Run return false.
      ze::ui::PressButton(d, IDCANCEL);
    }));
    EXPECT_EQ(dm_->detailBits.get(), detail);
    EXPECT_EQ(dm_->imageThinning.get(), thinning);
    EXPECT_EQ(dm_->printOffsetX.get(), 0);
    EXPECT_TRUE(Run([&](HWND d) {
      SetDlgItemTextW(d, 1254, c.accepted);
      ze::ui::PressButton(d, IDOK);
    }));
    EXPECT_EQ(dm_->printOffsetX.get(), c.stored);
  }
}

// An untouched offset keeps its stored value even where inches show it
// rounded; without the model's offsets both are written as 0.
TEST_F(AdvancedDialogTest, UntouchedOffsetsKeepTheirDotsAndUnusedOnesBecomeZero) {
  // Inches show two decimals, so 151 / 254 = 0.594 appears as 0.59. Writing the text back would
  // lose a unit although the user changed nothing, so an OK has to keep the stored number of an
  // unedited field.
  state_.measurement = 1;
  dm_->printOffsetX.set(151);  // shows as 0.59 in, which reads back as 150
  dm_->printOffsetY.set(7);
  EXPECT_TRUE(Run([](HWND d) { ze::ui::PressButton(d, IDOK); }));
  EXPECT_EQ(dm_->printOffsetX.get(), 151);
  EXPECT_EQ(dm_->printOffsetY.get(), 7);
  defaults_->UDUseOffset.set(0);
  EXPECT_TRUE(Run([](HWND d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1254)));
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->printOffsetX.get(), 0);
  EXPECT_EQ(dm_->printOffsetY.get(), 0);
}

// Without the model's offsets their group is hidden, the buttons move up
// by the group's reach below the reference control (the switches' group,
// or the compression label in the twin) and the dialog loses the height
// from the group's top to the buttons' top.
TEST_F(AdvancedDialogTest, WithoutOffsetsTheButtonsMoveUpAndTheDialogShortens) {
  // Screen rectangles of one run of the dialog. The test takes one set with the offsets and one
  // without, then compares the two, so it holds no fixed coordinates and works for both templates.
  struct Geometry {
    RECT group, reference, frame;
    std::vector<RECT> buttons;
  };
  auto take = [](HWND d, int reference) {
    Geometry g{};
    GetWindowRect(GetDlgItem(d, 1251), &g.group);
    GetWindowRect(GetDlgItem(d, reference), &g.reference);
    GetWindowRect(d, &g.frame);
    for (int id : {IDOK, IDCANCEL, 50, 20}) {
      RECT r{};
      GetWindowRect(GetDlgItem(d, id), &r);
      g.buttons.push_back(r);
    }
    return g;
  };
  for (const auto& [templateId, reference] : {std::pair{1201u, 1220}, std::pair{1202u, 1240}}) {
    // The compression setting selects the template, so it has to agree with the id the answer was
    // queued for.
    dm_->flateCompression.set(templateId == 1202 ? 1 : 0);
    Geometry full{}, cut{};
    bool hidden = false;
    defaults_->UDUseOffset.set(1);
    EXPECT_TRUE(Run([&](HWND d) { full = take(d, reference), ze::ui::PressButton(d, IDOK); }, templateId));
    defaults_->UDUseOffset.set(0);
    EXPECT_TRUE(Run(
        [&](HWND d) {
          cut = take(d, reference);
          hidden = !IsWindowVisible(GetDlgItem(d, 1251)) && !IsWindowVisible(GetDlgItem(d, 1259));
          ze::ui::PressButton(d, IDOK);
        },
        templateId));
    EXPECT_TRUE(hidden) << templateId;
    // The buttons' shift and the dialog's loss of height are two separate distances. With a
    // reference ending at 200, a group from 210 to 260 and buttons at 266, the buttons move up 260
    // - 200 = 60, while the dialog shortens by 266 - 210 = 56. The assertion makes sure there is a
    // shift to measure at all.
    const LONG up = full.group.bottom - full.reference.bottom;
    ASSERT_GT(up, 0) << templateId;
    for (size_t i = 0; i < full.buttons.size(); ++i) {
      EXPECT_EQ(cut.buttons[i].top, full.buttons[i].top - up) << templateId << " button " << i;
      EXPECT_EQ(cut.buttons[i].left, full.buttons[i].left) << templateId << " button " << i;
      EXPECT_EQ(cut.buttons[i].right - cut.buttons[i].left, full.buttons[i].right - full.buttons[i].left);
    }
    EXPECT_EQ(cut.frame.bottom - cut.frame.top,
              full.frame.bottom - full.frame.top - (full.buttons[0].top - full.group.top)) << templateId;
    EXPECT_EQ(cut.frame.right - cut.frame.left, full.frame.right - full.frame.left);
    // The buttons stay inside the shortened dialog.
    EXPECT_LE(cut.buttons[0].bottom, cut.frame.bottom - cut.frame.top) << templateId;
  }
}

// The arrows step by 0.1 and treat the range as a ring: up from 30.0 gives 0.0, down from there
// gives 30.0 again, and one more step down gives 29.9. OK stores that last text as 299.
TEST_F(AdvancedDialogTest, TheOffsetArrowsWrapAtTheEnds) {
  EXPECT_TRUE(Run([](HWND d) {
    SetDlgItemTextW(d, 1254, u"30.0");
    ze::ui::Scroll(d, 1255, SB_LINEUP);
    EXPECT_EQ(TextOf(d, 1254), u"0.0");
    ze::ui::Scroll(d, 1255, SB_LINEDOWN);
    EXPECT_EQ(TextOf(d, 1254), u"30.0");
    ze::ui::Scroll(d, 1255, SB_LINEDOWN);
    EXPECT_EQ(TextOf(d, 1254), u"29.9");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->printOffsetX.get(), 299);
}

// Switching driver scaling on moves the scale from the public field to the driver's own: dmScale
// 80 becomes driverScale 80, dmScale goes to the neutral 100 and DM_SCALE is cleared, so the
// reduction is held in one place only. Switching it off reverses all three. The second run starts
// from what the first one wrote, so the order of the runs matters.
TEST_F(AdvancedDialogTest, DriverScalingTakesTheScaleOverAndGivesItBack) {
  dm_->detailBits.set(static_cast<WORD>(dm_->detailBits.get() & ~kDetailDriverScaling));
  dm_->pub.dmScale.set(80);
  dm_->pub.dmFields.set(dm_->pub.dmFields.get() | DM_SCALE);
  EXPECT_TRUE(Run([](HWND d) {
    ze::ui::PressButton(d, 1221);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->driverScale.get(), 80);
  EXPECT_EQ(dm_->pub.dmScale.get(), 100);
  EXPECT_EQ(dm_->scalingOff.get(), 0);
  EXPECT_EQ(dm_->pub.dmFields.get() & DM_SCALE, 0u);
  EXPECT_TRUE(Run([](HWND d) {
    ze::ui::PressButton(d, 1221);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->pub.dmScale.get(), 80);
  EXPECT_EQ(dm_->driverScale.get(), 100);
  EXPECT_EQ(dm_->pub.dmFields.get() & DM_SCALE, DM_SCALE);
}

// The list has four items, and choosing index 3 stores level 9. The level therefore comes from the
// data attached to the item; storing the index would give 3.
TEST_F(AdvancedDialogTest, TheCompressionTwinStoresTheLevelByItsData) {
  dm_->flateCompression.set(1);
  dm_->flateLevel.set(1);
  EXPECT_TRUE(Run(
      [](HWND d) {
        EXPECT_EQ(ze::ui::ComboCount(d, 1241), 4);
        ze::ui::ChooseComboItem(d, 1241, 3);
        // Control 1271 is absent from this template, so code serving both twins has to cope with a
        // null window here.
        EXPECT_EQ(GetDlgItem(d, 1271), nullptr);
        ze::ui::PressButton(d, IDOK);
      },
      1202));
  EXPECT_EQ(dm_->flateLevel.get(), 9);
}

// Covers the parser behind the offset fields, where `us` means inches and `sign` allows a minus.
// With `atOk` a fraction is dropped, otherwise it is rounded: 0.59 in is 149.86 units, giving 149
// at OK and 150 before it. For 1.19 in, 302.26 units, both ways give 302. An empty text, a
// trailing letter or a minus that is not allowed makes the text unreadable, and `want` is then not
// compared.
TEST(OffsetText, ReadsByUnitAndSign) {
  struct Case {
    const char16_t* text;
    bool us, sign, atOk, readable;
    LONG want;
  } cases[] = {{u"30.0", false, false, true, true, 300},  {u"1.19", true, false, true, true, 302},
               {u"1.19", true, false, false, true, 302},  {u"0.59", true, false, true, true, 149},
               {u"0.59", true, false, false, true, 150},  {u"-1.5", false, true, true, true, -15},
               {u"-1.5", false, false, true, false, 0},   {u"", false, false, true, false, 0},
               {u"1x", false, false, true, false, 0}};
  for (const Case& c : cases) {
    LONG v = 0;
    EXPECT_EQ(ReadOffsetText(c.text, c.us, c.sign, c.atOk, &v), c.readable) << std::string(c.text, c.text + 4);
    if (c.readable) {
      EXPECT_EQ(v, c.want);
    }
  }
}

class ImagePageTest : public ze::testing::UiPageTest {
 protected:
  HWND Open() { return OpenPage(302, ImageDlgProc); }
  // Returns 0 when none of the five mode radios is checked, which matches no control id a test
  // expects.
  int CheckedRadio() {
    for (int id = 386; id <= 390; ++id)
      if (IsDlgButtonChecked(page_, id) == BST_CHECKED) return id;
    return 0;
  }
};

// Each radio (or its picture) writes its mode's fields; the page shown again
// finds the mode from them.
TEST_F(ImagePageTest, EachColourModeWritesItsFieldsAndIsFoundAgain) {
  // `click` is the control pressed. The values after it are what dmColor, colorOutput, colorMode,
  // flag904, colorTab and colorAdjust must then hold, in that order. `detailEnabled` is the one
  // button among 391, 392 and 394 left enabled, or 0 for none.
  struct Want {
    int click;
    SHORT dmColor, output, b, c, a, state;
    int detailEnabled;
  } cases[] = {{386, 2, 1, 0, 1, 0, 0, 0},   {387, 2, 1, 1, 1, 1, 1, 391}, {388, 2, 1, 1, 1, 2, 1, 392},
               {389, 2, 1, 1, 0, 0, 2, 0},   {390, 1, 0, 1, 0, 0, 2, 394}, {383, 2, 1, 1, 1, 2, 1, 392}};
  ASSERT_NE(Open(), nullptr);
  for (const Want& w : cases) {
    ASSERT_TRUE(ze::ui::PressButton(page_, w.click));
    EXPECT_EQ(dm_->pub.dmColor.get(), w.dmColor) << w.click;
    EXPECT_EQ(dm_->colorOutput.get(), w.output) << w.click;
    EXPECT_EQ(dm_->colorMode.get(), w.b) << w.click;
    EXPECT_EQ(dm_->flag904.get(), w.c) << w.click;
    EXPECT_EQ(dm_->colorTab.get(), w.a) << w.click;
    EXPECT_EQ(dm_->colorAdjust.get(), w.state) << w.click;
    for (int id : {391, 392, 394}) EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, id)) != 0, id == w.detailEnabled) << w.click << "/" << id;
    // Each mode's picture has an id five below its radio, so pressing picture 383 must select
    // radio 388 and write the same fields as that radio.
    const int radio = w.click < 386 ? w.click + 5 : w.click;
    // PSN_SETACTIVE makes the page work out its mode from the DEVMODE again, which shows that the
    // fields just written tell the modes apart.
    NMHDR n{page_, 0, PSN_SETACTIVE};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(CheckedRadio(), radio);
  }
  // Monochrome keeps the saved copies of the colour modes.
  ASSERT_TRUE(ze::ui::PressButton(page_, 387));
  // Mode 387 wrote colorMode 1 and colorTab 1. Monochrome sets colorTab to 0, so after this press
  // the kept copy is where the earlier tab can still be found.
  ASSERT_TRUE(ze::ui::PressButton(page_, 390));
  EXPECT_EQ(dm_->colorModeKept.get(), 1);
  EXPECT_EQ(dm_->colorTabKept.get(), 1);
}

TEST_F(ImagePageTest, TheMatchingStateFollowsTheModeAndTheGraphicColourMode) {
  ASSERT_NE(Open(), nullptr);
  dm_->colorAdjust.set(3);
  ASSERT_TRUE(ze::ui::PressButton(page_, 387));
  EXPECT_EQ(dm_->colorAdjust.get(), 3);  // office with a colour setting stays so
  // For mode 388 the first gproColor entry decides the matching state: 4 gives colorAdjust 2,
  // while 1 gives 1.
  dm_->gproColor[0] = 4;
  ASSERT_TRUE(ze::ui::PressButton(page_, 388));
  EXPECT_EQ(dm_->colorAdjust.get(), 2);
  dm_->gproColor[0] = 1;
  ASSERT_TRUE(ze::ui::PressButton(page_, 388));
  EXPECT_EQ(dm_->colorAdjust.get(), 1);
}

TEST_F(ImagePageTest, ShortMenuModelsShowFourModesAndColourOnlyModelsNoMonochrome) {
  // The capability flag is set before Open, because the page lays out its radios when it opens.
  // With the short menu the same ids mean other modes: 389 stands for monochrome, and 388 writes
  // colorTab 0 and flag904 0 instead of the 2 and 1 it writes on the full menu.
  state_.caps.flags.set(state_.caps.flags.get() | kCapShortMenu);
  dm_->colorOutput.set(0);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(CheckedRadio(), 389);  // monochrome's radio here
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, 390)));
  ASSERT_TRUE(ze::ui::PressButton(page_, 388));  // colour without adjustment
  EXPECT_EQ(dm_->colorOutput.get(), 1);
  EXPECT_EQ(dm_->colorMode.get(), 1);
  EXPECT_EQ(dm_->colorTab.get(), 0);
  EXPECT_EQ(dm_->flag904.get(), 0);

  // The module handles are carried over the change of model, so that the second page opens from
  // the same strings and dialogs.
  const HMODULE strings = state_.strings, dialogs = state_.dialogs;
  Use(ze::testing::kColourModel);
  state_.strings = strings;
  state_.dialogs = dialogs;
  state_.caps.flags.set((state_.caps.flags.get() | kCapColorOnly) & ~kCapShortMenu);
  ASSERT_NE(Open(), nullptr);
  // A colour-only model loses the whole monochrome mode: radio 390, its picture 385 and its detail
  // button 394. Radio 386 is checked as well, to show that the page as a whole was not disabled.
  for (int id : {385, 390, 394}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, id))) << id;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, 386)));
}

// Without the capability file's key the swatch button is hidden; with a key
// whose program is missing it warns and starts nothing.
// On a palette device the page hands WM_QUERYNEWPALETTE and WM_NCPAINT to
// its first colour-mode picture, whose palette claims the device's entries
// once.
TEST_F(ImagePageTest, ThePageLetsItsPictureRealizeItsPalette) {
  // Puts the ordinary device back on every way out of the test, including an early return from a
  // failed assertion; otherwise later tests would draw on a palette device.
  struct Device {
    Device() { ze::ui::UsePaletteDevice(true); }
    ~Device() { ze::ui::UsePaletteDevice(false); }
  } device;
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, state_.dialogs));
  ASSERT_NE(Open(), nullptr);
  // The answer is the number of device entries the picture's palette changed. The first request
  // claims them and gives a positive count; repeated, it finds them already its own and gives 0,
  // as does the WM_NCPAINT after it.
  EXPECT_GT(SendMessageW(page_, WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(SendMessageW(page_, WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(SendMessageW(page_, WM_NCPAINT, 1, 0), 0);
  // Another palette took the entries: the page's picture claims them again.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 200 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 200;
  for (int i = 0; i < 200; ++i) lp->palPalEntry[i] = {BYTE(i), BYTE(255 - i), 77, 0};
  HPALETTE other = CreatePalette(lp);
  // A second palette realized in the foreground takes the entries away from the picture. It is
  // taken out of the device context before the release, since it is deleted at the end of the
  // test.
  HDC screen = GetWindowDC(page_);
  SelectPalette(screen, other, FALSE);
  EXPECT_GT(RealizePalette(screen), 0u);
  SelectPalette(screen, nullptr, FALSE);
  ReleaseDC(page_, screen);
  EXPECT_GT(SendMessageW(page_, WM_NCPAINT, 1, 0), 0);
  DestroyWindow(page_);
  page_ = nullptr;
  // Windows refuses to unregister a class while one of its windows exists, so the page is
  // destroyed first.
  UnregisterPreviewControlClasses(nullptr);
  DeleteObject(reinterpret_cast<HGDIOBJ>(other));
}

TEST_F(ImagePageTest, WithoutTheSwatchProgramNothingStarts) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, kImageSwatch)));
  // The command is sent straight to the page, as the hidden button cannot be clicked. The handler
  // has to check for the program itself and not rely on the button being out of sight.
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(kImageSwatch, BN_CLICKED), 0);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"The color swatch program cannot be started.");
}

// The swatch program named by the registry key the capability file gives:
// started by its full path, the quoted path its one argument, so a blank
// in the folder cannot make another program of its first word.
TEST_F(ImagePageTest, TheSwatchProgramStartsByItsQuotedFullPath) {
  // The printer and its capability key have to exist before the page opens, because the button's
  // visibility is settled then.
  UseSamplePrinter(u"Swatch Printer");
  SetCapability(u"ZuvuvaRegPath", u"Software\\Zepdata\\Swatch");

  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(IsWindowVisible(GetDlgItem(page_, kImageSwatch)));
  // The key without its folder: warned, nothing started.
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(kImageSwatch, BN_CLICKED), 0);
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);

  const std::string programFolder = root_ + "/machine/drives/c/Color Tools";
  std::filesystem::create_directories(programFolder);
  const std::string program = programFolder + "/vidive.vid", marker = programFolder + "/started";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"" << marker << ".tmp\" && mv \"" << marker << ".tmp\" \""
                         << marker << "\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\Swatch", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::u16string install = u"C:\\Color Tools";
  RegSetValueExW(key, u"Install", 0, REG_SZ, reinterpret_cast<const BYTE*>(install.c_str()),
                 static_cast<DWORD>((install.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(kImageSwatch, BN_CLICKED), 0);
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  // The program runs on its own after the click returns, so the test polls for the marker, at most
  // 200 times 25 ms, or five seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) usleep(25000);
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  // One argument holding the entire path. Had the blank split the path, the line would begin with
  // 2 and stop at C:\Color.
  EXPECT_EQ(line, "1|C:\\Color Tools\\vidive.vid");
}

class ColourDialogTest : public ze::testing::UiDialogTest {
 protected:
  // True only for IDOK, so Cancel and a dialog that failed to open both count as false. The sheet
  // state travels as the init parameter, as it does for the real page.
  bool Run(UINT id, DLGPROC procedure, std::function<void(HWND)> act) {
    ze::ui::QueueDialogAnswerFor(id, [&](const ze::ui::ModalDialog& d) { act(d.window); });
    return ResDialogBox(state_.dialogs, static_cast<WORD>(id), nullptr, procedure, reinterpret_cast<LPARAM>(&state_)) ==
           IDOK;
  }
  static std::u16string TextOf(HWND d, int id) {
    WCHAR t[32] = {};
    GetDlgItemTextW(d, id, t, 32);
    return t;
  }
};

TEST_F(ColourDialogTest, GreyScaleSlidersAndEditsKeepToTheRangeAndOnlyOkWrites) {
  dm_->darkness.set(77);  // out of range: shown and used as 0
  dm_->contrast.set(-3);
  EXPECT_FALSE(Run(303, GrayScaleDlgProc, [](HWND d) {
    EXPECT_EQ(TextOf(d, 2609), u"0");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 353)));  // the office controls are hidden
    // The slider runs from 0 to 100 for values from -50 to 50, so position 70 stands for 20 and
    // position 100 for 50.
    ze::ui::Scroll(d, 2610, SB_THUMBTRACK, 70);
    EXPECT_EQ(TextOf(d, 2609), u"20");
    ze::ui::PressButton(d, IDCANCEL);
  }));
  // Cancel leaves even the out-of-range 77 alone; the 0 used in its place stays inside the dialog.
  EXPECT_EQ(dm_->darkness.get(), 77);
  EXPECT_TRUE(Run(303, GrayScaleDlgProc, [](HWND d) {
    ze::ui::Scroll(d, 2610, SB_THUMBTRACK, 70);
    EXPECT_EQ(ze::ui::SpinPosition(d, 2610), 70);
    SetDlgItemTextW(d, 2613, u"");
    // Typing past the range is corrected at once: 60 becomes 50 and the slider follows to its end.
    // The field is emptied first so that 60 is the whole text.
    ze::ui::TypeText(d, 2613, u"60");
    EXPECT_EQ(TextOf(d, 2613), u"50");
    EXPECT_EQ(ze::ui::SpinPosition(d, 2614), 100);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->darkness.get(), 20);
  EXPECT_EQ(dm_->contrast.get(), 50);
}

// The office dialog's sliders here are scroll bars: an arrow moves 1, a
// page 5. MKK models choose the black finish by 371-373.
TEST_F(ColourDialogTest, OfficeScrollBarsStepByOneAndFiveAndTheBlackFinishFollowsTheModel) {
  dm_->colorDarkness.set(0);
  dm_->colorContrast.set(0);
  dm_->colorAdjust.set(1);
  state_.caps.flags.set(state_.caps.flags.get() | kCapMKK);
  EXPECT_TRUE(Run(303, OfficeDlgProc, [](HWND d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 2610)));  // the grey-scale controls are hidden
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 372)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 2698)));
    ze::ui::Scroll(d, 353, SB_LINERIGHT);
    EXPECT_EQ(TextOf(d, 352), u"1");
    ze::ui::Scroll(d, 353, SB_PAGERIGHT);
    EXPECT_EQ(TextOf(d, 352), u"6");
    ze::ui::Scroll(d, 358, SB_PAGELEFT);
    EXPECT_EQ(TextOf(d, 357), u"-5");
    ze::ui::PressButton(d, 373);
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(dm_->colorDarkness.get(), 6);
  EXPECT_EQ(dm_->colorContrast.get(), -5);
  // Button 373, the last of the three finishes, is stored as 4 in the low four bits of
  // renderOptions; the mask leaves the other options out of the comparison.
  EXPECT_EQ(dm_->renderOptions.get() & 0xF, 4);
  state_.caps.flags.set(state_.caps.flags.get() & ~kCapMKK);
  EXPECT_FALSE(Run(303, OfficeDlgProc, [](HWND d) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 2698)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 372)));
    ze::ui::Scroll(d, 353, SB_LINELEFT);
    ze::ui::PressButton(d, IDCANCEL);
  }));
  EXPECT_EQ(dm_->colorDarkness.get(), 6);  // cancelled: nothing written
}

// Each later line changes one argument of the first, so each condition is shown to be needed by
// itself: 10 becomes 5 only when all three hold.
TEST(ColourSample, IsFiveDarkerOnlyForColourWithWord936AndModeTwo) {
  EXPECT_EQ(SampleBrightness(10, 1, 1, 2), 5);
  EXPECT_EQ(SampleBrightness(10, 0, 1, 2), 10);
  EXPECT_EQ(SampleBrightness(10, 1, 0, 2), 10);
  EXPECT_EQ(SampleBrightness(10, 1, 1, 1), 10);
}

TEST_F(ColourDialogTest, ColourSettingsShowTheirProfilesByModeAndDefaultsKeepTheAdjustMode) {
  dm_->gproColor[0] = 0;
  dm_->gproColor[3] = 2;
  dm_->colorAdjust.set(1);
  WCHAR model[32] = {};
  ModelNameOf(*dm_, model);
  auto* defaults = const_cast<ModelDefaults*>(GetModelDefaults(model));
  // The model's defaults are shared, so the mode forced here for the Default button is put back as
  // soon as the dialog has closed.
  const int8_t savedMode = defaults->UDGProColorMode.get();
  defaults->UDGProColorMode.set(3);
  EXPECT_TRUE(Run(304, ColorSettingsDlgProc, [](HWND d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 2359)));  // no CMYK input profile in mode 0
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 2364)));
    ze::ui::ChooseComboItem(d, 2362, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 2364)));
    ze::ui::PressButton(d, 2351);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 2359)));
    // Default loads the model's mode 3 over the mode chosen by the press before it, so
    // gproColor[0] ends as 3 after OK.
    ze::ui::PressButton(d, 20);
    ze::ui::PressButton(d, IDOK);
  }));
  defaults->UDGProColorMode.set(savedMode);
  EXPECT_EQ(dm_->gproColor[0], 3);
  EXPECT_EQ(dm_->colorAdjust.get(), 1);  // taken again from the DEVMODE by Default
}

}  // namespace
