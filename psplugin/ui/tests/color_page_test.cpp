// The Colour page and its detail dialogs of the module's own templates, on
// a sheet state of ours: the gamma list of a HALFTONE file, the colour
// information file's blocks, the swatch program's registry folder.

#include "psplugin/ui/color_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/paint.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_execute.h"
#include "platform/ui/spin.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/color_dialogs.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/tests/module_fixture.h"
#include "psplugin/ui/tests/sheet_items_fixture.h"
#include "psplugin/ui/ui_state.h"

namespace {

// Opens the Colour page without a real property sheet. A test calls Items first, sets the
// selections and DEVMODE words it needs, then calls Open; Leave plays the sheet's part when the
// user moves away from the page. The state points into the fixture's other members, so they have
// to live as long as the page does.
class ColorPage : public PsUiModuleTest {
 protected:
  void SetUp() override {
    PsUiModuleTest::SetUp();
    // ASSERT failures in the base SetUp only return from that function, so the rest of this one
    // has to be skipped by hand.
    if (HasFatalFailure()) return;
    Put(root_ + "/printers/P1/printer.ini", "[Driver]\nName=ZE Colour PS\n");
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    driver_ = DriverFolder();
    Put(driver_ + "/zeht.ini", "[PSGamma]\nSettingNum=2\nSettingID0=3\nSettingID1=7\nSettingName3=Soft\nSettingName7=Hard\n");
    // One correction in each section: id 2 under [Color] and id 4 under [Gamma]. The 456 digits of
    // CCMNT2 decode to 228 bytes, and the three digits of CCMNV2 to a single byte.
    Put(driver_ + "/zeccm.ini",
        "[Color]\nSettingNum=1\nSettingID0=2\nSettingName2=Vivid\nCCMNT2=" + std::string(456, 'A') + "\nCCMNV2=0A1\n"
        "[Gamma]\nSettingNum=1\nSettingID0=4\nSettingName4=Print gamma\nCCMNT4=0102\n");
    capability_ = root_ + "/zeps.cap";
    Capability("ZuvuvaRegPath=SOFTWARE\\Example\\Swatch\nCCMInfoFile=zeccm.ini\n");
    ini_ = std::u16string(root_.begin(), root_.end()) + u"/zeps.ini";
    Put(root_ + "/zeps.ini", "[DependentFiles]\nHALFTONE=zeht.ini\n");
  }
  // The window goes before the printer handle its init data carries. A test that destroys the page
  // itself sets page_ to null, or the window would be destroyed twice.
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    if (printer_) ClosePrinter(printer_);
    PsUiModuleTest::TearDown();
  }
  // Rewrites the whole file, so keys from an earlier call are gone. The [Capability] line leads
  // from the driver name in printer.ini to the section C750 that holds the keys.
  void Capability(const std::string& keys) {
    Put(capability_, "[Capability]\nZE Colour PS=C750\n[C750]\n" + keys);
    UiState().capabilityFilePath = std::u16string(capability_.begin(), capability_.end());
  }
  // The driver's items: the colour item, the colour mode, toner saving and
  // its black switch, and whatever a test adds.
  void Items(std::vector<ItemRow> more = {}) {
    // Row i becomes driver item i. The four fixed rows take items 0 to 3; an added row i belongs
    // to more_entries_[i - 4], so a test must fill more_entries_ before the call, with at least
    // one entry for each added row. Entries without a row stay at kNoItem, and the selections in
    // itemSel are left as they are.
    std::vector<ItemRow> rows = {{"ZEColorModel", 0, 2, 0}, {"ZEControl", 0, 5, 0}, {"ZEOutputMode", 0, 3, 0},
                                 {"ZEOutputModeBlack", 0, 2, 0}};
    rows.insert(rows.end(), more.begin(), more.end());
    items_ = std::make_unique<DriverItems>(rows);
    for (DWORD& index : state_.itemIndex) index = kNoItem;
    const int entries[] = {kMapColor, kMapControl, kMapOutputMode, kMapOutputModeBlack};
    for (size_t i = 0; i < 4; ++i) state_.itemIndex[entries[i]] = static_cast<DWORD>(i);
    for (size_t i = 4; i < rows.size(); ++i) state_.itemIndex[more_entries_[i - 4]] = static_cast<DWORD>(i);
    state_.param = &items_->param();
    owner_.driver = &recording_;
    state_.owner = &owner_;
  }
  // The state is passed inside a PROPSHEETPAGEW, as a property sheet would do it. That description
  // is a local, which is enough because WM_INITDIALOG is handled before the create call returns.
  // The init data and INI path must be in the state by then.
  HWND Open(DWORD flags = 0) {
    init_.cbSize = sizeof init_;
    init_.hPrinter = printer_;
    init_.pOEMDM = &part_;
    init_.dwFlags = flags;
    state_.init = &init_;
    state_.pluginIniPath = ini_.c_str();
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(kColorPage), MAKEINTRESOURCEW(RT_DIALOG_ID));
    const void* bytes = LockResource(LoadResource(module_, found));
    PROPSHEETPAGEW description{};
    description.lParam = reinterpret_cast<LPARAM>(&state_);
    page_ = CreateDialogIndirectParamW(module_, bytes, nullptr, ColorPageProc, reinterpret_cast<LPARAM>(&description));
    return page_;
  }
  // PSN_KILLACTIVE is the point at which the tests expect the page's words in the DEVMODE part;
  // before it they look only at the sheet state.
  void Leave() {
    NMHDR header{page_, 0, PSN_KILLACTIVE};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  }
  // A control that does not exist counts as disabled.
  static bool Enabled(HWND w, int id) { return GetDlgItem(w, id) && IsWindowEnabled(GetDlgItem(w, id)); }

  std::string driver_, capability_;
  std::u16string ini_;
  HANDLE printer_ = nullptr;
  HWND page_ = nullptr;
  std::unique_ptr<DriverItems> items_;
  // The map entries for the rows a test adds to Items, in the same order as those rows.
  std::vector<int> more_entries_;
  PsOemDevmode part_{};
  OEMUIPSPARAM init_{};
  PsUiSheetState state_{};
  RecordingDriver recording_;
  PsUiObjectState owner_{};
};

