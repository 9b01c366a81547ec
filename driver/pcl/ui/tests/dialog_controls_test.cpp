// The shared routines on real controls of the headless host: the edit
// handlers as a user types, the combo fillers, the notices and the icon
// cache; and the settings summaries with the layout preview's messages.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/summaries.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr int kNumber = 10, kText = 11, kCombo = 12;

// The fourth item names its window class by text, so its window needs a class registered as
// ZeTestPreview before the dialog is created; ThePreviewGetsEverySettingInOrder does that.
std::vector<BYTE> EditDialog() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE;
    return i;
  };
  t.items = {item(kNumber, ZE_CLASS_EDIT), item(kText, ZE_CLASS_EDIT), item(kCombo, ZE_CLASS_COMBOBOX)};
  ze::ui::DialogItem preview;
  preview.id = 30;
  preview.window_class.text = u"ZeTestPreview";
  t.items.push_back(preview);
  return ze::ui::BuildDialogTemplate(t);
}

// The saved texts, each followed by a guard that must stay untouched.
struct Saved {
  // Each guard lies directly behind its buffer, and all members are WCHAR arrays, so a write of
  // one to eight characters past a buffer lands in its guard. Keep this order.
  WCHAR number[kSavedEditChars];
  WCHAR guard1[8];
  WCHAR text[kSavedEditChars];
  WCHAR guard2[8];
};
Saved g_saved;
// The limits are globals because EditProc gets nothing but window messages. A test sets them
// before it types.
LONG g_min = -10, g_max = 10;
int g_maxLength = 31, g_kind = 8;

// Passes each edit's notification code, the high word of wparam, to the shared handler as a
// settings page would. The defaults 1 and "dflt" given here are what an empty field must show once
// it is left. The fixture's dialogs use this procedure too, though they send the edits no typed
// text.
INT_PTR CALLBACK EditProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wparam) == kNumber)
    HandleNumericEditNotify(dialog, HIWORD(wparam), kNumber, 1, g_min, g_max, g_saved.number, TRUE);
  if (LOWORD(wparam) == kText)
    HandleTextEditNotify(dialog, HIWORD(wparam), kText, u"dflt", u' ', u'~', g_maxLength, g_saved.text,
                         kSavedEditChars, g_kind);
  return TRUE;
}

// Returns at most 255 characters; a longer text is cut, which is why the settings summary is read
// into a larger buffer of its own.
std::u16string TextOf(HWND d, int id) {
  WCHAR t[256];
  GetDlgItemTextW(d, id, t, 256);
  return t;
}

