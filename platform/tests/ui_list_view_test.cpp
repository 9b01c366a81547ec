/*
 * Drives a report-style list view, control 10 of a dialog built from an in-memory template,
 * through window messages and a click helper. The first test inserts columns and rows, reads cells
 * back through Cell and checks what is refused for rows and columns that do not exist. The second
 * uses a dialog procedure that logs WM_NOTIFY messages into g_told, so a whole sequence of
 * notifications is compared at once, order included. That log is shared state and has to be
 * emptied before a sequence is compared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_view.h"

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The buffer holds seven characters and a terminator, so longer text comes back cut: twelve v's
// read as seven. It starts zeroed, so a cell without text gives an empty string.
std::u16string Cell(HWND d, int row, int column) {
  WCHAR text[8] = {};
  // The row travels in WPARAM, so iItem stays 0 here; iSubItem carries the column.
  LVITEMW item{LVIF_TEXT, 0, column, 0, 0, text, 8, 0, 0};
  SendDlgItemMessageW(d, 10, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

}  // namespace

TEST(UiListView, ReportRowsUnderTheirColumns) {
  ze::ui::DialogTemplate t;
  t.cx = 200;
  t.cy = 100;
  ze::ui::DialogItem list;
  list.id = 10;
  list.window_class = {WC_LISTVIEWW, 0};
  list.style = WS_CHILD | WS_VISIBLE | LVS_REPORT;
  t.items = {list};
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  // The dialog is modeless: the call returns with the controls created, and the test has to
  // destroy the window itself.
  HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, Quiet, 0);
  ASSERT_TRUE(d);
  ASSERT_TRUE(GetDlgItem(d, 10));
  for (int i = 0; i < 2; ++i) {
    std::u16string h = i ? u"Value" : u"Name";
    // The structure points at h's text, so h must live until the message returns. Widths 50 and 51
    // tell the columns apart later.
    LVCOLUMNW c{LVCF_TEXT | LVCF_WIDTH, 0, 50 + i, h.data(), 0, i};
    EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_INSERTCOLUMNW, 9, reinterpret_cast<LPARAM>(&c)), i);  // past the end: appended
  }
  WCHAR heading[3] = {};
  LVCOLUMNW probe{LVCF_TEXT | LVCF_WIDTH, 0, 0, heading, 3, 0};
  EXPECT_TRUE(SendDlgItemMessageW(d, 10, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&probe)));
  EXPECT_EQ(std::u16string(heading), u"Va");  // cut to the buffer, terminated
  EXPECT_EQ(probe.cx, 51);
  EXPECT_FALSE(SendDlgItemMessageW(d, 10, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&probe)));
  // Rows: inserted at their place (clamped to the count), texts per column.
  std::u16string a = u"a", b = u"b", v = u"vvvvvvvvvvvv";
  // Asks for row 5 of an empty list, which is clamped to row 0.
  LVITEMW first{LVIF_TEXT, 5, 0, 0, 0, a.data(), 0, 0, 0};
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&first)), 0);
  // Inserting at 0 pushes "a" down to row 1, the order the cell checks below rely on.
  LVITEMW before{LVIF_TEXT, 0, 0, 0, 0, b.data(), 0, 0, 0};
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&before)), 0);
  LVITEMW sub{LVIF_TEXT, 0, 1, 0, 0, v.data(), 0, 0, 0};
  EXPECT_TRUE(SendDlgItemMessageW(d, 10, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_FALSE(SendDlgItemMessageW(d, 10, LVM_SETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&sub)));  // no such row
  sub.iSubItem = 2;
  EXPECT_FALSE(SendDlgItemMessageW(d, 10, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&sub)));  // no such column
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(Cell(d, 0, 0), u"b");
  EXPECT_EQ(Cell(d, 1, 0), u"a");
  EXPECT_EQ(Cell(d, 1, 1), u"vvvvvvv");
  EXPECT_EQ(Cell(d, 0, 1), u"");
  EXPECT_TRUE(SendDlgItemMessageW(d, 10, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_GETITEMCOUNT, 0, 0), 0);
  DestroyWindow(d);
}

namespace {

// What the list tells its dialog: (code, row, new state) in order.
std::vector<std::vector<int>> g_told;
INT_PTR CALLBACK Listening(HWND, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_NOTIFY) return FALSE;
  // NMLISTVIEW begins with the NMHDR, and the click notifications keep their row and new state in
  // the same places, so one cast serves them too.
  const auto* n = reinterpret_cast<const NMLISTVIEW*>(lparam);
  g_told.push_back({static_cast<int>(n->hdr.code), n->iItem, static_cast<int>(n->uNewState)});
  return TRUE;
}

}  // namespace

TEST(UiListView, RowsKeepTheirParameterAndSelectionAndTellTheDialog) {
  ze::ui::DialogTemplate t;
  ze::ui::DialogItem list;
  list.id = 10;
  list.window_class = {WC_LISTVIEWW, 0};
  list.style = WS_CHILD | WS_VISIBLE | LVS_REPORT;
  t.items = {list};
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, Listening, 0);
  ASSERT_TRUE(d);
  for (int i = 0; i < 3; ++i) {
    std::u16string text = u"row";
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = text.data();
    // Parameters 100 to 102 differ from the row numbers and from zero, so reading back 100 proves
    // the stored value returned.
    item.lParam = 100 + i;
    SendDlgItemMessageW(d, 10, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  g_told.clear();
  LVITEMW select{};
  // stateMask names the bits to change and state gives their new values.
  select.state = select.stateMask = LVIS_SELECTED;
  SendDlgItemMessageW(d, 10, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&select));
  SendDlgItemMessageW(d, 10, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&select));  // unchanged: not told
  EXPECT_EQ(g_told, (std::vector<std::vector<int>>{{static_cast<int>(LVN_ITEMCHANGED), 2, LVIS_SELECTED}}));
  // A click selects its row alone, then tells the click; a double click adds its own.
  g_told.clear();
  ASSERT_TRUE(ze::ui::ClickListRow(d, 10, 0, true));
  // Row 2 loses its selection before row 0 gains selection and focus, hence the new state 0 first.
  EXPECT_EQ(g_told, (std::vector<std::vector<int>>{{static_cast<int>(LVN_ITEMCHANGED), 2, 0},
                                                   {static_cast<int>(LVN_ITEMCHANGED), 0, LVIS_SELECTED | LVIS_FOCUSED},
                                                   {static_cast<int>(NM_CLICK), 0, 0},
                                                   {static_cast<int>(NM_DBLCLK), 0, 0}}));
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  // The search starts after the given row, so starting at 0 skips the selected row itself; -1
  // above starts at the top.
  EXPECT_EQ(SendDlgItemMessageW(d, 10, LVM_GETNEXTITEM, 0, LVNI_SELECTED), -1);
  LVITEMW read{};
  read.mask = LVIF_PARAM | LVIF_STATE;
  read.iItem = 0;
  // Row 0 is focused as well; the mask keeps that bit out of the answer.
  read.stateMask = LVIS_SELECTED;
  ASSERT_TRUE(SendDlgItemMessageW(d, 10, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(read.lParam, 100);
  EXPECT_EQ(read.state, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_FALSE(ze::ui::ClickListRow(d, 10, 3));
  DestroyWindow(d);
}