TEST_F(ColorPage, TheGammaListComesFromTheHalftoneFileAndTheWordFollowsIt) {
  struct Case {
    DWORD stored;
    int selected;
    bool checked;
    DWORD kept;
  };
  const Case cases[] = {{0x00010007, 1, true, 0x00010007}, {0x00010005, 0, false, 0x3}, {0x3, 0, false, 0x3}};
  for (const Case& c : cases) {
    Items();
    // The DEVMODE part is shared by all rounds, so each one sets its words again. The 5 must turn
    // to 0 on leaving, and the 99 must survive.
    part_.toneCurve.set(c.stored);
    part_.appearanceNtLength.set(99);  // the flag is clear: the blocks stay
    part_.colorPageWord.set(5);
    HWND p = Open();
    ASSERT_TRUE(p);
    ASSERT_EQ(ze::ui::ComboCount(p, kGammaList), 2);
    // The item data is the setting id, not the line number.
    EXPECT_EQ(SendDlgItemMessageW(p, kGammaList, CB_GETITEMDATA, 1, 0), 7);
    EXPECT_EQ(SendDlgItemMessageW(p, kGammaList, CB_GETCURSEL, 0, 0), c.selected) << std::hex << c.stored;
    EXPECT_EQ(IsDlgButtonChecked(p, kCustomGamma) == BST_CHECKED, c.checked);
    EXPECT_EQ(Enabled(p, kGammaList), c.checked);
    Leave();
    EXPECT_EQ(part_.toneCurve.get(), c.kept);
    EXPECT_EQ(part_.colorPageWord.get(), 0);
    EXPECT_EQ(part_.appearanceNtLength.get(), 99);
    DestroyWindow(p);
    page_ = nullptr;
  }
  // Switching the custom gamma on and choosing the other entry.
  Items();
  part_.toneCurve.set(3);
  HWND p = Open();
  ze::ui::PressButton(p, kCustomGamma);
  ze::ui::ChooseComboItem(p, kGammaList, 1);
  Leave();
  EXPECT_EQ(part_.toneCurve.get(), 0x00010007u);
}

