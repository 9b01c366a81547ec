// The setup page and its paper feed dialog on the fixture printers: each
// user action on the open sheet, then the DEVMODE as the decoder reads it.

#include "xpsplugin/pages/xps_pages.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdi.h"
#include "platform/strings/format.h"
#include "platform/ui/paint.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_execute.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"

namespace {

using ze::testing::SheetDevmode;
using ze::testing::XpsPagesTest;

// These are control ids on the sheet's pages. The tests pick combo entries mostly by item data
// through Choose, HasData and Data, because positions shift when an entry is left out.
// ChooseComboItem is the one that takes a position.
constexpr int kPaper = 112, kLayout = 121, kDuplex = 131, kPaperFeed = 117;

// The pixels of a window's surface that differ from its first.
int Drawn(HWND window) {
  std::vector<DWORD> px;
  int w = 0, h = 0;
  ze::ui::BitmapPixels(ze::ui::WindowSurface(window), &w, &h, &px);
  int n = 0;
  // The first pixel serves as the background, so a surface of one colour counts as 0. It is read
  // only inside the loop, which keeps an empty surface from being indexed.
  for (DWORD p : px) n += p != px[0];
  return n;
}

TEST_F(XpsPagesTest, WithoutTheDuplexUnitThereIsNoBookletAndNoDuplex) {
  Open("xc9600");
  // Only bit 0x8 is cleared, so the other installed options stay as the printer reported them. It
  // has to happen before Play, as the page's lists and enabled states are examined as soon as the
  // sheet is open.
  dm_.part.installedOptions.set(dm_.part.installedOptions.get() & ~0x8);
  std::vector<LONG> modes;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    HWND page = PageOf(s, kLayout);
    // Entry 1 is the one that stores dwFinishingMode 1, entry 2 the one that stores 2. Just the
    // first depends on the duplex unit.
    EXPECT_FALSE(HasData(page, kLayout, 1));
    EXPECT_TRUE(HasData(page, kLayout, 2));
    EXPECT_FALSE(Enabled(page, kDuplex));
    EXPECT_FALSE(ze::ui::ChooseComboItem(page, kDuplex, 1));
    // Here the entries are taken by position so that none is skipped. The page writes to dm_ as
    // each choice is made, which lets the mode be read without closing the sheet.
    for (int i = 0; i < ze::ui::ComboCount(page, kLayout); ++i) {
      ze::ui::ChooseComboItem(page, kLayout, i);
      modes.push_back(dm_.part.dwFinishingMode.get());
    }
    return true;
  });
  // The exact count also guards the loop below, which would pass on an empty list.
  EXPECT_EQ(modes.size(), 8u);
  for (LONG m : modes) EXPECT_NE(m, 1);
}

// The setup page's about button opens the about box with the model's name
// and the driver's version.
TEST_F(XpsPagesTest, TheAboutButtonShowsTheModelAndVersion) {
  Open("xc9600");
  std::u16string model, version;
  // The about box is modal and the button press does not return until it closes, so its answer has
  // to be queued before Play. The texts are copied out while the box still exists and compared
  // afterwards.
  ze::ui::QueueDialogAnswerFor(1800, [&](const ze::ui::ModalDialog& d) {
    WCHAR text[128] = {};
    GetDlgItemTextW(d.window, 1811, text, 128);
    model = text;
    GetDlgItemTextW(d.window, 1812, text, 128);
    version = text;
    ze::ui::PressButton(d.window, IDOK);
  });
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    EXPECT_TRUE(ze::ui::PressButton(PageOf(s, kLayout), 442));
    return false;
  });
  EXPECT_FALSE(model.empty());
  EXPECT_FALSE(version.empty());
}

