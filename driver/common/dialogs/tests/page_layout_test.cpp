// The page layout and custom poster dialogs over a PCL-shaped DEVMODE: the
// N-up grid and orders, the gutter edges offered and their labels, the
// measurement edits, the up-down wrap and Cancel.

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/nup_grid.h"
#include "driver/common/dialogs/page_layout.h"
#include "driver/common/dialogs/tests/dialog_fixture.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/spin.h"

namespace {

// The PCL family's places.
constexpr size_t kGutter = 886, kGutterNup = 888, kWidthInForce = 892, kWidthNup = 894, kWidthBooklet = 896;
// Offsets follow the PCL layout used below: the tests write the landscape turn at 804, the
// portrait turn at 1058 and the restriction bits at 1068. Of the two masks, 0x200000 leaves edge 1
// alone on offer and 0x100000 leaves edge 2.
const PageLayoutTable kTable = {kGutter, 804, 1058, 1068, 0x200000, 0x100000, 922, nullptr,
                                5660,    5680, 5690, 6240, nullptr,  nullptr,  true};

// A raw 4424-byte block read and written by byte offset, low byte first. Offsets are not checked,
// so a 32-bit field must start at 4420 or below. Copying a Devmode copies the bytes, which lets a
// test keep a "before" image.
struct Devmode {
  std::vector<BYTE> bytes = std::vector<BYTE>(4424, 0);
  // The top byte becomes a DWORD before the shift, because shifting a promoted int by 24 could run
  // into its sign bit. The last cast turns 0xFFFFFFFF back into -1.
  LONG Get32(size_t at) const {
    return static_cast<LONG>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (DWORD(bytes[at + 3]) << 24));
  }
  SHORT Get16(size_t at) const { return static_cast<SHORT>(bytes[at] | (bytes[at + 1] << 8)); }
  // The value goes through DWORD so that negative numbers shift as plain bits: 0x20001 is laid
  // down as 01 00 02 00.
  void Set32(size_t at, LONG v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(static_cast<DWORD>(v) >> (8 * i));
  }
  void Set16(size_t at, LONG v) {
    bytes[at] = static_cast<BYTE>(v);
    bytes[at + 1] = static_cast<BYTE>(v >> 8);
  }
  // Starts from one page per sheet: 224 holds the page count, 228 the columns and 232 the rows.
  // The order at 236 is two halves: 0x20001 has 1 in the low half, which combo 727 sets, and 2 in
  // the high half, which combo 728 sets.
  Devmode() {
    Set16(76, 1);  // portrait
    Set16(94, 1);  // simplex
    Set32(224, 1), Set32(228, 1), Set32(232, 1), Set32(236, 0x20001);
    Set16(888, 0x11);  // N-up gutter on edge 1
  }
};

// Builds a template holding just the control ids and classes the procedure is tested with. The two
// up-downs go in by class name, where the other controls use a predefined class atom.
std::vector<BYTE> LayoutTemplate() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom, DWORD style = 0) { return ze::testing::TestItem(id, atom, style); };
  for (DWORD id : {721u, 723u, 727u, 728u, 730u, 742u, 761u}) t.items.push_back(item(id, ZE_CLASS_COMBOBOX));
  for (DWORD id : {722u, 724u, 725u, 726u, 729u, 752u, 768u, 120u, 2742u}) t.items.push_back(item(id, ZE_CLASS_STATIC));
  for (DWORD id : {750u, 766u}) t.items.push_back(item(id, ZE_CLASS_EDIT));
  for (DWORD id : {744u, 745u, 746u, 2746u, 2747u, 763u, 765u, 2682u})
    t.items.push_back(item(id, ZE_CLASS_BUTTON, BS_CHECKBOX));
  for (DWORD id : {762u, 764u, 21u, 50u, DWORD(IDOK), DWORD(IDCANCEL)}) t.items.push_back(item(id, ZE_CLASS_BUTTON));
  for (DWORD id : {751u, 767u}) {
    t.items.push_back(ze::testing::TestItem(id, u"msctls_updown32"));
  }
  return ze::ui::BuildDialogTemplate(t);
}

