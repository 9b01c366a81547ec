// The image page on the fixture printers: colour modes and their sample
// picture, the adjustments, the dither choice, the user colour settings of
// the colour information file and the Defaults button.

#include <filesystem>
#include <fstream>

#include "platform/ui/spin.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"

namespace {

using ze::testing::Shown;
using ze::testing::XpsPagesTest;

constexpr int kSample = 320, kUserCombo = 347;

// A test here opens a printer, sets the stored fields in dm_, works the controls through
// OnImagePage and reads the outcome with Decode or from the sample picture. The fields have to be
// set between Open and OnImagePage, because the page takes them up when the sheet runs.
class XpsImagePageTest : public XpsPagesTest {
 protected:
  // Plays the sheet with the image page brought to the front first.
  void OnImagePage(const std::function<void(HWND, XpsSheetState*)>& act, bool accept = true) {
    Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
      HWND page = s.PageWith(kSample);
      // PageWith gives a window while ActivatePage wants an index, so the page is looked up again
      // by its handle.
      for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].window == page) { EXPECT_TRUE(ze::ui::ActivatePage(s, i)); }
      EXPECT_NE(page, nullptr);
      // EXPECT_NE only records a failure and goes on, so the script still has to be kept from
      // running on a null page.
      if (page) act(page, state);
      return accept;
    });
  }
  // The colour information file beside the module.
  void ColourInfoFile(const std::string& text) { std::ofstream(driver_ + "/ZEXWCCM.INI", std::ios::trunc) << text; }
};

TEST_F(XpsImagePageTest, GreyScaleAndDetailedColourShowTheirOwnPairs) {
  Open("xc9600");
  // Grey and colour get different numbers (10 against 7), so a sample that showed the wrong pair
  // would be noticed.
  dm_.part.grayBrightness.set(10);
  dm_.part.grayContrast.set(70);  // out of range: 0 at the refresh
  dm_.part.colorBrightness.set(7);
  dm_.part.colorSaturation.set(-3);
  OnImagePage([&](HWND page, XpsSheetState*) {
    EXPECT_TRUE(ze::ui::PressButton(page, 313));
    EXPECT_EQ(Shown(page, kSample).pictureId, 210);
    EXPECT_EQ(Shown(page, kSample).adjustment.brightness[0], 10);
    EXPECT_EQ(Shown(page, kSample).adjustment.contrast[0], 0);
    // Read from dm_ while the sheet is still open: the click itself has already written the colour
    // mode.
    EXPECT_EQ(dm_.pub.dmColor.get(), 1);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 2609)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 352)));
    EXPECT_TRUE(ze::ui::PressButton(page, 312));
    EXPECT_EQ(Shown(page, kSample).pictureId, 200);
    EXPECT_EQ(Shown(page, kSample).adjustment.brightness[0], 7);
    // In colour the sample's contrast slot carries the saturation, -3, where in grey it carried
    // the contrast.
    EXPECT_EQ(Shown(page, kSample).adjustment.contrast[0], -3);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 2609)));
  });
  auto v = Decode();
  EXPECT_EQ(v["dmColor"], 2);
  EXPECT_EQ(v["colorMode"], 1);
  EXPECT_EQ(v["colorProcess"], 0);
  EXPECT_EQ(v["effectiveColorProcess"], 0);
  EXPECT_EQ(v["manualColor"], 1);
  // The 70 that was out of range is replaced by 0 in the stored part too, not just in the sample,
  // and it stays 0 after the switch back to colour. The valid grey brightness of 10 survives that
  // switch.
  EXPECT_EQ(v["grayContrast"], 0);
  EXPECT_EQ(v["grayBrightness"], 10);
}

TEST_F(XpsImagePageTest, ColourMatchingOffDarkensTheSample) {
  Open("xc9600");
  dm_.part.colorBrightness.set(12);
  OnImagePage([&](HWND page, XpsSheetState*) {
    ze::ui::PressButton(page, 312);
    EXPECT_EQ(Shown(page, kSample).adjustment.brightness[0], 12);
    ze::ui::PressButton(page, 344);
    // The same stored brightness is now shown 5 lower: 12 becomes 7.
    EXPECT_EQ(Shown(page, kSample).adjustment.brightness[0], 7);
  });
  EXPECT_EQ(Decode()["colorAdjust"], 2);
}