// Another printer's about box opened over the first and closed again leaves
// the first its own contents: Ctrl+Shift and a double click on its version
// still draw its own driver's internal version (the other's has none).
TEST_F(XpsPagesTest, TheAboutBoxKeepsItsContentsWhileAnotherSheetsComesAndGoes) {
  std::ifstream file(ze::testing::SourceDir() + "/testdata/fonts/DejaVuSans.ttf", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DWORD faces = 0;
  // The font is registered from memory for this process alone, so the version text has a face to
  // be drawn with whatever the machine has installed. The handle is needed again at the end to
  // remove it.
  HANDLE font = AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &faces);
  ASSERT_NE(font, nullptr);
  Open("xm2400");
  // The file holds nothing but a DriverVer line, which leaves this printer without an internal
  // version. If the first box picked up the other's contents, its double click would draw nothing
  // and the pixel count would not grow.
  std::ofstream(folder_ + "/driver/ZEXW.VER", std::ios::trunc) << "[Version]\nDriverVer=10/01/2014,2.1.8.0\n";
  // The copies are taken before the second Open, which sets dm_ and param_ up for the other
  // printer. The two pointers must then be aimed at the copy, or both sheets would work on one
  // DEVMODE.
  SheetDevmode other = dm_;
  OEMUIPSPARAM otherParam = param_;
  otherParam.pPublicDM = &other.pub;
  otherParam.pOEMDM = &other.part;
  Open("xc9600");
  int before = 0, after = 0;
  ze::ui::QueueDialogAnswerFor(1800, [&](const ze::ui::ModalDialog& d) {
    // Queued from inside the first box's answer, this one is used by the second about box, which
    // opens and closes within the next call while the first is still on screen.
    Answer(1800, nullptr, IDOK);
    ze::ui::RunPropertySheetUI(ze::testing::DocumentSheetEntry, reinterpret_cast<LPARAM>(&otherParam),
                               [&](ze::ui::OpenSheet& s) { return !ze::ui::PressButton(PageOf(s, kLayout), 442); });
    // Pixels counted on a white surface.
    RECT all{}, v{};
    GetClientRect(d.window, &all);
    HDC dc = GetWindowDC(d.window);
    // A uniform surface makes the count taken next a baseline, so a later rise can come only from
    // what the double click draws.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(d.window, dc);
    GetWindowRect(GetDlgItem(d.window, 1812), &v);
    before = Drawn(d.window);
    // The modifier keys travel in wParam, so the keyboard state plays no part.
    SendMessageW(d.window, 0x0203 /* WM_LBUTTONDBLCLK */, MK_CONTROL | MK_SHIFT,
                 MAKELPARAM((v.left + v.right) / 2, (v.top + v.bottom) / 2));
    after = Drawn(d.window);
    ze::ui::PressButton(d.window, IDOK);
  });
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) { return !ze::ui::PressButton(PageOf(s, kLayout), 442); });
  EXPECT_GT(after, before);
  RemoveFontMemResourceEx(font);
}

TEST_F(XpsPagesTest, LayoutEntriesStoreTheirGrid) {
  // The last member is the change the check was asked about: the chosen item data from bit 16 up
  // and a code for the kind of change in the low word. Entry 7 gives 7 * 65536 + 18 = 458770.
  // Entries 2 and 1 carry the codes 11 and 6 instead of 18. Entry 7 appears twice because its grid
  // is the same with and without manual duplex, while the check runs only with it.
  struct Case {
    int data;
    bool manualDuplex;
    long pages, columns, rows, multipage, mode;
    ULONGLONG lastChange;  // 0: no check ran
  } cases[] = {
      {7, true, 9, 3, 3, 5, 0, (7ull << 16) | 18},
      {7, false, 9, 3, 3, 5, 0, 0},
      {3, false, 2, 1, 2, 1, 0, 0},
      {8, true, 16, 4, 4, 6, 0, (8ull << 16) | 18},
      {2, false, 1, 1, 1, 0, 2, (2ull << 16) | 11},
      {1, false, 1, 1, 1, 0, 1, (1ull << 16) | 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    Open("xc9600");
    dm_.part.manualDuplex.set(c.manualDuplex ? 1 : 0);
    ULONGLONG seen = 0;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
      // Cleared once the sheet is open, so nothing left from opening it can pass for a check. It
      // is read back inside the callback because the state belongs to the open sheet.
      state->lastChange = 0;
      EXPECT_TRUE(Choose(PageOf(s, kLayout), kLayout, c.data));
      seen = state->lastChange;
      return true;
    });
    auto v = Decode();
    EXPECT_EQ(v["pagesPerSheet"], c.pages);
    EXPECT_EQ(v["nupColumns"], c.columns);
    EXPECT_EQ(v["nupRows"], c.rows);
    EXPECT_EQ(v["multipage"], c.multipage);
    EXPECT_EQ(v["dwFinishingMode"], c.mode);
    EXPECT_EQ(seen, c.lastChange);
  }
}