std::vector<BYTE> PosterTemplate() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom, DWORD style = 0) { return ze::testing::TestItem(id, atom, style); };
  t.items = {item(811, ZE_CLASS_BUTTON, BS_CHECKBOX), item(812, ZE_CLASS_BUTTON, BS_RADIOBUTTON),
             item(813, ZE_CLASS_BUTTON, BS_RADIOBUTTON), item(822, ZE_CLASS_COMBOBOX), item(824, ZE_CLASS_COMBOBOX),
             item(IDOK, ZE_CLASS_BUTTON), item(IDCANCEL, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

// Ties one DEVMODE to one dialog request. The request points into this object (its bytes and its
// context), so a fixture must stay where it was built while a dialog runs. The marks count lets a
// test tell whether the dialog reported a change.
struct Fixture {
  Devmode dm;
  PageLayoutRequest r;
  int marks = 0;
  DWORD attributes = 0;
  Fixture() {
    r.table = &kTable;
    r.devmode = dm.bytes.data();
    r.context = this;
    // The callback captures nothing, so it reaches its own fixture's counter through the context
    // pointer.
    r.mark = [](HWND, void* c) { ++static_cast<Fixture*>(c)->marks; };
  }
  // Queues the user's actions first, because the modal call does not return until the dialog has
  // closed. The callback may capture locals by reference, as it runs inside this call. If it ends
  // with the dialog still open, the result is IDCANCEL, which the refused-measurement cases rely
  // on.
  INT_PTR Run(std::function<void(HWND)> user) {
    static const std::vector<BYTE> t = LayoutTemplate();
    r.devmode = dm.bytes.data();
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxIndirectParamW(nullptr, t.data(), nullptr, PageLayoutDlgProc, reinterpret_cast<LPARAM>(&r));
  }
};

// Collects the values stored behind the combo entries, in list order. A count of zero or an error
// code below zero gives an empty vector.
std::vector<LONG> ItemData(HWND d, int id) {
  std::vector<LONG> out;
  const LRESULT n = SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < n; ++k) out.push_back(static_cast<LONG>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, k, 0)));
  return out;
}

std::u16string Text(HWND d, int id) {
  WCHAR t[64] = {};
  GetDlgItemTextW(d, id, t, 64);
  return t;
}

// Selects the whole text so the typed characters replace it. Going through focus and typing,
// instead of setting the text, makes the dialog treat the change as the user's own.
void Retype(HWND d, int id, const std::u16string& text) {
  ze::ui::FocusEdit(d, id);
  SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
  ze::ui::TypeText(d, id, text);
}

}  // namespace

TEST(PageLayout, PagesPerSheetSetTheGridAndTheOrdersOnOffer) {
  Fixture f;
  f.Run([&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 1));  // two pages per sheet
    EXPECT_EQ(f.dm.Get32(224), 2);
    EXPECT_EQ(f.dm.Get32(228), 1);
    EXPECT_EQ(f.dm.Get32(232), 2);
    // Two pages in one column leave two orders in the first combo and a single one, 2, in the
    // second. With nothing to choose there, the second combo is greyed.
    EXPECT_EQ(ItemData(d, 727), (std::vector<LONG>{1, 4}));
    EXPECT_EQ(ItemData(d, 728), (std::vector<LONG>{2}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 728)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 726)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 723)));
    // Right to left keeps the landscape half.
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 727, 1));
    // The first combo's entry 1 carries the value 4, which replaces only the low half: 0x20001
    // becomes 0x20004.
    EXPECT_EQ(static_cast<DWORD>(f.dm.Get32(236)), 0x20004u);
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 2));  // four: four orders in both
    EXPECT_EQ(ItemData(d, 727), (std::vector<LONG>{1, 2, 4, 8}));
    EXPECT_EQ(ItemData(d, 728), (std::vector<LONG>{1, 2, 4, 8}));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 728)));
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 728, 3));
    // Entry 3 of {1, 2, 4, 8} is 8 and goes into the high half. The 4 chosen earlier stays in the
    // low half, so switching to four pages has not reset it.
    EXPECT_EQ(static_cast<DWORD>(f.dm.Get32(236)), 0x80004u);
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 0));  // one: no border, no orders
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 723)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 727)));
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(f.dm.Get32(224), 1);
  // How often the dialog marks a change is left open; the test asks only that it did so at least
  // once.
  EXPECT_GT(f.marks, 0);
}

