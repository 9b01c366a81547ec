// The conflict dialogs: the actions a mask and a change give (never the
// setting just changed), their rows, what OK applies and in which order,
// and Cancel leaving everything as it was.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/change_list.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/conflict_dialogs.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_view.h"

namespace {

// Lays out in memory the small dialog that the procedures run on here: a static with id 2211, the
// change list, OK and Cancel. The bytes go straight to the Indirect dialog calls, so no dialog
// resource is needed.
std::vector<BYTE> ConflictTemplate() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE;
    i.cx = 200;
    i.cy = 60;
    return i;
  };
  // A list view has no predefined class ordinal, so the 0 passed here is replaced on the next line
  // by the class name.
  ze::ui::DialogItem list = item(kChangeList, 0);
  list.window_class = {WC_LISTVIEWW, 0};
  t.items = {item(2211, ZE_CLASS_STATIC), list, item(IDOK, ZE_CLASS_BUTTON), item(IDCANCEL, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

struct Row {
  std::u16string setting, current, proposed;
};

// Reads the list back through window messages, so a test compares the text the control really
// holds. An empty list gives an empty vector, and a cell is cut at 255 characters.
std::vector<Row> Rows(HWND d) {
  std::vector<Row> out;
  const int n = static_cast<int>(SendDlgItemMessageW(d, kChangeList, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < n; ++r) {
    Row row;
    // Ties the column order to the members: column 0 is the setting, 1 the current value, 2 the
    // proposed one.
    std::u16string* cells[3] = {&row.setting, &row.current, &row.proposed};
    for (int c = 0; c < 3; ++c) {
      WCHAR text[256] = {};
      LVITEMW item{LVIF_TEXT, r, c, 0, 0, text, 256, 0, 0};
      SendDlgItemMessageW(d, kChangeList, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
      *cells[c] = text;
    }
    out.push_back(row);
  }
  return out;
}

// Tests use this in three steps: Conflict writes the masks and the change into state_, Run opens
// the dialog on that state and answers it, and S fetches the string the rows are compared with. OK
// writes to the DEVMODE behind state_.working.
class ConflictDialogTest : public ze::testing::UiStateTest {
 protected:
  void SetUp() override {
    UiStateTest::SetUp();
    state_.strings = LoadResourceLibrary(u"ZEBJSENU.DLL");
    ASSERT_NE(state_.strings, nullptr);
    // An answer still queued from elsewhere would otherwise meet the first dialog opened by this
    // test.
    ze::ui::ClearDialogAnswers();
  }
  void TearDown() override {
    ze::locale::SetUserDefaultLocale(0);
    FreeResourceLibrary(state_.strings);
    UiStateTest::TearDown();
  }
  // Packs the change into one DWORD, kind in the low word and detail in the high word: kind 1 with
  // detail 9 gives 0x00090001.
  void Conflict(DWORD a, DWORD b, WORD kind, WORD detail = 0) {
    state_.conflictQ = a;
    state_.conflictB = b;
    state_.changedSetting = kind | (static_cast<DWORD>(detail) << 16);
  }
  INT_PTR Run(DLGPROC procedure, int button, std::vector<Row>* rows = nullptr) {
    static const std::vector<BYTE> t = ConflictTemplate();
    // The answer must be queued before the modal call, which does not return until a button ends
    // the dialog. The rows are read before the press because the window is gone afterwards.
    // Capturing by reference holds because the dialog ends before Run returns.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      if (rows) *rows = Rows(d.window);
      ze::ui::PressButton(d.window, button);
    });
    return DialogBoxIndirectParamW(nullptr, t.data(), nullptr, procedure, reinterpret_cast<LPARAM>(&state_));
  }
  std::u16string S(UINT id) {
    WCHAR text[512] = {};
    LoadResString(state_.strings, id, text, 512);
    return text;
  }
};

}  // namespace

TEST_F(ConflictDialogTest, MasksAndTheChangeGiveActionsThatNeverUndoTheChange) {
  // Here a is the mask for conflictQ and b the one for conflictB; actions is the exact mask
  // expected, so an extra proposal fails as well as a missing one.
  struct Case {
    const char* name;
    DWORD a, b;
    WORD kind, detail;
    DWORD actions;
  } cases[] = {
      {"paper refused by the source: a source, never a paper", 0x1, 0, 1, 9, 0x8},
      {"the same for a custom paper: source 4", 0x1, 0, 1, 256, 0x4},
      {"source refused by the paper: the paper only", 0x1, 0, 2, 9, 0x1},
      {"media against the paper", 0x2, 0, 3, 0, 0x1},
      {"duplex against the paper", 0x4, 0, 4, 0, 0x1},
      {"layout refused after a paper change", 0x10, 0, 1, 0, 0x80},
      {"layout refused after anything else", 0x10, 0, 4, 0, 0x1},
      {"source with output", 0x80, 0, 2, 0, 0x40},
      {"media and output", 0x400, 0, 5, 0, 0x10},
      {"density changed: super colour proposed", 0, 0x10, 15, 0, 0x400000},
      {"super colour changed: density proposed", 0, 0x10, 16, 0, 0x200000},
      {"finishing position after a punch change", 0x80000000, 0, 11, 0, 0x1000},
      {"finishing position after a duplex change", 0x80000000, 0, 4, 0, 0x2000},
      {"cover tray and media", 0, 0x400, 3, 0, 0x4000000 | 0x20000000},
      {"cover tray changed: only the cover media", 0, 0x400, 18, 0, 0x20000000},
  };
  // Pairs of rows share a mask and differ in the change. With b at 0x400, kind 3 expects
  // 0x24000000, both cover actions, while kind 18 expects 0x20000000, since the tray was what
  // changed.
  for (const Case& c : cases) {
    Conflict(c.a, c.b, c.kind, c.detail);
    EXPECT_EQ(ConflictActions(&state_), c.actions) << c.name;
  }
}

TEST_F(ConflictDialogTest, TheSourceProposedFollowsTheCountryAndCancelChangesNothing) {
  DriverDevmode& dm = *state_.working;
  dm.pub.dmDefaultSource.set(2);
  // A media type other than 0 makes the reset to 0 visible after OK below.
  dm.mediaType = 3;
  Conflict(0x1, 0, 1, 9);
  // A whole copy serves twice: the byte comparison after Cancel, and the starting point for each
  // locale.
  const DriverDevmode before = dm;
  std::vector<Row> rows;
  EXPECT_EQ(Run(SettingConflictDlgProc, IDCANCEL, &rows), IDCANCEL);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].setting, S(9205));
  EXPECT_EQ(std::memcmp(&dm, &before, sizeof dm), 0);

  for (LCID locale : {LCID(1031), LCID(1033)}) {
    // OK has written to the working DEVMODE in the previous round, so each locale starts again
    // from source 2 and media 3. German (1031) then ends with source 4 and US English (1033) with
    // source 7.
    dm = before;
    ASSERT_TRUE(ze::locale::SetUserDefaultLocale(locale));
    EXPECT_EQ(Run(SettingConflictDlgProc, IDOK), IDOK);
    EXPECT_EQ(dm.pub.dmDefaultSource.get(), locale == 1031 ? 4 : 7) << locale;
    EXPECT_EQ(dm.mediaType, 0) << locale;
    EXPECT_EQ(dm.pub.dmPaperSize.get(), before.pub.dmPaperSize.get()) << "the paper just chosen stays";
  }
}