TEST_F(ColorPage, DefaultsPermissionAndTheSwatchProgram) {
  Items();
  // These selections all differ from the defaults, so each reset below is visible.
  // kMapBlackSubGray has no driver item here, yet its selection in the map has to be reset as
  // well.
  state_.itemSel[kMapControl] = 3;
  state_.itemSel[kMapOutputMode] = 2;
  state_.itemSel[kMapOutputModeBlack] = 1;
  state_.itemSel[kMapBlackSubGray] = 2;
  HWND p = Open();
  EXPECT_EQ(IsDlgButtonChecked(p, kColorModeFirst + 3), BST_CHECKED);
  ze::ui::PressButton(p, kColorDefaults);
  EXPECT_EQ(state_.itemSel[kMapControl], 0);
  EXPECT_EQ(state_.itemSel[kMapOutputMode], 1);  // the feature's second option
  EXPECT_EQ(state_.itemSel[kMapOutputModeBlack], 0);
  EXPECT_EQ(state_.itemSel[kMapBlackSubGray], 0);
  EXPECT_FALSE(Enabled(p, kOfficeButton));
  // Mode 1 enables only the office details; the graphics details stay disabled.
  ze::ui::PressButton(p, kColorModeFirst + 1);
  EXPECT_TRUE(Enabled(p, kOfficeButton));
  EXPECT_FALSE(Enabled(p, kGraphicProButton));

  // Recording starts before the first press so that nothing is really launched. The first press
  // finds no registry key and must end in the Error box; the second must give the one shell call.
  // The counts are taken after both, so a call from the first or a box from the second would fail
  // the test.
  ze::system::RecordShellExecute(true);
  ze::ui::PressButton(p, kSwatchButton);  // no folder registered yet
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Example\\Swatch", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  // The blanks and the ampersand show that the path reaches the shell whole as the file, with no
  // part of it split off as parameters.
  const std::u16string folder = u"C:\\Program Files\\Swatch & Co";
  RegSetValueExW(key, u"install", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  ze::ui::PressButton(p, kSwatchButton);
  const auto calls = ze::system::TakeShellCalls();
  ze::system::RecordShellExecute(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"C:\\Program Files\\Swatch & Co\\vidive.vid");
  EXPECT_EQ(calls[0].parameters, u"");
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Error");
  DestroyWindow(p);
  page_ = nullptr;

  Open(DM_NOPERMISSION);
  for (int id : {kColorModeFirst, kColorPictureFirst, kColorDefaults, kColorAdvancedButton, kTonerList, kBlackToner, kOfficeButton})
    EXPECT_FALSE(Enabled(page_, id)) << id;
}

// The mode pictures drawn at their buttons on the page's face, magenta
// left out; the link blue and underlined, with the hand cursor and the
// shell only for a web address.
TEST_F(ColorPage, ModePicturesAndTheLink) {
  Items();
  // The address has to be in the capability file before the page opens.
  Capability("TabLinkName=https://colour.example/ps\n");
  HWND p = Open();
  ASSERT_TRUE(p);
  // The host places only custom controls: the buttons go where the
  // template has them.
  MoveWindow(p, 0, 0, 400, 400, FALSE);
  // The buttons are 26 high and 26 apart, with tops at 22, 48, 74, 100 and 126, so the five
  // pictures adjoin without overlapping.
  for (int k = 0; k < 5; ++k) MoveWindow(GetDlgItem(p, kColorPictureFirst + k), 18, 22 + 26 * k, 36, 26, FALSE);
  MoveWindow(GetDlgItem(p, kColorLinkPicture), 9, 341, 30, 22, FALSE);
  // A known colour is laid on the face first. Where a picture is transparent, this colour must
  // still be there after the drawing.
  HDC face = GetWindowDC(p);
  const RECT all{0, 0, 2000, 2000};
  HBRUSH brush = CreateSolidBrush(RGB(0x30, 0x60, 0xA0));
  FillRect(face, &all, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
  ReleaseDC(p, face);
  DRAWITEMSTRUCT item{};
  item.CtlID = kColorPictureFirst + 2;  // any of the five draws all
  SendMessageW(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  item.CtlID = kColorLinkPicture;
  SendMessageW(p, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ze::ui::BitmapPixels(ze::ui::WindowSurface(p), &w, &h, &px);
  // Reads a pixel at an offset from a control's top left corner. The page was moved to 0,0, so the
  // control's screen position is also its position in the page's bitmap.
  auto at = [&](int id, int x, int y) {
    RECT r{};
    GetWindowRect(GetDlgItem(p, id), &r);
    return px[static_cast<size_t>((r.top + y) * w + r.left + x)];
  };
  struct Case {
    int id, x, y;
    // Written as 0xRRGGBB, the reverse of a COLORREF: the face colour RGB(0x30, 0x60, 0xA0) is
    // 0xA06030 as a COLORREF but reads 0x3060A0 here.
    DWORD colour;
  } cases[] = {
      {kColorPictureFirst, 0, 0, 0x3060A0},       // the transparent rim
      {kColorPictureFirst, 5, 5, 0xD22828},       // automatic: colour quadrants
      {kColorPictureFirst, 25, 18, 0xE6D228},
      {kColorPictureFirst + 1, 10, 17, 0x000000},  // office: text lines below
      {kColorPictureFirst + 1, 10, 18, 0xFFFFFF},
      {kColorPictureFirst + 2, 2, 10, 0x808080},   // graphic pro: framed
      {kColorPictureFirst + 3, 5, 5, 0x00C8DC},    // no matching: flat inks
      {kColorPictureFirst + 3, 20, 5, 0xC800A0},
      {kColorPictureFirst + 4, 2, 10, 0x000000},   // greyscale: a ramp
      {kColorPictureFirst + 4, 29, 10, 0xFFFFFF},
      {kColorLinkPicture, 8, 2, 0x0050C8},
      {kColorLinkPicture, 0, 0, 0x3060A0},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.id, c.x, c.y), c.colour) << c.id << " " << c.x << "," << c.y;

  EXPECT_TRUE(IsWindowVisible(GetDlgItem(p, kColorLink)));
  WCHAR text[64] = {};
  GetDlgItemTextW(p, kColorLink, text, 64);
  EXPECT_EQ(std::u16string(text), u"https://colour.example/ps");
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SendMessageW(p, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(p, kColorLink))),
            reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
  // SetTextColor and SetBkMode return the previous value, so these calls read what the page's
  // handler put into the device context.
  EXPECT_EQ(SetTextColor(dc, 0), RGB(0, 0, 255));
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  DeleteDC(dc);
  // Cleared first, so that the hand found afterwards can only have been set by the page.
  SetCursor(nullptr);
  EXPECT_EQ(SendMessageW(p, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(p, kColorLinkPicture)), 0), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  ze::system::RecordShellExecute(true);
  ze::ui::PressButton(p, kColorLinkPicture);
  DestroyWindow(p);
  page_ = nullptr;

  // An address that is no web address is shown but never opened; without
  // one the link is hidden and the cursor left to the system.
  Capability("TabLinkName=file:///etc/passwd\n");
  p = Open();
  ze::ui::PressButton(p, kColorLinkPicture);
  DestroyWindow(p);
  Capability("");
  page_ = p = Open();
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(p, kColorLink)));
  SetCursor(nullptr);
  // FALSE passes the message on to the default handling, and the cursor cleared above must still
  // be null.
  EXPECT_EQ(SendMessageW(p, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(p, kColorLink)), 0), FALSE);
  EXPECT_EQ(GetCursor(), nullptr);
  // Recording ran across both link presses, so a single call shows that the file: address was not
  // opened.
  const auto calls = ze::system::TakeShellCalls();
  ze::system::RecordShellExecute(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"https://colour.example/ps");
}