TEST_F(XpsImagePageTest, TypedAdjustmentsStayWithinTheirRange) {
  // The slider counts from 0, so its position is the stored value plus 50: -9 gives 41, and the
  // limits -50 and 50 give 0 and 100. Typing beyond a limit shows and stores that limit, as 75
  // becomes 50.
  struct Case {
    const char* typed;
    const char16_t* shown;
    long stored, slider;
  } cases[] = {{"75", u"50", 50, 100}, {"-9", u"-9", -9, 41}, {"-80", u"-50", -50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open("xc9600");
    OnImagePage([&](HWND page, XpsSheetState*) {
      ze::ui::PressButton(page, 312);
      ze::ui::FocusEdit(page, 352);
      // Selecting the whole text makes the typed characters replace the old number instead of
      // being added to it.
      SendDlgItemMessageW(page, 352, EM_SETSEL, 0, -1);
      ze::ui::TypeText(page, 352, ze::Utf8ToUtf16(c.typed));
      EXPECT_EQ(ze::ui::ShownText(page, 352), c.shown);
      EXPECT_EQ(SendDlgItemMessageW(page, 353, TBM_GETPOS, 0, 0), c.slider);
    });
    EXPECT_EQ(Decode()["colorBrightness"], c.stored);
  }
}

TEST_F(XpsImagePageTest, TheAutomaticDitherDependsOnTheResolution) {
  // A click on 2598 (0xFE) while the high byte is 0 (automatic): nothing
  // when the automatic choice is 0xFE already (300 dpi and below), else stored.
  int low = 0, high = 0;
  // Two printers with seven qualities each make 14 cases. Negative and plain qualities alike go
  // through XpsResolveResolution, so the expectation follows the dpi the model really gets.
  for (const char* printer : {"xc9600", "xm2400"})
    for (SHORT quality : {-4, -3, -2, -1, 300, 600, 1200}) {
      SCOPED_TRACE(std::string(printer) + " " + std::to_string(quality));
      Open(printer);
      // The second letter of the fixture id tells the two apart: 'c' in xc9600, 'm' in xm2400.
      const XpsModelCaps* caps = XpsGetModelCaps(printer[1] == 'c' ? ze::testing::kA3Model : ze::testing::kMonoModel);
      // Only the low word of the resolved resolution is compared with 300.
      const DWORD dpi = XpsResolveResolution(caps, quality) & 0xFFFF;
      dm_.part.qualityIndex.set(quality);
      dm_.part.dizaling.set(0x0001);
      OnImagePage([&](HWND page, XpsSheetState*) { ze::ui::PressButton(page, 2598); });
      // Above 300 dpi the click puts 0xFE in the high byte and keeps the low byte, so 0x0001
      // becomes 0xFE01. At 300 and below the value stays as it was.
      EXPECT_EQ(Decode()["dizaling"], dpi > 300 ? 0xFE01 : 0x0001) << dpi;
      ++(dpi > 300 ? high : low);
    }
  // Both counters must have moved; otherwise the loop would have proved just one side of the 300
  // dpi limit.
  EXPECT_GT(low, 0);
  EXPECT_GT(high, 0);
}

TEST_F(XpsImagePageTest, UserColourSettingsListWhatCanBeRead) {
  Open("xc9600");
  // Three colour settings announced, the third without its id.
  ColourInfoFile(
      "[Color]\nSettingNum=3\nSettingI0=11\nSettingI1=15\nSettingName11=Photo\nSettingName15=Presentation\n"
      "SettingName17=Lost\n[Gamma]\nSettingNum=1\nSettingI0=3\nSettingName3=Gamma 1.8\n[Config]\nUpdate=1\n");
  dm_.part.colorMode.set(1);
  dm_.part.colorProcess.set(0);
  dm_.part.colorAdjust.set(3);
  // Table 0 is the [Color] list and table 1 the [Gamma] list. Number 15 is a setting's id, not its
  // row: it stands second in [Color], hence the selected row 1 below.
  dm_.part.userColorTable.set(0);
  dm_.part.userColorNumber.set(15);
  OnImagePage([&](HWND page, XpsSheetState*) {
    // Two colour settings and one gamma setting. SettingNum says 3, but there is no SettingI2, so
    // the name given for 17 is never reached. ASSERT leaves only this lambda; the checks after the
    // sheet still run.
    ASSERT_EQ(ze::ui::ComboCount(page, kUserCombo), 3);
    EXPECT_EQ(ze::ui::ComboText(page, kUserCombo, 2), u"Gamma 1.8");
    EXPECT_EQ(SendDlgItemMessageW(page, kUserCombo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(ze::ui::ChooseComboItem(page, kUserCombo, 2));
  });
  auto v = Decode();
  EXPECT_EQ(v["colorAdjust"], 3);
  EXPECT_EQ(v["userColorTable"], 1);
  // Row 2 is stored as its table and its id, 1 and 3, not as the row number.
  EXPECT_EQ(v["userColorNumber"], 3);
  WCHAR update[8] = {};
  const std::u16string file = ze::files::ToWindowsPath(driver_ + "/ZEXWCCM.INI");
  GetPrivateProfileStringW(u"Config", u"Update", u"", update, 8, file.c_str());
  // The file was written with Update=1, so the 0 shows that running the sheet wrote to it.
  EXPECT_EQ(std::u16string(update), u"0");
}

TEST_F(XpsImagePageTest, AStoredSettingThatIsGoneFallsBackToTheFirst) {
  Open("xc9600");
  dm_.part.colorMode.set(1);
  dm_.part.colorProcess.set(0);
  dm_.part.colorAdjust.set(3);
  dm_.part.userColorTable.set(1);
  // No row has id 99, so the choice has to fall back.
  dm_.part.userColorNumber.set(99);
  OnImagePage([&](HWND page, XpsSheetState*) {
    EXPECT_EQ(SendDlgItemMessageW(page, kUserCombo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(IsDlgButtonChecked(page, 341), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kUserCombo)));
  });
  auto v = Decode();
  EXPECT_EQ(v["colorAdjust"], 0);
  EXPECT_EQ(v["userColorTable"], 0);
  // The fallback is stored as well: the first row's table 0 and id 11 replace 1 and 99, and the
  // adjustment goes from 3 to 0 without a click.
  EXPECT_EQ(v["userColorNumber"], 11);
}

TEST_F(XpsImagePageTest, WithoutUserSettingsTheChoiceIsHidden) {
  Open("xc9600");
  // Written before the sheet runs, with both counts at 0, so neither list offers a row.
  ColourInfoFile("[Color]\nSettingNum=0\n[Gamma]\nSettingNum=0\n");
  dm_.part.colorMode.set(1);
  dm_.part.colorProcess.set(0);
  dm_.part.colorAdjust.set(3);
  OnImagePage([&](HWND page, XpsSheetState*) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 345)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, kUserCombo)));
  });
  // The stored choice of user settings cannot stay when its control is hidden; it goes back to 0.
  EXPECT_EQ(Decode()["colorAdjust"], 0);
}