TEST(DialogControls, EditHandlersRefuseAsTheUserTypes) {
  std::vector<BYTE> t = EditDialog();
  struct Case {
    int id;
    std::u16string typed;
    LONG min, max;
    int maxLength;
    std::u16string shown;
    int beeps;
  } cases[] = {
      {kNumber, u"-5", -10, 10, 31, u"-5", 0},
      {kNumber, u"5-", -10, 10, 31, u"5", 1},        // refused at the minus, the caret back
      {kNumber, u"50", -10, 10, 31, u"10", 0},       // above the maximum: the maximum
      {kNumber, u"-50", -10, 10, 31, u"-10", 0},     // below the minimum: the minimum
      {kNumber, u"7a", -10, 10, 31, u"7", 1},
      {kText, u"a,b", 0, 0, 31, u"ab", 1},           // kind 8 refuses the comma
      {kText, u"abcd", 0, 0, 3, u"abc", 1},          // past the length
      {kText, u",a", 0, 0, 31, u"a", 1},
  };
  // Each case types into a new dialog, so no text on screen carries over. Note the two kinds of
  // correction: a refused character beeps once and leaves the rest, while a number out of range is
  // replaced by the limit without a beep, as 50 becomes 10.
  for (const Case& c : cases) {
    g_min = c.min;
    g_max = c.max;
    g_maxLength = c.maxLength;
    HWND d = CreateDialogIndirectParamW(nullptr, t.data(), nullptr, EditProc, 0);
    // Takes away beeps left from before, so that the count below covers this case's typing alone.
    ze::ui::TakeBeeps();
    ze::ui::FocusEdit(d, c.id);
    ze::ui::TypeText(d, c.id, c.typed);
    EXPECT_EQ(TextOf(d, c.id), c.shown) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(ze::ui::TakeBeeps(), c.beeps) << std::string(c.typed.begin(), c.typed.end());
    DestroyWindow(d);
  }
  // Leaving an empty field writes its default.
  HWND d = CreateDialogIndirectParamW(nullptr, t.data(), nullptr, EditProc, 0);
  ze::ui::FocusEdit(d, kNumber);
  ze::ui::LeaveEdit(d, kNumber);
  EXPECT_EQ(TextOf(d, kNumber), u"1");
  ze::ui::FocusEdit(d, kText);
  ze::ui::LeaveEdit(d, kText);
  EXPECT_EQ(TextOf(d, kText), u"dflt");
  // A text longer than the saved buffers never runs past them.
  for (WCHAR& w : g_saved.guard1) w = 0x5A5A;
  for (WCHAR& w : g_saved.guard2) w = 0x5A5A;
  // Range, length and kind are opened wide here, so that the size of the saved buffers is the
  // limit under test for the text field.
  g_min = 0;
  g_max = 0x7FFFFFFF;
  g_maxLength = 500;
  g_kind = 0;
  // The cut is put to the test only while kSavedEditChars is 100 or less.
  const std::u16string longText(100, u'7');
  SetDlgItemTextW(d, kNumber, longText.c_str());
  // The change notice is sent by hand, so the handler runs with the long text whether or not
  // setting the text has already announced it.
  SendMessageW(d, WM_COMMAND, MAKEWPARAM(kNumber, EN_CHANGE), 0);
  SetDlgItemTextW(d, kText, longText.c_str());
  SendMessageW(d, WM_COMMAND, MAKEWPARAM(kText, EN_CHANGE), 0);
  // The string is built up to the first zero, so this size also proves that the terminator sits in
  // the buffer's last element and not somewhere in the guard.
  EXPECT_EQ(std::u16string(g_saved.number).size(), static_cast<size_t>(kSavedEditChars - 1));
  EXPECT_EQ(std::u16string(g_saved.text).size(), static_cast<size_t>(kSavedEditChars - 1));
  for (WCHAR w : g_saved.guard1) EXPECT_EQ(w, 0x5A5A);
  for (WCHAR w : g_saved.guard2) EXPECT_EQ(w, 0x5A5A);
  // The case loop above sets range and length but not the kind, so 8 has to be put back for a
  // repeated run in the same process.
  g_kind = 8;
  DestroyWindow(d);
}

TEST(DialogControls, TheIconCacheEmptiesOnce) {
  // Counts are compared with this starting value, since icons of other tests may still be alive.
  const size_t before = ze::ui::LiveIcons();
  for (int slot = 0; slot < kIconCacheSlots; ++slot) EXPECT_NE(CachedIcon(slot, nullptr, 100), nullptr);
  EXPECT_EQ(CachedIcon(3, nullptr, 100), CachedIcon(3, nullptr, 100));  // loaded once
  // Valid slots run from 0 to kIconCacheSlots - 1; the first one past them gives null and, as the
  // next count shows, loads nothing.
  EXPECT_EQ(CachedIcon(kIconCacheSlots, nullptr, 100), nullptr);
  EXPECT_EQ(ze::ui::LiveIcons(), before + kIconCacheSlots);
  DestroyCachedIcons();
  EXPECT_EQ(ze::ui::LiveIcons(), before);
  // A second call must find the slots already emptied; destroying the same icons again would upset
  // the count.
  DestroyCachedIcons();
  EXPECT_EQ(ze::ui::LiveIcons(), before);
}

// Adds the string and dialog libraries and the edit dialog's template to the shared state, so that
// the routines can look up real resources through state_.
class RoutinesTest : public ze::testing::UiStateTest {
 protected:
  void SetUp() override {
    UiStateTest::SetUp();
    state_.strings = LoadResourceLibrary(u"ZEBJSENU.DLL");
    state_.dialogs = LoadResourceLibrary(u"ZEBJRENU.DLL");
    // A failed assertion here makes gtest skip the test body, but TearDown still runs.
    ASSERT_NE(state_.strings, nullptr);
    ASSERT_NE(state_.dialogs, nullptr);
    tmpl_ = EditDialog();
  }
  void TearDown() override {
    FreeResourceLibrary(state_.strings);
    FreeResourceLibrary(state_.dialogs);
    UiStateTest::TearDown();
  }
  // The caller owns the window and destroys it at the end of its test.
  HWND Dialog() { return CreateDialogIndirectParamW(nullptr, tmpl_.data(), nullptr, EditProc, 0); }
  std::vector<BYTE> tmpl_;
};

