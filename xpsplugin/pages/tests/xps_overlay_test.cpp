// The overlay dialogs opened from the job option page of the fixture
// printers: the definitions in the module INI, the job's choice in the
// DEVMODE, and the test page as the printer DC recorded it.

#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "platform/strings/format.h"
#include "platform/spooler/printer_dc.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"
#include "xpsplugin/pages/xps_job_pages.h"

namespace {

using ze::testing::XpsPagesTest;

constexpr int kOverlayButton = 261;
constexpr int kPrinting = 1310, kChosen = 1312, kAdd = 1313, kRemove = 1314, kDefined = 1321, kDefinitions = 1322,
              kTest = 1323;
constexpr int kEditList = 1411, kEditAdd = 1412, kEditDelete = 1413, kName = 1421, kForms = 1423;

class XpsOverlayTest : public XpsPagesTest {
 protected:
  void SetUp() override {
    XpsPagesTest::SetUp();
    XpsInitIniPath();
    WritePrivateProfileStringW(u"Defined Overlay", nullptr, nullptr, XpsIniPath());
  }
  static void Define(DWORD id, const std::u16string& value) {
    WritePrivateProfileStringW(u"Defined Overlay", std::u16string(ze::FormatW(u"%lu", static_cast<unsigned long>(id))).c_str(),
                               value.c_str(), XpsIniPath());
  }
  // The section's keys, in order.
  static std::vector<std::u16string> Keys() {
    WCHAR buffer[4096] = {};
    GetPrivateProfileStringW(u"Defined Overlay", nullptr, u"", buffer, 4096, XpsIniPath());
    std::vector<std::u16string> keys;
    for (const WCHAR* k = buffer; *k; k += std::char_traits<char16_t>::length(k) + 1) keys.emplace_back(k);
    return keys;
  }
  static std::u16string Value(const std::u16string& key) {
    WCHAR v[1024] = {};
    GetPrivateProfileStringW(u"Defined Overlay", key.c_str(), u"", v, 1024, XpsIniPath());
    return v;
  }
  static int Rows(HWND d, int list) { return static_cast<int>(SendDlgItemMessageW(d, list, LVM_GETITEMCOUNT, 0, 0)); }
  static void Select(HWND d, int list, int row) {
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED;
    SendDlgItemMessageW(d, list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  }
  // The job page's overlay button with the overlay dialog running `steps`
  // and ending with `button`.
  void RunOverlayDialog(std::function<void(HWND)> steps, int button) {
    Answer(1300, std::move(steps), button);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      for (size_t i = 0; i < s.pages.size(); ++i)
        if (GetDlgItem(s.pages[i].window, kOverlayButton)) {
          ze::ui::ActivatePage(s, i);
          ze::ui::PressButton(s.pages[i].window, kOverlayButton);
        }
      return true;
    });
  }
  // The definition dialog adds one definition of that name and closes.
  static void AddDefinition(HWND overlay, const std::u16string& name, const std::u16string& forms) {
    Answer(
        1400,
        [name, forms](HWND d) {
          ze::ui::TypeText(d, kName, name);
          ze::ui::TypeText(d, kForms, forms);
          ze::ui::PressButton(d, kEditAdd);
        },
        IDOK);
    ze::ui::PressButton(overlay, kDefinitions);
  }
};

TEST_F(XpsOverlayTest, ANewDefinitionTakesTheLowestFreeIdAndKeepsTheOthers) {
  Open("xc9600");
  Define(1, u"Letterhead!3!0!");
  Define(2, u"Invoice!4,5!1!");
  Define(8, u"Draft!9!4!2-3");
  int listed = 0;
  RunOverlayDialog([&](HWND d) {
    listed = Rows(d, kDefined);
    AddDefinition(d, u"Memo", u"7, 12 ,3");
  }, IDOK);
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"1", u"2", u"8", u"4"}));
  EXPECT_EQ(Value(u"4"), u"Memo!7,12,3!0!");
  EXPECT_EQ(Value(u"8"), u"Draft!9!4!2-3");
}