TEST_F(ConflictDialogTest, AFinishingPositionAlreadyInForceGetsNoRowAndStays) {
  DriverDevmode& dm = *state_.working;
  dm.pub.dmPaperSize.set(9);
  dm.pub.dmOrientation.set(1);
  dm.pagesPerSheet.set(1);
  dm.finishing.set(0x20);  // stapled at the upper left
  dm.staplePosition = 1;
  dm.finishPosition = 1;   // the rule proposes 1 again
  // After kind 4 this mask gives action 0x2000 alone, the position. The staple action 0x1000 is
  // absent, which is why the staple bit 0x20 must survive OK.
  Conflict(0x80000000, 0, 4);
  ASSERT_EQ(ProposedFinishingPosition(&state_), 1);
  std::vector<Row> rows;
  EXPECT_EQ(Run(SettingConflictDlgProc, IDOK, &rows), IDOK);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(dm.finishing.get(), 0x20u);
  EXPECT_EQ(dm.finishPosition, 1);

  // A different position: its row, and OK moves it; the staple row of the
  // same mask then clears the staple bits after the move.
  dm.finishPosition = 3;
  Conflict(0x80000000, 0, 1);
  // A paper change gives both actions, 0x1000 for the staple and 0x2000 for the position.
  EXPECT_EQ(ConflictActions(&state_), 0x3000u);
  EXPECT_EQ(Run(SettingConflictDlgProc, IDOK, &rows), IDOK);
  ASSERT_EQ(rows.size(), 2u);
  // The list shows the staple row first although the position is applied first: row order and
  // order of application are separate.
  EXPECT_EQ(rows[0].setting, S(9213));
  EXPECT_EQ(rows[1].setting, S(9217));
  // The position strings follow the value: 5054 for the current 3, 5052 for the proposed 1.
  EXPECT_EQ(rows[1].current, S(5054));
  EXPECT_EQ(rows[1].proposed, S(5052));
  EXPECT_EQ(dm.finishPosition, 1);
  // The staple lives in the low word of finishing and in staplePosition, and both must be cleared
  // together.
  EXPECT_EQ(dm.finishing.get() & 0xFFFF, 0u);
  EXPECT_EQ(dm.staplePosition, 0);
}