// Finishing with output bin 0 is a standing conflict: every check opens the
// conflict dialog.
TEST_F(XpsPagesTest, ConflictingLayoutsPassTheConflictDialog) {
  // Both ways out of the conflict dialog are played from the same start: Cancel must undo the
  // choice, OK must keep it along with the dialog's own changes.
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    Open("xc9600");
    // Without manual duplex, choosing a layout of several pages runs no check, and the conflict
    // dialog would not open.
    dm_.part.manualDuplex.set(1);
    dm_.part.finishingOption.set(1);
    dm_.part.outputBin.set(0);
    // Four pages per sheet stored already.
    dm_.part.multipage.set(2);
    // The N-up fields have to agree with each other, 2 columns by 2 rows making 4 pages, for the
    // combo to have entry 4 to return to after a refusal.
    dm_.part.pagesPerSheet.set(4);
    dm_.part.nupColumns.set(2);
    dm_.part.nupRows.set(2);
    Answer(2200, nullptr, button);
    LONG_PTR shown = -1;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = PageOf(s, kLayout);
      EXPECT_TRUE(Choose(page, kLayout, 7));
      // Read while the page exists. It shows whether the combo itself went back, which the DEVMODE
      // alone could not tell.
      shown = Data(page, kLayout);
      return true;
    });
    auto v = Decode();
    if (button == IDCANCEL) {
      // Refused: all five N-up fields as they were, the combo on their entry.
      EXPECT_EQ(shown, 4);
      EXPECT_EQ(v["pagesPerSheet"], 4);
      EXPECT_EQ(v["nupColumns"], 2);
      EXPECT_EQ(v["nupRows"], 2);
      EXPECT_EQ(v["multipage"], 2);
      EXPECT_EQ(v["dwFinishingMode"], 0);
      EXPECT_EQ(v["finishingOption"], 1);
    } else {
      EXPECT_EQ(shown, 7);
      EXPECT_EQ(v["pagesPerSheet"], 9);
      EXPECT_EQ(v["multipage"], 5);
      // Either field may have been changed to end the conflict, so only the pair is ruled out: bin
      // 0 with finishing 0 passes, and so does another bin with finishing 1.
      EXPECT_NE(v["outputBin"] == 0 && v["finishingOption"] == 1, true);  // the dialog's changes applied
    }
  }
}

TEST_F(XpsPagesTest, DuplexTurnsTheBindingEdge) {
  // Duplex 2 turns over the long edge and 3 over the short one. Which side that is depends on the
  // paper's shape. A4 is 2100 by 2970, so its long edge is the left one and 0x12 becomes 0x11.
  // Paper 256 at 3000 by 2000 is wider than long, so the same duplex value turns 0x11 into 0x12. A
  // binding already on the right edge stays, as the last row shows.
  struct Case {
    const char* what;
    SHORT paper, width, length, binding, duplex, stored;
  } cases[] = {
      {"wide custom paper, long edge", 256, 3000, 2000, 0x11, 2, 0x12},
      {"wide custom paper, short edge", 256, 3000, 2000, 0x14, 3, 0x11},
      {"A4, long edge", 9, 2100, 2970, 0x12, 2, 0x11},
      {"A4, short edge", 9, 2100, 2970, 0x13, 3, 0x12},
      {"A4, long edge on the left stays", 9, 2100, 2970, 0x11, 2, 0x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open("xc9600");
    dm_.pub.dmPaperSize.set(c.paper);
    dm_.pub.dmPaperWidth.set(c.width);
    dm_.pub.dmPaperLength.set(c.length);
    dm_.part.bandArea.set(c.binding);
    // The N-up binding starts equal to the plain one and has to turn with it.
    dm_.part.bandAreaNup.set(c.binding);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      EXPECT_TRUE(Choose(PageOf(s, kDuplex), kDuplex, c.duplex));
      return true;
    });
    auto v = Decode();
    EXPECT_EQ(v["dmDuplex"], c.duplex);
    EXPECT_EQ(v["bandArea"], c.stored);
    EXPECT_EQ(v["bandAreaNup"], c.stored);
  }
}