// The model's default office-document mode with super colour on is a
// conflict: Defaults resets the page only when the dialog accepts.
TEST_F(XpsImagePageTest, DefaultsPassTheOfficeModeCheck) {
  SetKey("ZEXW9600.DEF", "COLORMODE", "UDColorDensity", "1");
  // The fixture is already set up when the key changes, so its cache folder is emptied and Attach
  // runs again before Open.
  std::filesystem::remove_all(cache_);
  std::filesystem::create_directories(cache_);
  Attach();
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    Open("xc9600");
    // Taken before the field is overwritten, since OK has to bring back exactly this value.
    const SHORT defaultProcess = dm_.part.colorProcess.get();
    dm_.part.superColor.set(1);
    dm_.part.colorProcess.set(2);
    dm_.part.colorBrightness.set(30);
    // Queued before the sheet runs, because dialog 2200 opens inside the button press. The sheet
    // itself is accepted in both rounds, so the dialog's answer alone makes the difference.
    Answer(2200, nullptr, button);
    OnImagePage([&](HWND page, XpsSheetState*) { EXPECT_TRUE(ze::ui::PressButton(page, 20)); });
    auto v = Decode();
    EXPECT_EQ(v["colorProcess"], button == IDOK ? defaultProcess : 2);
    EXPECT_EQ(v["colorBrightness"], button == IDOK ? 0 : 30);
  }
}

}  // namespace