// A sheet made after another sees what the first one defined, and its own
// save keeps them.
TEST_F(XpsOverlayTest, ASecondSheetSeesTheFirstSheetsDefinitions) {
  Open("xc9600");
  RunOverlayDialog([&](HWND d) { AddDefinition(d, u"First", u"1"); }, IDOK);
  Open("xc9600");
  int listed = -1;
  RunOverlayDialog([&](HWND d) {
    listed = Rows(d, kDefined);
    AddDefinition(d, u"Second", u"2");
  }, IDOK);
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"1", u"2"}));
  EXPECT_EQ(Value(u"1"), u"First!1!0!");
}

TEST_F(XpsOverlayTest, ThirtyTwoDefinitionsAreTheMost) {
  Open("xc9600");
  for (DWORD n = 0; n < 32; ++n) Define(1u << n, ze::FormatW(u"O%u!%u!0!", static_cast<unsigned>(n), static_cast<unsigned>(n)));
  ze::ui::TakeMessageBoxes();
  RunOverlayDialog([&](HWND d) { AddDefinition(d, u"One more", u"5"); }, IDOK);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"No more overlays can be defined.");
  EXPECT_EQ(Keys().size(), 32u);
}

// Deleting a chosen definition asks first; No keeps it and the choice.
TEST_F(XpsOverlayTest, DeletingAChosenDefinitionAfterNoKeepsBoth) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    Open("xc9600");
    Define(1, u"Letterhead!3!0!");
    Define(2, u"Invoice!4!0!");
    dm_.part.overlaySelect[0].set(2);
    dm_.part.overlaySelect[1].set(1);
    RunOverlayDialog([&](HWND d) {
      Answer(
          1400,
          [answer](HWND e) {
            Select(e, kEditList, 1);  // Invoice, id 2
            ze::ui::QueueMessageBoxAnswer(answer);
            ze::ui::PressButton(e, kEditDelete);
          },
          IDOK);
      ze::ui::PressButton(d, kDefinitions);
    }, IDOK);
    const auto v = Decode();
    if (answer == IDNO) {
      EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"1", u"2"}));
      EXPECT_EQ(v.at("overlay1"), 2);
      EXPECT_EQ(v.at("overlay2"), 1);
    } else {
      EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"1"}));
      EXPECT_EQ(v.at("overlay1"), 1);
      EXPECT_EQ(v.at("overlay2"), 0);
    }
  }
}

// Cancel puts the on/off switch back; what was added or removed stays.
TEST_F(XpsOverlayTest, CancelRestoresTheModeButKeepsTheChoice) {
  Open("xc9600");
  Define(1, u"Letterhead!3!0!");
  Define(2, u"Invoice!4!0!");
  dm_.part.overlayMode.set(0);
  dm_.part.overlaySelect[0].set(1);
  RunOverlayDialog([&](HWND d) {
    ze::ui::PressButton(d, kPrinting);
    Select(d, kDefined, 1);
    ze::ui::PressButton(d, kAdd);
    EXPECT_EQ(Rows(d, kChosen), 2);
  }, IDCANCEL);
  const auto v = Decode();
  EXPECT_EQ(v.at("overlayMode"), 0);
  EXPECT_EQ(v.at("overlay1"), 1);
  EXPECT_EQ(v.at("overlay2"), 2);
}

TEST_F(XpsOverlayTest, AFifthChoiceIsRefused) {
  Open("xc9600");
  for (DWORD id : {1u, 2u, 4u, 8u, 16u}) Define(id, ze::FormatW(u"O%u!1!0!", static_cast<unsigned>(id)));
  for (int i = 0; i < 4; ++i) dm_.part.overlaySelect[i].set(1u << i);
  ze::ui::TakeMessageBoxes();
  RunOverlayDialog([&](HWND d) {
    Select(d, kDefined, 4);
    ze::ui::PressButton(d, kAdd);
    EXPECT_EQ(Rows(d, kChosen), 4);
  }, IDOK);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"At most four overlays can be chosen.");
  EXPECT_EQ(Decode().at("overlay4"), 8);
}