TEST_F(XpsPagesTest, PrinterPictureMarksTheManualFeedUnlessTheLargeTrayIsFitted) {
  Open("xc9600");
  // No sheet is opened here: the function needs just a state whose psParam leads to the fixture's
  // DEVMODE.
  XpsSheetState state{};
  state.psParam = &param_;
  // Sources 4 and 257 add bit 0x08 to the option word, so 0x03 becomes 0x0B. With bit 0x100 set
  // the word comes back unchanged, 0x103 for either source. Source 1 adds nothing.
  struct Case {
    WORD option;
    SHORT source;
    WORD word;
  } cases[] = {{0x03, 4, 0x0B}, {0x03, 257, 0x0B}, {0x103, 4, 0x103}, {0x03, 1, 0x03}, {0x103, 257, 0x103}};
  for (const Case& c : cases) {
    dm_.part.sourceOption.set(c.option);
    dm_.pub.dmDefaultSource.set(c.source);
    EXPECT_EQ(XpsPrinterPictureState(&state), c.word) << c.option << " " << c.source;
  }
}

TEST_F(XpsPagesTest, MediaEighteenIsNeverOffered) {
  Open("xc9600");
  // The model's second listed media becomes id 18 and its default.
  auto* entry = const_cast<XpsModelEntry*>(XpsFindModelEntry(ze::testing::kA3Model));
  ASSERT_NE(entry, nullptr);
  // The model's list holds row numbers into the media table rather than ids, so the row is looked
  // up before its id is overwritten.
  const DWORD row = entry->caps.media.rows[1].get();
  entry->media[row].mediaId.set(18);
  entry->caps.media.defaultIndex.set(1);
  Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
    // The open sheet's state has a modelCaps of its own, so the default is set there too before
    // the list is built again.
    state->modelCaps.media.defaultIndex.set(1);
    BuildMediaTypeList(state);
    const WORD count = entry->caps.media.count.get();
    // One entry fewer than the model lists. With the second of three media dropped, the third
    // moves up to position 1, which is where the default then points.
    EXPECT_EQ(state->listedMediaCount, count - 1);
    for (WORD k = 0; k < state->listedMediaCount; ++k) EXPECT_NE(XpsMediaIdOfData(state, k), 18);
    // The default's place is the one the next listed type takes.
    EXPECT_EQ(state->defaultMediaPosition, 1);
    HWND page = PageOf(s, 116);
    // The combo was filled before the list was rebuilt, so it is filled again before its entries
    // are counted.
    FillMediaTypeCombo(page, state, 0);
    EXPECT_EQ(ze::ui::ComboCount(page, 116), count - 1);
    return true;
  });
}

TEST_F(XpsPagesTest, ReadOnlySheetShowsEverySettingAndTakesNoChange) {
  Open("xc9600");
  // Set before Play, because the sheet's permission is taken from these flags and shows up as
  // canEdit 0.
  param_.dwFlags = DM_NOPERMISSION;
  dm_.part.multipage.set(2);
  dm_.part.pagesPerSheet.set(4);
  dm_.part.nupColumns.set(2);
  dm_.part.nupRows.set(2);
  dm_.pub.dmDuplex.set(2);
  const SHORT paper = dm_.pub.dmPaperSize.get();
  // Copied after the settings above, so the comparison at the end sees only what the sheet did.
  const SheetDevmode before = dm_;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
    EXPECT_EQ(state->canEdit, 0);
    HWND page = PageOf(s, kLayout);
    EXPECT_EQ(Data(page, kLayout), 4);
    EXPECT_EQ(Data(page, kPaper), paper);
    EXPECT_EQ(Data(page, kDuplex), 2);
    for (int id : {112, 114, 116, 117, 121, 122, 131, 141, 142, 143, 231, 232, 233, 234, 20})
      EXPECT_FALSE(Enabled(page, id)) << id;
    // Being disabled is not enough: an attempted choice and an attempted press must both report
    // failure.
    EXPECT_FALSE(ze::ui::ChooseComboItem(page, kLayout, 0));
    EXPECT_FALSE(ze::ui::PressButton(page, 232));
    return true;
  });
  // The 200 bytes from dwFinishingMode on are compared as one block, so a change to a setting in
  // that range is noticed without naming it.
  EXPECT_EQ(std::memcmp(&before.part.dwFinishingMode, &dm_.part.dwFinishingMode, 200), 0);
  EXPECT_EQ(dm_.pub.dmOrientation.get(), before.pub.dmOrientation.get());
}