TEST_F(ColorPage, OfficeDetailsChooseTheCorrectionWhoseBlocksGoIntoTheDevmode) {
  more_entries_ = {kMapColorRenderStyle, kMapTargetColor, kMapBlackSubstitution};
  Items({{"ZEColorRenderStyle", 0, 3, 1}, {"ZETargetColor", 0, 3, 0}, {"ZEBlackSubstitution", 0, 3, 0}});
  state_.itemSel[kMapControl] = 1;
  state_.itemSel[kMapColorRenderStyle] = 1;
  HWND p = Open();
  // The flags start at the opposite of what is expected, so the checks fail if the dialog never
  // opens and the callback never runs.
  bool rgb_enabled = true, list_enabled = false;
  LRESULT gamma_data = 0;
  // The answer is queued before the button is pressed, because the press does not return until the
  // modal dialog has closed.
  ze::ui::QueueDialogAnswerFor(kOfficeColorDialog, [&](const ze::ui::ModalDialog& d) {
    EXPECT_EQ(ze::ui::ComboCount(d.window, kCorrectionList), 2);
    gamma_data = SendDlgItemMessageW(d.window, kCorrectionList, CB_GETITEMDATA, 1, 0);
    ze::ui::PressButton(d.window, kUseCorrection);
    rgb_enabled = Enabled(d.window, kRgbSetting);
    list_enabled = Enabled(d.window, kCorrectionList);
    ze::ui::PressButton(d.window, kBlackFinishFirst + 2);
    ze::ui::PressButton(d.window, IDOK);
  });
  ze::ui::PressButton(p, kOfficeButton);
  EXPECT_FALSE(rgb_enabled);
  EXPECT_TRUE(list_enabled);
  // The second line is the [Gamma] setting with id 4. Its item data adds 256 to the id, which
  // keeps it apart from a [Color] setting with the same id.
  EXPECT_EQ(gamma_data, 256 + 4);
  // The flag 0x10000 plus id 2, the [Color] setting on the first line.
  EXPECT_EQ(state_.correctionWord, 0x00010002u);
  EXPECT_EQ(state_.itemSel[kMapBlackSubstitution], 2);
  Leave();
  EXPECT_EQ(part_.appearanceSelect.get(), 0x00010002u);
  EXPECT_EQ(part_.appearanceNtLength.get(), 228);  // 456 digits
  EXPECT_EQ(part_.appearanceNtData[227], 0xAA);
  EXPECT_EQ(part_.appearanceNvLength.get(), 1);  // "0A1": the last digit alone is no byte
  EXPECT_EQ(part_.appearanceNvData[0], 0x0A);

  // Cancel keeps the map and the word.
  ze::ui::QueueDialogAnswerFor(kOfficeColorDialog, [&](const ze::ui::ModalDialog& d) {
    // Pressing Defaults changes the dialog's controls, and Cancel must drop that change together
    // with the rest.
    ze::ui::PressButton(d.window, kColorDialogDefaults);
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  ze::ui::PressButton(p, kOfficeButton);
  EXPECT_EQ(state_.correctionWord, 0x00010002u);
  EXPECT_EQ(state_.itemSel[kMapBlackSubstitution], 2);
}

// A second details dialog opened over the first on the same sheet state and
// closed again, either way, leaves the first one's choices to it.
TEST_F(ColorPage, ADetailsDialogKeepsItsChoicesWhileAnotherComesAndGoes) {
  more_entries_ = {kMapColorRenderStyle, kMapTargetColor, kMapBlackSubstitution, kMapSeparationOrder, kMapColorIcms, 57};
  Items({{"ZEColorRenderStyle", 0, 3, 1}, {"ZETargetColor", 0, 3, 0}, {"ZEBlackSubstitution", 0, 3, 0},
         {"ZESeparationorder", 0, 3, 2}, {"ZEColorICMS", 0, 5, 0}, {"ZECMYKProfile", 0, 2, 0}});
  state_.itemSel[kMapControl] = 1;
  state_.itemSel[kMapColorRenderStyle] = 1;
  HWND p = Open();
  struct Case {
    UINT dialog;
    DLGPROC procedure;
    int choice;  // a radio pressed, or the separation list's line 1
    int entry;
    LONG chosen;
  };
  const Case cases[] = {
      {kAdvancedColorDialog, AdvancedColorDlgProc, kSeparationList, kMapSeparationOrder, 1},
      {kOfficeColorDialog, OfficeColorDlgProc, kBlackFinishFirst + 2, kMapBlackSubstitution, 2},
      {kGraphicProDialog, GraphicProDlgProc, kProfileKindFirst + 1, 57, 1},
  };
  for (const Case& c : cases) {
    for (const int second_end : {IDOK, IDCANCEL}) {
      // Each of the six runs starts from the same selections, none of which is the expected
      // result, so a value left by the run before cannot pass.
      state_.itemSel[kMapSeparationOrder] = 2;
      state_.itemSel[kMapBlackSubstitution] = state_.itemSel[57] = 0;
      ze::ui::QueueDialogAnswerFor(c.dialog, [&](const ze::ui::ModalDialog& d) {
        if (c.choice == kSeparationList) ze::ui::ChooseComboItem(d.window, kSeparationList, 1);
        else ze::ui::PressButton(d.window, c.choice);
        // Queued inside the outer dialog's callback, so the outer dialog has already taken its own
        // answer and this one goes to the inner. If both dialogs worked on one shared copy, the
        // inner one would overwrite the choice just made, and the outer OK would store the wrong
        // selection.
        ze::ui::QueueDialogAnswerFor(c.dialog, [&](const ze::ui::ModalDialog& e) { ze::ui::PressButton(e.window, second_end); });
        DialogBoxByLanguage(c.dialog, d.window, c.procedure, reinterpret_cast<LPARAM>(&state_));
        ze::ui::PressButton(d.window, IDOK);
      });
      DialogBoxByLanguage(c.dialog, p, c.procedure, reinterpret_cast<LPARAM>(&state_));
      EXPECT_EQ(state_.itemSel[c.entry], c.chosen) << c.dialog << " " << second_end;
    }
  }
}

TEST_F(ColorPage, AdvancedAndGraphicsProWorkOnCopies) {
  more_entries_ = {kMapAlwaysPrintHalftone, kMapSpecialColorSpace, kMapSeparationOrder, kMapColorIcms, 57, 59, 60, 64, 65};
  Items({{"ZEAlwaysPrnHT", 0, 2, 1}, {"ZESpecialColorSpace", 0, 2, 0}, {"ZESeparationorder", 0, 3, 2},
         {"ZEColorICMS", 0, 5, 0}, {"ZECMYKProfile", 0, 2, 0}, {"ZECMYKInputProfile", 0, 2, 0},
         {"ZECMYKLinkProfile", 0, 2, 0}, {"ZEPreserveBlack", 0, 2, 0}, {"ZEColorMatch", 0, 3, 1}});
  state_.itemSel[kMapAlwaysPrintHalftone] = 1;
  state_.itemSel[kMapSeparationOrder] = 2;
  state_.itemSel[kMapSpecialColorControl] = 5;
  state_.itemSel[kMapResolution] = 1;
  state_.itemSel[kMapControl] = 2;
  state_.itemSel[65] = 1;
  HWND p = Open();
  // The first opening changes nothing and ends with OK, which must write back the same four
  // selections. kMapOverPrint has no row, so its index is kNoItem and the dialog is expected to
  // hide the overprint box.
  const LONG before[] = {state_.itemSel[kMapAlwaysPrintHalftone], state_.itemSel[kMapSpecialColorSpace],
                         state_.itemSel[kMapSeparationOrder], state_.itemSel[kMapOverPrint]};
  bool overprint_shown = true, box_after_cancel = false;
  ze::ui::QueueDialogAnswerFor(kAdvancedColorDialog, [&](const ze::ui::ModalDialog& d) {
    overprint_shown = IsWindowVisible(GetDlgItem(d.window, kOverprint));
    ze::ui::PressButton(d.window, IDOK);
  });
  ze::ui::PressButton(p, kColorAdvancedButton);
  EXPECT_FALSE(overprint_shown);
  const LONG after[] = {state_.itemSel[kMapAlwaysPrintHalftone], state_.itemSel[kMapSpecialColorSpace],
                        state_.itemSel[kMapSeparationOrder], state_.itemSel[kMapOverPrint]};
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
  // Unchecking the special colour space asks first while the toner mode is 5.
  ze::ui::QueueMessageBoxAnswer(IDCANCEL);
  ze::ui::QueueDialogAnswerFor(kAdvancedColorDialog, [&](const ze::ui::ModalDialog& d) {
    ze::ui::PressButton(d.window, kSpecialColorSpace);
    // Selection 0 of this feature means checked. Refusing the question puts the check mark back,
    // so the OK that follows stores 0 again and the toner mode stays at 5.
    box_after_cancel = IsDlgButtonChecked(d.window, kSpecialColorSpace) == BST_CHECKED;
    ze::ui::PressButton(d.window, IDOK);
  });
  ze::ui::PressButton(p, kColorAdvancedButton);
  EXPECT_TRUE(box_after_cancel);
  EXPECT_EQ(state_.itemSel[kMapSpecialColorSpace], 0);
  EXPECT_EQ(state_.itemSel[kMapSpecialColorControl], 5);
  // One box in all: the first opening, closed without a change, must not ask.
  ASSERT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);

  bool input_enabled = true, preserve_enabled = true, link_enabled = false;
  LONG precision = -1;
  ze::ui::QueueDialogAnswerFor(kGraphicProDialog, [&](const ze::ui::ModalDialog& d) {
    ze::ui::PressButton(d.window, kProfileKindFirst + 1);
    input_enabled = Enabled(d.window, kCmykInputProfile);
    preserve_enabled = Enabled(d.window, kPreserveBlack);
    link_enabled = Enabled(d.window, kCmykLinkProfile);
    ze::ui::PressButton(d.window, kColorDialogDefaults);
    precision = ze::ui::SpinPosition(d.window, kPrecisionBar);
    // Defaults takes the profile kind back, so the link kind is chosen again before OK. Entry 57
    // then ends at 1, while entry 65 goes from 1 to the 2 that Defaults gave the precision bar.
    ze::ui::PressButton(d.window, kProfileKindFirst + 1);
    ze::ui::PressButton(d.window, IDOK);
  });
  ze::ui::PressButton(p, kGraphicProButton);
  EXPECT_FALSE(input_enabled);
  EXPECT_FALSE(preserve_enabled);
  EXPECT_TRUE(link_enabled);
  EXPECT_EQ(precision, 2);  // Quality
  EXPECT_EQ(state_.itemSel[65], 2);
  EXPECT_EQ(state_.itemSel[57], 1);
}

}  // namespace

