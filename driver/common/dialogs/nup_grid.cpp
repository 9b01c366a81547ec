/*
 * Runs a modal dialog that edits the grid's column and row counts and its two page orders.
 * WM_INITDIALOG loads them from the layout block; after that the counts live in the edit fields
 * and the orders in g_order. Spin buttons and combo boxes change just those working values. OK
 * checks the counts and stores everything in one go, so Cancel has nothing to undo.
 */
#include "driver/common/dialogs/nup_grid.h"

#include <algorithm>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/language.h"
#include "platform/base/little_endian.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/spin.h"

namespace {

constexpr size_t kPagesPerSheet = 224, kColumns = 228, kRows = 232, kOrder = 236;
constexpr int kColumnsEdit = 2778, kColumnsSpin = 2779, kRowsEdit = 2781, kRowsSpin = 2782, kPortraitOrder = 2785,
              kLandscapeOrder = 2787;
constexpr UINT kMaxCells = 32;

// One dialog at a time: the order flags chosen so far.
DWORD g_order = 0;

// Gives a combo row for a set of order flags: 0b0101 gives 2, and no flag at all gives 0, the
// first row.
int HighestBit(DWORD bits) {
  int k = 0;
  for (int b = 0; b < 4; ++b)
    if (bits & (1u << b)) k = b;
  return k;
}

// Row k stands for order bit k; the CBN_SELCHANGE branch relies on this when it turns the selected
// index back into a flag.
void FillOrders(HWND d, int id, HMODULE strings, int selected) {
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  for (int k = 0; k < 4; ++k) {
    WCHAR text[128] = {};
    LoadResString(strings, 7400 + static_cast<UINT>(k), text, 128);
    const LRESULT at = SendDlgItemMessageW(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageW(d, id, CB_SETITEMDATA, static_cast<WPARAM>(at), k);
  }
  SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}


// Out-of-range input falls back to 1 and is not clamped: 40 gives 1, not 32. An empty field reads
// as 0 and so also gives 1.
UINT Cells(HWND d, int id) {
  const UINT v = GetDlgItemInt(d, id, nullptr, FALSE);
  return v == 0 || v > kMaxCells ? 1 : v;
}

}  // namespace

INT_PTR CALLBACK DialogDm_POSCustom(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* r = reinterpret_cast<NupGridRequest*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<NupGridRequest*>(lparam);
      SetWindowLongPtrW(d, DWLP_USER, lparam);
      if (!r || !r->devmode) return TRUE;
      SetFontOnDialog(d, r->font);
      SetDlgItemInt(d, kColumnsEdit, ze::LoadLe<DWORD>(r->devmode + kColumns), FALSE);
      SetDlgItemInt(d, kRowsEdit, ze::LoadLe<DWORD>(r->devmode + kRows), FALSE);
      SendDlgItemMessageW(d, kColumnsEdit, EM_LIMITTEXT, 2, 0);
      SendDlgItemMessageW(d, kRowsEdit, EM_LIMITTEXT, 2, 0);
      SetDirectionOnly(d, kColumnsSpin);
      SetDirectionOnly(d, kRowsSpin);
      // The whole DWORD is kept, so an order the user leaves alone is stored again with its
      // original bits.
      g_order = ze::LoadLe<DWORD>(r->devmode + kOrder);
      FillOrders(d, kPortraitOrder, r->strings, HighestBit(g_order & 0xF));
      FillOrders(d, kLandscapeOrder, r->strings, HighestBit((g_order >> 16) & 0xF));
      return TRUE;
    }
    case WM_VSCROLL: {
      HWND control = reinterpret_cast<HWND>(lparam);
      const int edit = control == GetDlgItem(d, kColumnsSpin) ? kColumnsEdit
                       : control == GetDlgItem(d, kRowsSpin)  ? kRowsEdit
                                                              : 0;
      if (!edit) return FALSE;
      const int code = LOWORD(wparam);
      const int position = static_cast<SHORT>(HIWORD(wparam));
      UINT v = GetDlgItemInt(d, edit, nullptr, FALSE);
      // A thumb position of 0 counts as up and any other as down. Stepping wraps at both ends: up
      // from 32 gives 1, down from 1 gives 32.
      if (code == SB_LINEUP || code == SB_PAGEUP || (code == SB_THUMBPOSITION && position == 0))
        v = v >= kMaxCells ? 1 : v + 1;
      else if (code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_THUMBPOSITION)
        v = v <= 1 ? kMaxCells : v - 1;
      else
        return TRUE;
      SetDlgItemInt(d, edit, v, FALSE);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (!r || !r->devmode) {
        if (id == IDOK || id == IDCANCEL) EndDialog(d, id);
        return id == IDOK || id == IDCANCEL;
      }
      if ((id == kPortraitOrder || id == kLandscapeOrder) && HIWORD(wparam) == CBN_SELCHANGE) {
        const LRESULT k = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
        const DWORD bit = k >= 0 && k < 4 ? 1u << k : 1u;
        // Portrait flags fill the low word and landscape flags the high one. Landscape row 2 gives
        // 4 << 16 = 0x00040000 and leaves the low word as it was.
        g_order = id == kPortraitOrder ? (g_order & 0xFFFF0000u) | bit : (g_order & 0xFFFFu) | (bit << 16);
        return TRUE;
      }
      if (id == IDOK) {
        const UINT columns = Cells(d, kColumnsEdit);
        // Grids never have fewer rows than columns.
        const UINT rows = std::max(Cells(d, kRowsEdit), columns);
        ze::StoreLe<DWORD>(r->devmode + kColumns, columns);
        ze::StoreLe<DWORD>(r->devmode + kRows, rows);
        ze::StoreLe<DWORD>(r->devmode + kPagesPerSheet, columns * rows);
        ze::StoreLe<DWORD>(r->devmode + kOrder, g_order);
        EndDialog(d, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(d, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}