TEST(PageLayout, CancelPutsBackTheLayoutBlockAndTheGutterWords) {
  Fixture f;
  f.dm.Set16(kGutterNup, 0x11);
  f.dm.Set16(kWidthNup, 120);
  // Taken before the dialog opens, so it also lacks the two words the dialog fills in while
  // opening.
  const std::vector<BYTE> before = f.dm.bytes;
  EXPECT_EQ(f.Run([&](HWND d) {
              ze::ui::ChooseComboItem(d, 721, 4);
              ze::ui::ChooseComboItem(d, 727, 2);
              Retype(d, 750, u"25.0");
              ze::ui::ChooseComboItem(d, 730, 0);  // no gutter
              ze::ui::ChooseComboItem(d, 761, 2);
              ze::ui::PressButton(d, 763);
              // Proves that the edits reached the DEVMODE. Without this check, a dialog that
              // stored nothing would pass the Cancel comparison too.
              EXPECT_NE(f.dm.bytes, before);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  // The snapshot is taken after the dialog set the words in force from the
  // N-up ones.
  std::vector<BYTE> expected = before;
  // The layout is not a booklet, so opening copies 888 to 886 and 894 to 892, and Cancel leaves
  // those copies in place. Both values fit in one byte and the high bytes are already zero, so
  // setting the low byte is enough.
  expected[kGutter] = 0x11, expected[kWidthInForce] = 120;
  EXPECT_EQ(f.dm.bytes, expected);
}

// The cases pin down two steps. A sheet counts as turned when exactly one of these holds:
// landscape orientation, or a grid that is not square. A turned sheet takes its label from the
// landscape direction (5102 or 5104), an upright one from the portrait direction (5101 or 5103).
// Two-up landscape is turned twice, hence upright again.
TEST(PageLayout, GutterLabelsFollowHowTheSheetIsTurned) {
  struct Case {
    const char* name;
    LONG columns, rows;
    SHORT orientation, landscapeDirection, portraitDirection;
    UINT edge1;  // label of edge 1: the table's second entry
  } cases[] = {
      {"square portrait: A", 2, 2, 1, 0, 0, 5101},
      {"square portrait, turned portraits: D", 2, 2, 1, 0, 1, 5103},
      {"two-up portrait, direction 1: B", 1, 2, 1, 1, 0, 5102},
      {"two-up portrait, direction 0: C", 1, 2, 1, 0, 0, 5104},
      {"two-up landscape is upright again: A", 1, 2, 2, 1, 0, 5101},
      {"square landscape: B", 3, 3, 2, 1, 0, 5102},
  };
  for (const Case& c : cases) {
    Devmode dm;
    dm.Set32(228, c.columns), dm.Set32(232, c.rows);
    dm.Set16(76, c.orientation), dm.Set16(804, c.landscapeDirection), dm.Set16(1058, c.portraitDirection);
    EXPECT_EQ(GutterEdgeLabel(kTable, dm.bytes.data(), 1), c.edge1) << c.name;
    // Edge 5, the booklet one, keeps the same label in every case, however the sheet is turned.
    EXPECT_EQ(GutterEdgeLabel(kTable, dm.bytes.data(), 5), 5105u) << c.name;
  }
}

TEST(PageLayout, TheGutterEdgesOnOfferByDuplexLayoutAndRestrictions) {
  struct Case {
    const char* name;
    SHORT duplex;
    LONG layout;
    DWORD restrictions;
    // The low digit names the edge and 0x10 says the gutter is on: 0x13 is edge 3. A booklet has
    // 0x10 without an edge digit and still selects edge 5; 0x00 selects "none".
    WORD inForce;
    std::vector<LONG> edges;
    // An index into the combo, not an edge number. With {0, 2, 4} on offer, edge 2 sits at index
    // 1.
    int chosen;
  } cases[] = {
      {"simplex N-up", 1, 0, 0, 0x13, {0, 1, 2, 3, 4}, 3},
      {"short-edge duplex", 3, 0, 0, 0x12, {0, 2, 4}, 1},
      {"long-edge duplex", 2, 0, 0, 0x12, {0, 1, 3}, 0},  // edge 2 gone: none chosen
      {"booklet", 2, 1, 0, 0x10, {0, 5}, 1},
      {"booklet, gutter off", 1, 1, 0, 0x00, {0, 5}, 0},
      {"bit 21", 1, 0, 0x200000, 0x11, {0, 1}, 1},
      {"bit 20", 1, 0, 0x100000, 0x12, {0, 2}, 1},
  };
  static const std::vector<BYTE> t = [] {
    ze::ui::DialogTemplate dt;
    dt.items = {ze::testing::TestItem(730, ZE_CLASS_COMBOBOX)};
    return ze::ui::BuildDialogTemplate(dt);
  }();
  // An inert procedure keeps the layout dialog's own logic out of the way. The one window serves
  // all the cases, so the fill must clear the previous entries or the lists would grow from case
  // to case.
  HWND d = CreateDialogIndirectParamW(nullptr, t.data(), nullptr,
                                      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  for (const Case& c : cases) {
    Devmode dm;
    dm.Set16(94, c.duplex), dm.Set32(220, c.layout), dm.Set32(1068, static_cast<LONG>(c.restrictions));
    dm.Set16(kGutter, c.inForce);
    EXPECT_EQ(FillGutterPositionCombo(d, kTable, dm.bytes.data(), nullptr), c.chosen) << c.name;
    EXPECT_EQ(ItemData(d, 730), c.edges) << c.name;
  }
  // The dialog is modeless, so no IDOK or IDCANCEL closes it; the test has to destroy it.
  DestroyWindow(d);
}

TEST(PageLayout, MeasurementsStoreClampedWhileTypingAndAreCheckedAtOk) {
  // Drops boxes recorded by earlier tests, so that the count below covers this dialog alone.
  ze::ui::TakeMessageBoxes();
  Fixture f;
  // Millimetres: 30.1 stores 300 while typing and is refused by OK.
  EXPECT_EQ(f.Run([&](HWND d) {
              Retype(d, 750, u"30.1");
              // 30.1 mm is 301 tenths, one above the limit, so 300 is stored. Both the word in
              // force and the N-up word follow the typing.
              EXPECT_EQ(f.dm.Get16(kWidthInForce), 300);
              EXPECT_EQ(f.dm.Get16(kWidthNup), 300);
              ze::ui::PressButton(d, IDOK);  // stays open
            }),
            IDCANCEL);
  auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Number Error\n 0.0 -- 30.0");
  EXPECT_TRUE(boxes[0].type & MB_ICONWARNING);

  // Inches: one rounded conversion while typing and at OK.
  struct Case {
    const char* text;
    bool accepted;
    SHORT stored;
  } inches[] = {{"1.18", true, 300}, {"1.19", false, 0}, {"0.79", true, 201}, {"1.1a", false, 0}};
  for (const Case& c : inches) {
    Fixture g;
    g.r.unit = 1;
    g.dm.Set16(kWidthNup, 100);
    const std::u16string text(c.text, c.text + std::strlen(c.text));
    const INT_PTR answer = g.Run([&](HWND d) {
      // 100 / 254 is 0.3937, shown with two decimals.
      EXPECT_EQ(Text(d, 750), u"0.39") << c.text;  // 100 shown rounded
      Retype(d, 750, text);
      ze::ui::PressButton(d, IDOK);
    });
    EXPECT_EQ(answer, c.accepted ? IDOK : IDCANCEL) << c.text;
    if (c.accepted) {
      EXPECT_EQ(g.dm.Get16(kWidthNup), c.stored) << c.text;
    }
    boxes = ze::ui::TakeMessageBoxes();
    EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u) << c.text;
    if (!c.accepted && !boxes.empty()) {
      EXPECT_EQ(boxes[0].text, u"Number Error\n 0.00 -- 1.18") << c.text;
    }
  }
}

// Guards against writing the rounded display back. 0.06 in times 254 is 15.24, so a dialog that
// re-read its edit at OK would turn 16 into 15 without the user touching it.
TEST(PageLayout, AWidthShownInInchesIsKeptWhenNotTypedInto) {
  // 16 shows as 0.06 in, which would read back as 15.
  for (int button : {IDOK, IDCANCEL}) {
    Fixture f;
    f.r.unit = 1;
    f.dm.Set16(kWidthNup, 16);
    // 199 would not survive two decimals either: it rounds to 0.78 in, and 0.78 times 254 comes
    // back as 198.
    f.dm.Set32(308, 199);
    f.Run([&](HWND d) {
      EXPECT_EQ(Text(d, 750), u"0.06");
      EXPECT_EQ(f.dm.Get16(kWidthNup), 16);
      ze::ui::PressButton(d, button);
    });
    EXPECT_EQ(f.dm.Get16(kWidthNup), 16) << button;
    EXPECT_EQ(f.dm.Get32(308), 199) << button;
    // With nothing typed, even OK must not report a change.
    EXPECT_EQ(f.marks, 0) << button;
  }
}

TEST(PageLayout, TwoRunsAtOnceKeepTheirOwnTextsAndSnapshots) {
  // A second sheet's dialog opens while the first is still open (both in
  // one process): neither the text it remembers nor its Cancel snapshot
  // reaches the other.
  Fixture a, b;
  a.dm.Set32(224, 4), a.dm.Set32(228, 2), a.dm.Set32(232, 2), a.dm.Set32(244, 2);
  a.dm.Set16(kWidthNup, 20);
  b.dm.Set16(kWidthNup, 25);
  const Devmode before = a.dm;
  SHORT typed = 0;
  EXPECT_EQ(a.Run([&](HWND d) {
              ze::ui::FocusEdit(d, 750);
              EXPECT_EQ(Text(d, 750), u"2.0");
              // The second modal dialog runs from start to end inside the first one's callback, so
              // anything the two share would be overwritten before the first goes on.
              EXPECT_EQ(b.Run([&](HWND e) {
                          EXPECT_EQ(Text(e, 750), u"2.5");
                          ze::ui::ChooseComboItem(e, 721, 6);
                          ze::ui::PressButton(e, IDOK);
                        }),
                        IDOK);
              // 2.0 becomes 2.5, the text the other run showed.
              SendDlgItemMessageW(d, 750, EM_SETSEL, 2, 3);
              ze::ui::TypeText(d, 750, u"5");
              typed = a.dm.Get16(kWidthNup);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(typed, 25);
  // Its own layout block and widths back (the words in force follow the
  // layout from the opening on).
  EXPECT_TRUE(std::equal(a.dm.bytes.begin() + 220, a.dm.bytes.begin() + 420, before.bytes.begin() + 220));
  EXPECT_EQ(a.dm.Get16(kWidthNup), 20);
  EXPECT_EQ(a.dm.Get16(kGutterNup), 0x11);
  EXPECT_EQ(b.dm.Get32(224), 16);
}

// The spin steps by 0.1 mm over 0 to 300 and joins the two ends: up from 300 gives 0, down from 0
// gives 300, and the next step down gives 299. Each step is stored at once, not at OK.
TEST(PageLayout, TheUpDownWrapsAtBothEnds) {
  Fixture f;
  f.dm.Set16(kWidthNup, 300);
  f.dm.Set16(kGutterNup, 0x11);
  f.Run([&](HWND d) {
    EXPECT_EQ(Text(d, 750), u"30.0");
    ASSERT_TRUE(ze::ui::Scroll(d, 751, SB_LINEUP));
    EXPECT_EQ(Text(d, 750), u"0.0");
    EXPECT_EQ(f.dm.Get16(kWidthNup), 0);
    ASSERT_TRUE(ze::ui::Scroll(d, 751, SB_LINEDOWN));
    EXPECT_EQ(Text(d, 750), u"30.0");
    ASSERT_TRUE(ze::ui::Scroll(d, 751, SB_LINEDOWN));
    EXPECT_EQ(Text(d, 750), u"29.9");
    EXPECT_EQ(f.dm.Get16(kWidthNup), 299);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(f.dm.Get16(kWidthNup), 299);
}

TEST(PageLayout, ADirectPrinterOpensABookletAsNup) {
  for (DWORD attributes : {DWORD(0), DWORD(PRINTER_ATTRIBUTE_DIRECT), DWORD(PRINTER_ATTRIBUTE_RAW_ONLY)}) {
    Fixture f;
    f.dm.Set32(220, 1);
    f.attributes = attributes;
    static DWORD s_attributes;
    // Assigned on every pass, because the static outlives the loop and the callback below captures
    // nothing.
    s_attributes = attributes;
    f.r.printerAttributes = [](HANDLE, DWORD* a) {
      *a = s_attributes;
      return true;
    };
    // Different widths for booklet (896) and N-up (894) let the displayed text tell which layout
    // the dialog opened with: 15.0 or 4.0.
    f.dm.Set16(896, 150), f.dm.Set16(894, 40);
    std::u16string shown;
    f.Run([&](HWND d) {
      shown = Text(d, 750);
      ze::ui::PressButton(d, IDOK);
    });
    EXPECT_EQ(f.dm.Get32(220), attributes ? 0 : 1) << attributes;
    EXPECT_EQ(shown, attributes ? u"4.0" : u"15.0") << attributes;  // the width of the layout in force
  }
}

// Draws items into a memory bitmap and reads the pixels back, so the line styles are checked
// without a dialog.
TEST(PageLayout, BorderItemsDrawTheirLineStyles) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so pixel (x, y) is at y * 60 + x.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 60, -12, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
  auto draw = [&](ULONG_PTR style, UINT state) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = 723;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hDC = dc;
    item.rcItem = {0, 0, 60, 12};
    item.itemData = style;
    EXPECT_TRUE(DrawBorderStyleItem(&item));
    std::vector<DWORD> px;
    int w = 0, h = 0;
    ze::ui::BitmapPixels(bitmap, &w, &h, &px);
    return px;
  };
  // Solid: every pixel of the middle row from x 4 to 55 in the text colour.
  auto px = draw(1, 0);
  const DWORD text = GetSysColor(COLOR_WINDOWTEXT) , back = GetSysColor(COLOR_WINDOW);
  // A COLORREF keeps red in its low byte while a 32-bit bitmap pixel keeps blue there, so red and
  // blue swap places before comparing.
  auto rgb = [](COLORREF c) { return DWORD((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
  int inked = 0;
  for (int x = 4; x < 56; ++x) inked += px[6 * 60 + x] == rgb(text);
  // x from 4 to 55 is 52 pixels; the checks after it confirm that the margin and the rows away
  // from the line keep the background.
  EXPECT_EQ(inked, 52);
  EXPECT_EQ(px[2 * 60 + 10], rgb(back));
  EXPECT_EQ(px[6 * 60 + 2], rgb(back));
  // Dashed: gaps along the line.
  px = draw(2, 0);
  inked = 0;
  for (int x = 4; x < 56; ++x) inked += px[6 * 60 + x] == rgb(text);
  // The bounds only ask for a broken line, neither empty nor solid, and leave the exact dash
  // pattern free.
  EXPECT_GT(inked, 10);
  EXPECT_LT(inked, 52);
  // Selected: the highlight behind, the highlight text colour for the line.
  px = draw(1, ODS_SELECTED);
  EXPECT_EQ(px[2 * 60 + 10], rgb(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(px[6 * 60 + 10], rgb(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap that is
  // still selected.
  SelectObject(dc, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  DeleteDC(dc);
}

// Both runs share one DEVMODE, so the second also depends on the first one's Cancel having
// restored it.
TEST(CustomPoster, ColumnsRowsAndDirectionWithCancelPuttingThemBack) {
  static const std::vector<BYTE> t = PosterTemplate();
  Devmode dm;
  dm.Set32(292, 2), dm.Set32(296, 3), dm.Set32(300, 0x2);
  PageLayoutRequest r;
  r.table = &kTable;
  r.devmode = dm.bytes.data();
  auto run = [&](std::function<void(HWND)> user) {
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxIndirectParamW(nullptr, t.data(), nullptr, CustomPosterDlgProc, reinterpret_cast<LPARAM>(&r));
  };
  EXPECT_EQ(run([&](HWND d) {
              // The combos count from one: 2 columns is index 1 and 3 rows is index 2. The value
              // 0x2 at 300 checks radio 812.
              EXPECT_EQ(SendDlgItemMessageW(d, 822, CB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(SendDlgItemMessageW(d, 824, CB_GETCURSEL, 0, 0), 2);
              EXPECT_TRUE(IsDlgButtonChecked(d, 812));
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 813)));
              ze::ui::PressButton(d, 811);  // automatic: the direction radios go grey
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 813)));
              ze::ui::ChooseComboItem(d, 822, 3);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(dm.Get32(292), 2);
  EXPECT_EQ(dm.Get32(300), 0x2);
  EXPECT_EQ(run([&](HWND d) {
              ze::ui::ChooseComboItem(d, 822, 3);
              ze::ui::ChooseComboItem(d, 824, 0);
              ze::ui::PressButton(d, 813);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  // Index 3 stores 4 columns and index 0 stores 1 row. Choosing radio 813 clears the 0x2 that 812
  // stood for.
  EXPECT_EQ(dm.Get32(292), 4);
  EXPECT_EQ(dm.Get32(296), 1);
  EXPECT_EQ(dm.Get32(300), 0);
}

TEST(CustomGrid, EntriesOutsideTheRangeBecomeOneAndRowsNeverFewerThanColumns) {
  static const std::vector<BYTE> t = [] {
    ze::ui::DialogTemplate dt;
    auto item = [](DWORD id, WORD atom) { return ze::testing::TestItem(id, atom); };
    dt.items = {item(2778, ZE_CLASS_EDIT), item(2781, ZE_CLASS_EDIT), item(2785, ZE_CLASS_COMBOBOX),
                item(2787, ZE_CLASS_COMBOBOX), item(IDOK, ZE_CLASS_BUTTON), item(IDCANCEL, ZE_CLASS_BUTTON)};
    for (DWORD id : {2779u, 2782u}) {
      dt.items.push_back(ze::testing::TestItem(id, u"msctls_updown32"));
    }
    return ze::ui::BuildDialogTemplate(dt);
  }();
  // The range check comes before the shape check. 33 rows are out of 1 to 32 and become 1, and
  // then 1 is below the 5 columns and is raised to 5. 3 x 2 is within range and only has its rows
  // raised.
  struct Case {
    const char* name;
    const char16_t *columns, *rows;
    LONG wantColumns, wantRows;
  } cases[] = {{"3 x 2 becomes 3 x 3", u"3", u"2", 3, 3}, {"0 columns become 1", u"0", u"4", 1, 4},
               {"33 rows become 1, then 5 for the columns", u"5", u"33", 5, 5}};
  for (const Case& c : cases) {
    Devmode dm;
    dm.Set32(228, 2), dm.Set32(232, 2), dm.Set32(236, 0x40002);
    NupGridRequest r{dm.bytes.data(), nullptr, 0};
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& m) {
      HWND d = m.window;
      // The order 0x40002 splits into 2 and 4, which are entries 1 and 2 of the list {1, 2, 4, 8}.
      EXPECT_EQ(SendDlgItemMessageW(d, 2785, CB_GETCURSEL, 0, 0), 1);
      EXPECT_EQ(SendDlgItemMessageW(d, 2787, CB_GETCURSEL, 0, 0), 2);
      SetDlgItemTextW(d, 2778, c.columns);
      SetDlgItemTextW(d, 2781, c.rows);
      ze::ui::ChooseComboItem(d, 2787, 3);
      ze::ui::PressButton(d, IDOK);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.data(), nullptr, DialogDm_POSCustom, reinterpret_cast<LPARAM>(&r)),
              IDOK);
    EXPECT_EQ(dm.Get32(228), c.wantColumns) << c.name;
    EXPECT_EQ(dm.Get32(232), c.wantRows) << c.name;
    // The page count must follow the corrected grid, not the typed one: "3" by "2" stores 9.
    EXPECT_EQ(dm.Get32(224), c.wantColumns * c.wantRows) << c.name;
    EXPECT_EQ(static_cast<DWORD>(dm.Get32(236)), 0x80002u) << c.name;
  }
  // The spin at 32 going up shows 1; at 1 going down 32.
  Devmode dm;
  // Columns start at the top of the range and rows at the bottom, so one dialog tests both wraps.
  dm.Set32(228, 32), dm.Set32(232, 1);
  NupGridRequest r{dm.bytes.data(), nullptr, 0};
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& m) {
    ze::ui::Scroll(m.window, 2779, SB_LINEUP);
    ze::ui::Scroll(m.window, 2782, SB_LINEDOWN);
    EXPECT_EQ(Text(m.window, 2778), u"1");
    EXPECT_EQ(Text(m.window, 2781), u"32");
    ze::ui::PressButton(m.window, IDCANCEL);
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.data(), nullptr, DialogDm_POSCustom, reinterpret_cast<LPARAM>(&r)),
            IDCANCEL);
  EXPECT_EQ(dm.Get32(228), 32);  // Cancel writes nothing
}