// Another sheet's name dialog for a saved setting, opened over the first
// and closed again, by OK or Cancel, leaves the first its own name: the
// first one's OK saves its setting under the name typed into it.
TEST_F(XpsPagesTest, TheSettingNameDialogKeepsItsNameWhileAnotherSheetsComesAndGoes) {
  constexpr int kSaveSetting = 142, kNameEdit = 2111;
  auto name = [](const OemDevmodePart& p) {
    WCHAR n[32] = {};
    p.settingName.copy(n, 32);
    return std::u16string(n);
  };
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    Open("xc9600");
    SheetDevmode other = dm_;
    OEMUIPSPARAM otherParam = param_;
    otherParam.pPublicDM = &other.pub;
    otherParam.pOEMDM = &other.part;
    // The order inside this answer is the point of the test. The first dialog gets its name, the
    // second sheet's dialog opens and ends while the first waits, and only then is the first
    // closed with OK. A name shared between the dialogs would make the first save "Second" or lose
    // its own text.
    Answer(2100, [&](HWND d) {
      ze::ui::TypeText(d, kNameEdit, u"First " + ze::FormatW(u"%d", secondEnd));
      // Queued only now, when the first dialog has already taken its own answer for 2100, so the
      // two cannot be swapped.
      Answer(2100, [&](HWND e) { ze::ui::TypeText(e, kNameEdit, u"Second"); }, secondEnd);
      ze::ui::RunPropertySheetUI(ze::testing::DocumentSheetEntry, reinterpret_cast<LPARAM>(&otherParam),
                                 [&](ze::ui::OpenSheet& s) { return ze::ui::PressButton(PageOf(s, kLayout), kSaveSetting); });
    }, IDOK);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) { return ze::ui::PressButton(PageOf(s, kLayout), kSaveSetting); });
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
    EXPECT_EQ(name(dm_.part), u"First " + ze::FormatW(u"%d", secondEnd));
    // Compares two conditions: the second name is stored exactly when its dialog ended with OK.
    // After Cancel the other DEVMODE must not hold it.
    EXPECT_EQ(name(other.part) == u"Second", secondEnd == IDOK);
  }
}

TEST_F(XpsPagesTest, PaperFeedCancelPutsBackWhatItOpenedWith) {
  Open("xc9600");
  const SheetDevmode before = dm_;
  LONG fitDuring = 0;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    Answer(
        600,
        [&](HWND d) {
          // Four settings are changed in turn: the fit switch, its output paper, cover printing
          // and the automatic tray. Each has its own check after Cancel.
          EXPECT_TRUE(ze::ui::PressButton(d, 611));
          const int n = ze::ui::ComboCount(d, 613);
          EXPECT_GT(n, 1);
          ze::ui::ChooseComboItem(d, 613, n - 1);
          ze::ui::PressButton(d, 621);
          ze::ui::PressButton(d, 631);
          // The dialog writes to the DEVMODE while it is open. Catching the bit here proves there
          // was something for Cancel to undo; without it the test would pass on a dialog that
          // ignored the presses.
          fitDuring = dm_.part.fitPageFlags.get() & 1;
        },
        IDCANCEL);
    EXPECT_TRUE(ze::ui::PressButton(PageOf(s, kPaperFeed), kPaperFeed));
    return true;
  });
  EXPECT_EQ(fitDuring, 1);
  auto v = Decode();
  EXPECT_EQ(v["fitPageFlags"], static_cast<long>(before.part.fitPageFlags.get()));
  EXPECT_EQ(v["fitPaperSize"], before.part.fitPaperSize.get());
  EXPECT_EQ(v["coverPrint"], before.part.coverPrint.get());
  EXPECT_EQ(v["autoTray"], before.part.autoTray.get());
  EXPECT_EQ(std::memcmp(&before.part.dwFinishingMode, &dm_.part.dwFinishingMode, 200), 0);
}