TEST_F(RoutinesTest, CombosFromStringRanges) {
  HWND d = Dialog();
  const LONG values[] = {40, 50, 60};
  // Strings 200 to 202 make three items. Key 60 stands at index 2 of the values, so item 2 is
  // selected; key 1 matches no value and is taken as the index itself; without a value table the
  // key is an index from the start.
  struct Case {
    const LONG* values;
    LONG key;
    LRESULT selected;
  } cases[] = {{values, 60, 2}, {values, 1, 1}, {nullptr, 0, 0}};  // no match: the index key itself
  for (const Case& c : cases) {
    // The same combo is filled three times and must still count 3, so the filler has to empty it
    // before adding.
    FillComboWithStringIds(d, kCombo, 200, 202, c.values, c.key, state_.strings);
    EXPECT_EQ(ze::ui::ComboCount(d, kCombo), 3);
    EXPECT_EQ(ze::ui::ComboText(d, kCombo, 1), u"Tray 2");
    EXPECT_EQ(SendDlgItemMessageW(d, kCombo, CB_GETCURSEL, 0, 0), c.selected) << c.key;
  }
  // The wanted item 2 is found and returned, and its item data equals its index; 7 is beyond the
  // three items and falls back to 0.
  EXPECT_EQ(FillComboFromStringRange(d, &state_, kCombo, 3, 300, 2), 2);
  EXPECT_EQ(SendDlgItemMessageW(d, kCombo, CB_GETITEMDATA, 2, 0), 2);
  EXPECT_EQ(FillComboFromStringRange(d, &state_, kCombo, 3, 300, 7), 0);
  // Item 99 does not exist in this dialog and must not disturb the others. The row with id
  // 0xFFFFFFFF ends the table.
  const ItemText table[] = {{kText, 211}, {99, 200}, {0xFFFFFFFFu, 0}};
  SetDlgItemTextsFromTable(d, table, state_.strings);
  EXPECT_EQ(TextOf(d, kText), u"Auto Select");
  DestroyWindow(d);
}

TEST_F(RoutinesTest, NoticesToggleTheirBits) {
  struct Case {
    WORD templ;
    DLGPROC proc;
    int box;
    DWORD bit;
  } cases[] = {{2400, NoticeDlgProc, 2410, 0x2}, {2430, NoticeDlgProcAlt, 2434, 0x1}};
  for (const Case& c : cases) {
    // The bits mean "do not show again": with all of them clear the box starts ticked, and
    // unticking it sets the bit of this notice.
    dm_->noticeBits.set(0);
    const void* t = FindResDialogResource(state_.dialogs, c.templ, FindResourceSlot(state_.dialogs));
    ASSERT_NE(t, nullptr);
    std::vector<UINT> shown;
    std::u16string title;
    // The answer is queued first because DialogBoxIndirectParamW returns only after the dialog has
    // ended. The lambda runs while it is open and writes to the locals above by reference.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      WCHAR text[64];
      GetWindowTextW(d.window, text, 64);
      title = text;
      shown.push_back(IsDlgButtonChecked(d.window, c.box));  // ticked while the notice is on
      ze::ui::PressButton(d.window, c.box);
      shown.push_back(IsDlgButtonChecked(d.window, c.box));
      ze::ui::PressButton(d.window, IDOK);
    });
    // The dialog procedures get the state through the initialisation parameter, so it must be the
    // UiState and not the DEVMODE.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t, nullptr, c.proc, reinterpret_cast<LPARAM>(&state_)), IDOK);
    EXPECT_EQ(shown, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED}));
    EXPECT_EQ(dm_->noticeBits.get(), c.bit);
    EXPECT_EQ(title, c.templ == 2400 ? u"Stapling" : u"Saddle Stitching");
  }
}

// The preview's messages as it received them.
std::vector<std::tuple<UINT, WPARAM, LPARAM>> g_preview;