namespace {

// The dialogs get the title bar's help button before Windows 6 only.
TEST_F(ColorPage, TheTitleBarHelpButtonOnlyBeforeWindows6) {
  Items();
  // The office button is enabled only in colour mode 1.
  state_.itemSel[kMapControl] = 1;
  HWND p = Open();
  for (bool windows6 : {true, false}) {
    UiState().isWindows6OrLater = windows6;
    // The button ids are cast to int so that both pairs have one type, which the braced list
    // needs.
    for (auto [dialog, button] : {std::pair{kOfficeColorDialog, int(kOfficeButton)},
                                  std::pair{kAdvancedColorDialog, int(kColorAdvancedButton)}}) {
      // Stays at -1 if the dialog never opens. The style has to be read in the callback, while the
      // window still exists.
      LONG_PTR style = -1;
      ze::ui::QueueDialogAnswerFor(dialog, [&](const ze::ui::ModalDialog& d) {
        style = GetWindowLongPtrW(d.window, GWL_EXSTYLE);
        ze::ui::PressButton(d.window, IDCANCEL);
      });
      ze::ui::PressButton(p, button);
      ASSERT_NE(style, -1) << dialog;
      EXPECT_EQ((style & WS_EX_CONTEXTHELP) != 0, !windows6) << dialog;
    }
  }
}

}  // namespace