TEST_F(XpsPagesTest, PaperFeedOkStoresTheOutputPaperAndItsEnvelopeBit) {
  // The common table's Envelope #10 row becomes a Monarch envelope (an id
  // the envelope rules know).
  SetKey("ZEXWPAPR.DAT", "AllPaper", "AllPaper9", "91,\"Envelope Monarch\",0,0x5B,1162,2250");
  // The edited table is read only if no cached model data is found, so the cache is emptied before
  // Attach and the printer opened after it.
  std::filesystem::remove_all(cache_);
  std::filesystem::create_directories(cache_);
  Attach();
  Open("xc9600");
  const XpsModelCaps* caps = XpsGetModelCaps(ze::testing::kA3Model);
  ASSERT_NE(caps, nullptr);
  // An envelope and a plain paper of the output list.
  LONG envelope = 0, plain = 0;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    Answer(
        600,
        [&](HWND d) {
          // Item data holds the paper id. The first envelope and the first other paper are kept, 0
          // meaning none found yet, so the test does not depend on the order of the list.
          for (int i = 0; i < ze::ui::ComboCount(d, 613); ++i) {
            const auto id = static_cast<LONG>(SendDlgItemMessageW(d, 613, CB_GETITEMDATA, i, 0));
            if (XpsIsEnvelopePaper(caps, id, dm_.part.paperKind.get())) {
              if (!envelope) envelope = id;
            } else if (!plain) {
              plain = id;
            }
          }
          ze::ui::PressButton(d, 611);
          Choose(d, 613, envelope);
        },
        IDOK);
    ze::ui::PressButton(PageOf(s, kPaperFeed), kPaperFeed);
    return true;
  });
  ASSERT_NE(envelope, 0);
  ASSERT_NE(plain, 0);
  auto v = Decode();
  EXPECT_EQ(v["fitPaperSize"], envelope);
  // Bit 0x01 is the fit switch and 0x10 marks the envelope: 0x01 + 0x10 = 0x11.
  EXPECT_EQ(v["fitPageFlags"], 0x11);
  EXPECT_EQ(v["settingIndex"], 1);
  WORD pair[2] = {};
  XpsGetPaperDimensions(caps, XpsFindPaperSizeIndex(caps, envelope), pair);
  EXPECT_EQ(v["fitPaperWidth"], pair[0]);
  EXPECT_EQ(v["fitPaperLength"], pair[1]);
  // The second opening starts from what the first OK stored, so fitting is on already and 611 is
  // not pressed again. Choosing the plain paper must clear the envelope bit and leave 0x1.
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    Answer(
        600, [&](HWND d) { Choose(d, 613, plain); }, IDOK);
    ze::ui::PressButton(PageOf(s, kPaperFeed), kPaperFeed);
    return true;
  });
  v = Decode();
  EXPECT_EQ(v["fitPaperSize"], plain);
  EXPECT_EQ(v["fitPageFlags"], 0x1);
}

TEST_F(XpsPagesTest, PaperFeedReplacesAnUnlistedOutputPaper) {
  Open("xc9600");
  // An id that the output list does not offer, as a DEVMODE from elsewhere might carry.
  dm_.part.fitPaperSize.set(999);
  const WORD fallback = XpsDefaultPaperId(XpsGetModelCaps(ze::testing::kA3Model));
  LONG atFill = 0;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    // The value is read as soon as the dialog is up, before any choice or button, so the
    // replacement has to come from filling the list and not from OK.
    Answer(
        600, [&](HWND) { atFill = dm_.part.fitPaperSize.get(); }, IDCANCEL);
    ze::ui::PressButton(PageOf(s, kPaperFeed), kPaperFeed);
    return true;
  });
  EXPECT_EQ(atFill, fallback);
}