// The test page: one document with one page whose only data is the
// PASSTHROUGH escape, its count word then the two ESC bytes it counts
// (four input bytes); the DEVMODE is as it was afterwards.
TEST_F(XpsOverlayTest, TheTestPageSendsTheCountedEscapeAndRestoresTheFields) {
  Open("xc9600");
  Define(1, u"Letterhead!3!0!");
  Define(4, u"Invoice!4!0!");
  dm_.part.overlayMode.set(1);
  dm_.part.overlaySelect[0].set(1);
  dm_.part.overlaySelect[1].set(4);
  dm_.part.watermarkFlags.set(0x3);
  DWORD needed = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
  dm_.pub.dmDeviceName.set(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrinterName);
  ze::ui::TakeMessageBoxes();
  ze::gdi::RecordDeviceEscapes(true);
  ze::gdi::TakeDeviceEscapes();
  RunOverlayDialog([&](HWND d) {
    Select(d, kDefined, 1);
    ze::ui::PressButton(d, kTest);
  }, IDOK);
  const std::vector<ze::gdi::DeviceEscape> escapes = ze::gdi::TakeDeviceEscapes();
  ze::gdi::RecordDeviceEscapes(false);
  ASSERT_EQ(escapes.size(), 1u);
  EXPECT_EQ(escapes[0].code, 19);
  EXPECT_EQ(escapes[0].input, (std::vector<BYTE>{0x02, 0x00, 0x1B, 0x1B}));
  // The fixture printer has no graphics module to take the escape, so the
  // page counts as not printed and nothing is shown.
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  const auto v = Decode();
  EXPECT_EQ(v.at("overlayMode"), 1);
  EXPECT_EQ(v.at("overlay1"), 1);
  EXPECT_EQ(v.at("overlay2"), 4);
  EXPECT_EQ(v.at("overlay3"), 0);
  EXPECT_EQ(v.at("watermarkFlags"), 3);
}

// A second sheet's chooser, opened over the first one and closed again,
// leaves the first its request: the first one's Cancel puts back its own
// printing switch and never touches the other sheet's DEVMODE.
TEST_F(XpsOverlayTest, AChooserKeepsItsRequestWhileAnotherSheetsComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    Open("xc9600");
    Define(1, u"Letterhead!3!0!");
    dm_.part.overlayMode.set(0);
    ze::testing::SheetDevmode other = dm_;
    OEMUIPSPARAM otherParam = param_;
    otherParam.pPublicDM = &other.pub;
    otherParam.pOEMDM = &other.part;
    RunOverlayDialog([&](HWND d) {
      ze::ui::PressButton(d, kPrinting);  // 0 -> 1
      Answer(1300, [](HWND e) { ze::ui::PressButton(e, kPrinting); }, secondEnd);
      ze::ui::RunPropertySheetUI(ze::testing::DocumentSheetEntry, reinterpret_cast<LPARAM>(&otherParam),
                                 [&](ze::ui::OpenSheet& s) {
                                   for (size_t i = 0; i < s.pages.size(); ++i)
                                     if (GetDlgItem(s.pages[i].window, kOverlayButton)) {
                                       ze::ui::ActivatePage(s, i);
                                       ze::ui::PressButton(s.pages[i].window, kOverlayButton);
                                     }
                                   return true;
                                 });
    }, IDCANCEL);
    EXPECT_EQ(Decode().at("overlayMode"), 0);
    EXPECT_EQ(other.part.overlayMode.get(), secondEnd == IDOK ? 1 : 0);
  }
}

}  // namespace