// Records the preview's own message range and leaves the rest to DefWindowProcW, which window
// creation relies on. The answer to 0x111C has different high and low words, 7 and 9, so a test
// can tell which half a caller kept or replaced.
LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= 0x1117 && m <= 0x1130) {
    g_preview.emplace_back(m, wp, lp);
    return m == 0x111C ? 0x00070009 : 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

TEST_F(RoutinesTest, ThePreviewGetsEverySettingInOrder) {
  WNDCLASSW c{};
  c.lpfnWndProc = Recorder;
  c.lpszClassName = u"ZeTestPreview";
  // The class has to exist before Dialog() creates the item that names it.
  RegisterClassW(&c);
  HWND d = Dialog();
  DriverDevmode& dm = *dm_;
  // A4 landscape, 2 x 3 N-up in order 2, duplex long edge, stapling with
  // punching, a 4-sheet poster, colour.
  dm.pub.dmPaperSize.set(9);
  // The expected width is 2099, not this 2100: 2480 * 254 / 300 is 629920 / 300 = 2099.7, cut to a
  // whole number. The difference shows that the size comes from the paper table and not from these
  // fields.
  dm.pub.dmPaperWidth.set(2100);
  dm.pub.dmPaperLength.set(2970);
  dm.pub.dmOrientation.set(2);
  dm.layoutMode.set(0);
  dm.pagesPerSheet.set(6);
  dm.nupColumns.set(3);
  dm.nupRows.set(2);
  // The order is already in place in the high word; with 3 columns shifted by 8 and 2 rows,
  // message 0x111B carries 0x20302.
  dm.nupOrder.set(0x20000);
  dm.fitFlags.set(0);
  dm.pub.dmDuplex.set(2);
  dm.bandAreaNup.set(18);
  dm.portraitDirection.set(1);
  dm.landscapeDirection.set(1);
  // The two widths differ so that the 50 in message 0x111F shows which of them was read in layout
  // mode 0.
  dm.bandWidthNup.set(50);
  dm.bandWidthBooklet.set(70);
  dm.finishPosition = 0;
  dm.finishing.set(0x120011);
  dm.bookletFlags.set(0x22);
  dm.posterSheets.set(4);
  dm.posterFlags.set(0x4);
  dm.overlapWidth.set(12);
  dm.colorOutput.set(1);
  // Must arrive sign-extended, as -1 and not 0xFFFFFFFF, in message 0x1130.
  dm.bookletSignature.set(-1);
  // Drops whatever was recorded up to now, as the checks below go by position.
  g_preview.clear();
  const LRESULT answer = UpdateLayoutPreview(d, &state_);
  EXPECT_EQ(answer, 0x00070009);
  // An assertion rather than an expectation: the code below indexes the record up to its 22nd
  // entry.
  ASSERT_EQ(g_preview.size(), 22u);
  const SizeLimits* limits = GetCustomSizeLimits(&state_.caps);
  ASSERT_NE(limits, nullptr);
  // Width in the high word, height in the low word. Going through DWORD keeps the result from
  // being sign-extended.
  auto size = [](LONG w, LONG h) { return static_cast<LPARAM>(static_cast<DWORD>(w) << 16 | static_cast<DWORD>(h)); };
  // The poster value is taken from the record itself, entry 17 being message 0x112B, so the table
  // accepts 1 or 2 there. The check after the loop ties it to bit 0x2 of posterFlags.
  const int poster = std::get<1>(g_preview[17]) == 1 ? 1 : 2;
  // The order matters as much as the values: 0x1121 opens the sequence, and 0x111C closes it,
  // whose answer is what UpdateLayoutPreview returned.
  const std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected = {
      {0x1121, 0, 0},
      {0x111A, 0, size(limits->maxWidthMm.get(), limits->maxHeightMm.get())},  // landscape: swapped
      {0x1118, 0, 2},
      // The table's 2480 x 3508 (1/300 inch) times 254 / 300, cut.
      {0x1117, 0, size(2099, 2970)},
      {0x1119, 0, 1},
      {0x111B, 0, 2 << 16 | 3 << 8 | 2},  // landscape: order, columns, rows
      {0x1120, 0, size(2099, 2970)},
      {0x111D, 0, 0},
      {0x111E, 1, 0},
      // b = 18; a 3 x 2 grid on a landscape sheet is unrotated; 1058 set.
      {0x111F, 4, 50},
      {0x1122, 0x12, 0x10},
      {0x112C, 1, 0},
      {0x112D, 1, 0},
      {0x1126, 4, 2 << 16 | 2},
      {0x1128, 4, 0},
      {0x1129, 0, 0},
      {0x112A, 12, 0},
      {0x112B, static_cast<WPARAM>(poster), 0},
      {0x112E, reinterpret_cast<WPARAM>(state_.dialogs), 0},
      {0x112F, 1, 0},
      {0x1130, 0, -1},
      {0x111C, 1, 0},
  };
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(g_preview[i], expected[i]) << "message " << i + 1 << " 0x" << std::hex << std::get<0>(expected[i]);
  // The poster radio buttons and flag follow the orientation chosen.
  EXPECT_EQ((dm.posterFlags.get() & 0x2) != 0, poster == 1);

  // Paper 82: the orientation swapped during the call, the answer's low
  // word the one it had.
  dm.pub.dmPaperSize.set(82);
  g_preview.clear();
  // The recorder again answers 0x00070009; the high word 7 is kept and the low word becomes the
  // stored orientation, 2.
  EXPECT_EQ(UpdateLayoutPreview(d, &state_), 0x00070002);
  // Entry 2 is message 0x1118, which carried 2 in the first run and carries the swapped
  // orientation 1 here. The next line checks that the DEVMODE has its 2 back.
  EXPECT_EQ(std::get<2>(g_preview[2]), 1);
  EXPECT_EQ(dm.pub.dmOrientation.get(), 2);
  DestroyWindow(d);
  // Comes after DestroyWindow, since a class cannot be unregistered while a window of it exists.
  UnregisterClassW(u"ZeTestPreview", nullptr);
}

TEST_F(RoutinesTest, SummariesOfPaperCoverAndSettings) {
  // The template bytes are a temporary that lives to the end of this full expression, long enough
  // for the creating call.
  HWND d = CreateDialogIndirectParamW(nullptr, ze::ui::BuildDialogTemplate([] {
    ze::ui::DialogTemplate t;
    for (DWORD id : {31u, 32u, 33u}) {
      ze::ui::DialogItem i;
      i.id = id;
      i.window_class.ordinal = ZE_CLASS_STATIC;
      t.items.push_back(i);
    }
    return t;
  }()).data(), nullptr, EditProc, 0);
  DriverDevmode& dm = *dm_;
  // A4 fitted to A5: the smaller of 2100 / 2970 and 1480 / 2100 is 70 %.
  dm.pub.dmPaperSize.set(9);
  dm.pub.dmPaperWidth.set(2100);
  dm.pub.dmPaperLength.set(2970);
  dm.fitFlags.set(1);
  dm.fitPaperId.set(11);
  dm.fitPaperWidth.set(1480);
  dm.fitPaperLength.set(2100);
  ShowPaperSizeSummary(d, &state_);
  std::u16string line = TextOf(d, 31);
  EXPECT_NE(line.find(u" -> "), std::u16string::npos) << std::string(line.begin(), line.end());
  EXPECT_NE(line.find(u" ( 70% ) "), std::u16string::npos) << std::string(line.begin(), line.end());
  // An incoming DEVMODE without a paper size: no ratio from a zero.
  for (auto [w, l] : {std::pair<SHORT, SHORT>{0, 0}, {0, 2970}, {2100, 0}}) {
    dm.pub.dmPaperWidth.set(w);
    dm.pub.dmPaperLength.set(l);
    ShowPaperSizeSummary(d, &state_);
    // Any percentage will do; what matters is that a zero width, a zero length or both still give
    // a complete line.
    EXPECT_NE(TextOf(d, 31).find(u"%"), std::u16string::npos);
  }
  // Cover print off empties its line; on, the tray's name.
  SetDlgItemTextW(d, 33, u"old");
  dm.coverPrint.set(0);
  ShowCoverPrintSummary(d, &state_);
  EXPECT_EQ(TextOf(d, 33), u"");
  dm.coverPrint.set(1);
  dm.coverSource.set(259);
  ShowCoverPrintSummary(d, &state_);
  EXPECT_EQ(TextOf(d, 33), u"Cover Sheet : Tray 2");
  // The summary: nothing for no section; the sections' headings in order.
  SetDlgItemTextW(d, 32, u"old");
  ShowSettingsSummary(d, &state_, 0);
  EXPECT_EQ(TextOf(d, 32), u"");
  dm.colorOutput.set(0);
  // Three section bits are set, and the text must hold the paper lines, then colour, then quality.
  ShowSettingsSummary(d, &state_, 0x7);
  WCHAR all[1024];
  GetDlgItemTextW(d, 32, all, 1024);
  const std::u16string summary = all;
  const size_t paper = summary.find(u"Paper Size: "), colour = summary.find(u"Color: Black and White\r\n"),
               quality = summary.find(u"Print Quality: ");
  EXPECT_NE(paper, std::u16string::npos);
  EXPECT_NE(summary.find(u"Paper Source: "), std::u16string::npos);
  EXPECT_LT(paper, colour);
  EXPECT_LT(colour, quality);
  EXPECT_LE(summary.size(), kSummaryChars);
  DestroyWindow(d);
}

}  // namespace