TEST_F(XpsPagesTest, PaperFeedControlsFollowTheModelFlags) {
  // The manual tray flag hides the whole group, even on the model that otherwise shows all three
  // controls. The long edge control also needs the larger model, which is why the second row lacks
  // it alone.
  struct Case {
    const char* printer;
    const char* defFile;
    bool manualTray;
    bool group, manual, longEdge;
  } cases[] = {
      {"xc9600", "ZEXW9600.DEF", false, true, true, true},  // an A3 model
      {"xm2400", "ZEXW2400.DEF", false, true, true, false},
      {"xc9600", "ZEXW9600.DEF", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + (c.manualTray ? " MptIsManual" : ""));
    SetKey(c.defFile, "PRINTERINFO", "MptIsManual", c.manualTray ? "Yes" : nullptr);
    // The printer's copy of the driver folder and no cache from before.
    const std::string copy = root_ + "/printer-" + c.printer + "/driver/" + c.defFile;
    // A printer opened before may have its own copy of the file, and the first and third rows
    // share a printer. Without overwrite_existing, copy_file fails on a target that is already
    // there.
    if (std::filesystem::exists(copy))
      std::filesystem::copy_file(driver_ + "/" + c.defFile, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(cache_);
    std::filesystem::create_directories(cache_);
    Attach();
    Open(c.printer);
    dm_.part.paperCheckFlags.set(0x2);
    bool group = false, manual = false, longEdge = false;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      Answer(
          600,
          [&](HWND d) {
            // Visibility is collected while the dialog exists and compared after the sheet has
            // closed.
            group = Visible(d, 640);
            manual = Visible(d, 641);
            longEdge = Visible(d, 642);
          },
          IDCANCEL);
      ze::ui::PressButton(PageOf(s, kPaperFeed), kPaperFeed);
      return false;
    });
    EXPECT_EQ(group, c.group);
    EXPECT_EQ(manual, c.manual);
    EXPECT_EQ(longEdge, c.longEdge);
  }
}

TEST_F(XpsPagesTest, BlackAndWhiteKeepsTheColourProcessToGoBackTo) {
  Open("xc9600");
  dm_.part.monoSetupDialog.set(1);
  dm_.part.colorMode.set(1);
  dm_.part.colorProcess.set(2);
  dm_.part.effectiveColorProcess.set(2);
  std::map<std::string, long> mono;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    HWND page = PageOf(s, 160);
    // The same button is pressed twice, and the DEVMODE is decoded between the presses with the
    // sheet still open. Black and white stores process 0, so getting 2 back shows that the earlier
    // choice was remembered.
    EXPECT_TRUE(ze::ui::PressButton(page, 160));
    EXPECT_EQ(IsDlgButtonChecked(page, 160), BST_CHECKED);
    mono = Decode();
    EXPECT_TRUE(ze::ui::PressButton(page, 160));
    return true;
  });
  EXPECT_EQ(mono["dmColor"], 1);
  EXPECT_EQ(mono["colorMode"], 0);
  EXPECT_EQ(mono["colorProcess"], 0);
  auto v = Decode();
  EXPECT_EQ(v["dmColor"], 2);
  EXPECT_EQ(v["colorMode"], 1);
  EXPECT_EQ(v["colorProcess"], 2);
}

// The landscape switch is remembered per paper class: user papers with
// their flag set in the high nibble, others by their row's flags.
TEST_F(XpsPagesTest, TheLandscapeSwitchIsRememberedPerPaperClass) {
  // Each row starts from 0x11, a 1 in both nibbles, and one press clears the nibble of the paper's
  // class. A4 and the custom paper without its flag lose the low one, leaving 0x10; the flagged
  // custom paper loses the high one, leaving 0x01.
  struct Case {
    const char* what;
    SHORT paper, userFlag;
    long byPaper;
  } cases[] = {{"A4", 9, 0, 0x10}, {"custom, flag set", 256, 1, 0x01}, {"custom, no flag", 256, 0, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open("xc9600");
    dm_.pub.dmPaperSize.set(c.paper);
    dm_.part.userDefPaper.set(c.userFlag);
    dm_.part.landscapeNormal.set(1);
    dm_.part.landscapeNormalByPaper.set(0x11);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = PageOf(s, 233);
      // The button shows the opposite of the stored value: landscapeNormal 1 appears unchecked,
      // and checking it stores 0.
      EXPECT_EQ(IsDlgButtonChecked(page, 233), BST_UNCHECKED);
      EXPECT_TRUE(ze::ui::PressButton(page, 233));
      EXPECT_EQ(IsDlgButtonChecked(page, 233), BST_CHECKED);
      return true;
    });
    auto v = Decode();
    EXPECT_EQ(v["landscapeNormal"], 0);
    EXPECT_EQ(v["landscapeNormalByPaper"], c.byPaper);
  }
}