TEST_F(ConflictDialogTest, TheResolutionConflictListsAndAppliesBothActions) {
  DriverDevmode& dm = *state_.working;
  dm.pub.dmPrintQuality.set(-3);
  dm.tonerSaveItem.set(2);
  Conflict(0, 0x800000, 1);
  std::vector<Row> rows;
  EXPECT_EQ(Run(ResolutionConflictDlgProc, IDOK, &rows), IDOK);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].setting, S(9282));
  EXPECT_EQ(rows[0].current, S(9096));
  EXPECT_EQ(rows[0].proposed, S(9097));
  EXPECT_EQ(rows[1].setting, S(9281));
  EXPECT_EQ(rows[1].current, S(9092));
  EXPECT_EQ(rows[1].proposed, S(9091));
  EXPECT_EQ(dm.pub.dmPrintQuality.get(), -2);
  // The quality is held twice, in dmPrintQuality and in uiQuality, and OK has to move both from -3
  // to -2.
  EXPECT_EQ(dm.uiQuality.get(), -2);
  EXPECT_EQ(dm.pub.dmBitsPerPel.get(), 1u);
  EXPECT_EQ(dm.tonerSaveItem.get(), 1);

  // The toner-save change itself (kind 20): only the quality is proposed.
  dm.pub.dmPrintQuality.set(-4);
  // Toner save 3 differs from the 1 that the first dialog applied, so an unwanted write would
  // show.
  dm.tonerSaveItem.set(3);
  Conflict(0, 0x800000, 20);
  EXPECT_EQ(Run(ResolutionConflictDlgProc, IDOK, &rows), IDOK);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].current, S(9095));
  EXPECT_EQ(dm.tonerSaveItem.get(), 3);
}

TEST_F(ConflictDialogTest, TheColumnsAreInsertedOnce) {
  static const std::vector<BYTE> t = ConflictTemplate();
  // The procedure handles nothing, so the columns found can come only from the two calls below.
  HWND d = CreateDialogIndirectParamW(nullptr, t.data(), nullptr,
                                      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  InitChangeListColumns(d, state_.strings);
  InitChangeListColumns(d, state_.strings);
  WCHAR heading[64] = {};
  LVCOLUMNW c{LVCF_TEXT | LVCF_WIDTH, 0, 0, heading, 64, 0};
  // Counts by asking for index 0, 1, 2 and so on until the control refuses; columns inserted twice
  // would give 6.
  int columns = 0;
  while (SendDlgItemMessageW(d, kChangeList, LVM_GETCOLUMNW, columns, reinterpret_cast<LPARAM>(&c))) ++columns;
  EXPECT_EQ(columns, 3);
  DestroyWindow(d);
}

TEST_F(ConflictDialogTest, ThePaperAlreadyInUseIsNotProposedAgain) {
  DriverDevmode& dm = *state_.working;
  const LONG standardRow = static_cast<LONG>(state_.caps.papers.defaultIndex.get());
  // The standard paper is taken from the loaded capabilities, and the other case picks row 1 or 0,
  // whichever is not the default, so no paper id is fixed here.
  const WORD standard = GetPaperSizeId(&state_.caps, standardRow);
  dm.fitFlags.set(0);
  dm.outputBin.set(0);
  struct Case {
    const char* name;
    WORD paper;
    size_t rows;
  } cases[] = {
      {"the standard paper: the output row alone", standard, 1},
      {"another paper: the paper row and the output row", GetPaperSizeId(&state_.caps, standardRow == 0 ? 1 : 0), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm.pub.dmPaperSize.set(static_cast<SHORT>(c.paper));
    Conflict(0x8, 0, 4);  // the output against the paper, after a duplex change
    std::vector<Row> rows;
    // Cancel keeps output bin 0 for the second case, so the paper alone differs between the two.
    EXPECT_EQ(Run(SettingConflictDlgProc, IDCANCEL, &rows), IDCANCEL);
    ASSERT_EQ(rows.size(), c.rows);
    // The output row comes last in both cases; the paper row, when there is one, goes before it.
    EXPECT_EQ(rows.back().setting, S(9208));
    if (c.rows == 2) { EXPECT_EQ(rows[0].setting, S(9204)); }
    for (const Row& r : rows) EXPECT_NE(r.current, r.proposed) << ze::Utf16ToUtf8(r.setting);
  }
}