namespace {

TEST_F(RoutinesTest, TheLongEdgeBoxFollowsModelSourceAndPaper) {
  ze::ui::DialogTemplate t;
  ze::ui::DialogItem box;
  box.id = 642;
  box.window_class.ordinal = ZE_CLASS_BUTTON;
  box.style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;
  t.items = {box};
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  HWND d = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, EditProc, 0);
  // The box shows on an A3 printer with source 4 or 257, unless the paper in effect is 8. That
  // paper is fitPaper when fit-to-page is on: paper 8 fitted to 13 shows the box, paper 9 fitted
  // to 8 hides it. The tick follows feed bit 0x2 even while the box is hidden.
  struct Case {
    bool a3;
    SHORT source, paper;
    bool fit;
    LONG fitPaper;
    WORD feed;
    bool shown;
    UINT checked;
  } cases[] = {
      {true, 4, 9, false, 0, 0x2, true, BST_CHECKED},   {true, 257, 1, false, 0, 0, true, BST_UNCHECKED},
      {true, 1, 9, false, 0, 0x2, false, BST_CHECKED},  {true, 4, 8, false, 0, 0, false, BST_UNCHECKED},
      {true, 4, 8, true, 13, 0, true, BST_UNCHECKED},   // the fit-to-page paper counts
      {true, 4, 9, true, 8, 0, false, BST_UNCHECKED},   {false, 4, 9, false, 0, 0x2, false, BST_CHECKED},
  };
  // Kept so that each case changes the A3 bit alone and leaves the model's other flags as they
  // are.
  const DWORD flags = state_.caps.flags.get();
  // One dialog serves all the cases, so the routine has to show the box again after hiding it, as
  // the fifth case does.
  for (const Case& c : cases) {
    state_.caps.flags.set(c.a3 ? flags | kCapA3Printer : flags & ~kCapA3Printer);
    dm_->pub.dmDefaultSource.set(c.source);
    dm_->pub.dmPaperSize.set(c.paper);
    dm_->fitFlags.set(c.fit ? 1 : 0);
    dm_->fitPaperId.set(c.fitPaper);
    dm_->paperFeed.set(c.feed);
    UpdateLongEdgeFeedCheckbox(d, &state_);
    HWND b = GetDlgItem(d, 642);
    EXPECT_EQ(IsWindowVisible(b) != FALSE, c.shown) << c.source << " " << c.paper;
    EXPECT_EQ(IsWindowEnabled(b) != FALSE, c.shown) << c.source << " " << c.paper;
    EXPECT_EQ(IsDlgButtonChecked(d, 642), c.checked) << c.source << " " << c.paper;
  }
  DestroyWindow(d);
}

TEST(SheetText, CopyWideStringNCutsAndTerminates) {
  WCHAR out[8];
  // The filler makes visible which elements the copy wrote.
  for (WCHAR& w : out) w = u'#';
  // The count includes the terminator: 5 gives four characters and a zero, "prin".
  EXPECT_EQ(CopyWideStringN(out, u"printer-name", 5), out);
  EXPECT_EQ(std::u16string(out), u"prin");
  EXPECT_EQ(out[5], u'#');  // nothing past n
  EXPECT_EQ(CopyWideStringN(out, nullptr, 5), nullptr);
  EXPECT_EQ(std::u16string(out), u"prin");  // untouched
  // With a source shorter than the count, the text ends at its own length.
  EXPECT_EQ(CopyWideStringN(out, u"ab", 8), out);
  EXPECT_EQ(std::u16string(out), u"ab");
}

}  // namespace