// Cover printing switched on passes the check with the cover tray and media
// (finishing on bin 0 being a standing conflict); switched off needs none.
TEST_F(XpsPagesTest, CoverPrintingIsCheckedWhenSwitchedOn) {
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    Open("xc9600");
    dm_.part.finishingOption.set(1);
    dm_.part.outputBin.set(0);
    bool shown = false;
    ULONGLONG change = 0;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
      Answer(
          600,
          [&](HWND d) {
            // The conflict dialog opens out of the press on 621, so its answer is queued here,
            // inside the paper feed dialog's own.
            Answer(2200, nullptr, button);
            EXPECT_TRUE(ze::ui::PressButton(d, 621));
            change = state->lastChange;
            shown = Visible(d, 623);
            // A refused check has to take the button back to unchecked and keep 623 hidden.
            EXPECT_EQ(IsDlgButtonChecked(d, 621), button == IDOK ? BST_CHECKED : BST_UNCHECKED);
          },
          IDOK);
      ze::ui::PressButton(PageOf(s, kPaperFeed), kPaperFeed);
      return true;
    });
    EXPECT_EQ(change & 0xFFFF, 16u);
    EXPECT_EQ(shown, button == IDOK);
    // The paper feed dialog ends with OK in both rounds, so a 0 here comes from the refused
    // conflict and not from cancelling the dialog.
    EXPECT_EQ(Decode()["coverPrint"], button == IDOK ? 1 : 0);
  }
}

// The support link under both pages: shown with the capability file's name,
// the hand cursor over it and the logo, painted by the link's colours, and
// a click handing the address to the shell; without a name it is hidden.
TEST_F(XpsPagesTest, TheSupportLinkUnderEachPage) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named);
    Open("xc9600");
    WCHAR cap[260] = {};
    ASSERT_TRUE(XpsFindCapabilityFile(printer_, cap));
    // A null value removes the key, so the second round has an address but no name for the link.
    WritePrivateProfileStringW(u"XC9600", u"TabLinkName", named ? u"Support" : nullptr, cap);
    ze::system::RecordShellExecute(true);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        // A property sheet may create a page's window only when the page is first shown, so the
        // page is activated before its handle is read.
        EXPECT_TRUE(ze::ui::ActivatePage(s, index));
        HWND page = s.pages[static_cast<size_t>(index)].window;
        HWND link = GetDlgItem(page, 70);
        EXPECT_NE(link, nullptr);
        EXPECT_EQ(Visible(page, 70), named);
        EXPECT_EQ(Enabled(page, 70), named);
        if (named) { EXPECT_EQ(ze::ui::ShownText(page, 70), u"Support"); }
        // The address is there in both cases: the cursor follows it.
        for (int over : {60, 70})
          EXPECT_EQ(SendMessageW(page, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(page, over)), 0), TRUE);
        // The hollow brush leaves the page's background visible behind the link's text.
        EXPECT_EQ(SendMessageW(page, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(link)),
                  reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
        // Sent straight to the page, the click arrives even when the link is hidden and disabled.
        // The unnamed round therefore tests that the handler itself declines to open the address.
        SendMessageW(page, WM_COMMAND, 70, reinterpret_cast<LPARAM>(link));
        const auto calls = ze::system::TakeShellCalls();
        EXPECT_EQ(calls.size(), named ? 1u : 0u);
        if (named && !calls.empty()) { EXPECT_EQ(calls[0].file, u"http://support.example/xc9600"); }
      }
      return false;
    });
    // Switched off after each round, so that recording does not carry over into later tests.
    ze::system::RecordShellExecute(false);
  }
}

}  // namespace
