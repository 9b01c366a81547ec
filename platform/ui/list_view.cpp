/*
 * Implements a list view control as a window procedure over data in memory, without painting.
 * Columns and rows live in a map keyed by window, under one lock; an entry appears with the first
 * list view message that needs it and goes at WM_DESTROY. State changes take a separate path
 * through SetState, which drops the lock before it notifies the parent. ClickListRow plays a
 * user's click through the same messages.
 */
#include "platform/ui/list_view.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace {

struct Column {
  std::u16string heading;
  int width = 0;
};
struct Row {
  std::vector<std::u16string> texts;
  LPARAM param = 0;
  UINT state = 0;
};
struct ListData {
  std::vector<Column> columns;
  std::vector<Row> rows;
};
// A copy of what the notification needs, taken under the lock, since the row may have moved or
// gone by the time the parent hears of it.
struct Change {
  int row;
  UINT before, after;
  LPARAM param;
};

std::mutex& DataLock() {
  static std::mutex m;
  return m;
}
std::map<HWND, ListData>& Lists() {
  static std::map<HWND, ListData> lists;
  return lists;
}

// `size` counts the terminator: "Hello" into 4 characters stores "Hel" and returns 3. A null
// buffer or a size of 0 writes nothing.
LRESULT Copy(const std::u16string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// Registers the class during static initialisation, before any code can ask for such a window by
// name.
[[maybe_unused]] const bool g_registered = [] {
  WNDCLASSW c{};
  c.style = CS_GLOBALCLASS;
  c.lpfnWndProc = ListViewProcedure;
  c.lpszClassName = WC_LISTVIEWW;
  return RegisterClassW(&c) != 0;
}();

// Tells the parent of each row whose state changed; called without the lock.
void NotifyChanges(HWND window, const std::vector<Change>& changes) {
  HWND parent = GetParent(window);
  if (!parent) return;
  for (const Change& c : changes) {
    NMLISTVIEW n{};
    n.hdr = {window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), LVN_ITEMCHANGED};
    n.iItem = c.row;
    n.uNewState = c.after;
    n.uOldState = c.before;
    n.uChanged = LVIF_STATE;
    n.lParam = c.param;
    SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(window)), reinterpret_cast<LPARAM>(&n));
  }
}

// An index of -1 means all rows; on an empty list that succeeds and changes nothing.
LRESULT SetState(HWND window, int at, const LVITEMW* item) {
  std::vector<Change> changes;
  {
    std::lock_guard<std::mutex> lock(DataLock());
    ListData& d = Lists()[window];
    const int rows = static_cast<int>(d.rows.size());
    if (!item || at < -1 || at >= rows) return FALSE;
    for (int r = at < 0 ? 0 : at; r < (at < 0 ? rows : at + 1); ++r) {
      Row& row = d.rows[r];
      // Only bits in the mask change: a state of 3 with mask 2 and new state 0 becomes 1.
      const UINT next = (row.state & ~item->stateMask) | (item->state & item->stateMask);
      // Rows that already have the wanted state cause no notification.
      if (next != row.state) changes.push_back({r, row.state, next, row.param});
      row.state = next;
    }
  }
  // The lock is released here. A parent that answers WM_NOTIFY by querying the list would
  // otherwise block on it.
  NotifyChanges(window, changes);
  return TRUE;
}

}  // namespace

namespace ze::ui {

// Fails for a missing or disabled list and for a row out of range. The order is the one the dialog
// sees: other rows lose their selection, the row gains it, then the click arrives.
bool ClickListRow(HWND dialog, int id, int row, bool double_click) {
  HWND list = GetDlgItem(dialog, id);
  if (!list || !IsWindowEnabled(list)) return false;
  if (row < 0 || row >= static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))) return false;
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // The count is read again on each pass because the parent may add or delete rows while handling
  // a notification.
  for (int r = 0; r < static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++r)
    if (r != row) SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&clear));
  // Keeps the mask of `clear`, so the same two bits are set.
  LVITEMW set = clear;
  set.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&set));
  // A double click reports NM_CLICK first and NM_DBLCLK after it.
  for (UINT code : {NM_CLICK, NM_DBLCLK}) {
    if (code == NM_DBLCLK && !double_click) break;
    NMLISTVIEW n{};
    n.hdr = {list, static_cast<UINT_PTR>(id), code};
    n.iItem = row;
    SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&n));
  }
  return true;
}

}  // namespace ze::ui

LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handled before the lock below is taken, because SetState locks for itself and the mutex is not
  // recursive.
  if (message == LVM_SETITEMSTATE) return SetState(window, static_cast<int>(static_cast<INT_PTR>(wparam)), reinterpret_cast<const LVITEMW*>(lparam));
  if (message == WM_DESTROY) {
    std::lock_guard<std::mutex> lock(DataLock());
    // Window handles can be reused; a later list must not inherit these rows.
    Lists().erase(window);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // Messages outside the list view range stop here, so those that follow WM_DESTROY do not create
  // a new entry.
  if (message < LVM_FIRST || message > LVM_FIRST + 0xFF) return DefWindowProcW(window, message, wparam, lparam);
  std::lock_guard<std::mutex> lock(DataLock());
  ListData& d = Lists()[window];
  const int columns = static_cast<int>(d.columns.size());
  const int rows = static_cast<int>(d.rows.size());
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      const auto* c = reinterpret_cast<const LVCOLUMNW*>(lparam);
      if (!c) return -1;
      // A position past the end appends, and the index actually used is returned.
      const int at = std::clamp(static_cast<int>(wparam), 0, columns);
      Column col;
      if ((c->mask & LVCF_TEXT) && c->pszText) col.heading = c->pszText;
      if (c->mask & LVCF_WIDTH) col.width = c->cx;
      d.columns.insert(d.columns.begin() + at, col);
      // Keeps texts under their headings: inserting at 1 turns {a, b} into {a, "", b}. A row too
      // short to reach the position needs no change, as absent texts read as empty.
      for (auto& r : d.rows)
        if (static_cast<int>(r.texts.size()) > at) r.texts.insert(r.texts.begin() + at, std::u16string());
      return at;
    }
    case LVM_GETCOLUMNW: {
      auto* c = reinterpret_cast<LVCOLUMNW*>(lparam);
      const int at = static_cast<int>(wparam);
      if (!c || at < 0 || at >= columns) return FALSE;
      if (c->mask & LVCF_TEXT) Copy(d.columns[at].heading, c->pszText, c->cchTextMax);
      if (c->mask & LVCF_WIDTH) c->cx = d.columns[at].width;
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      const int at = static_cast<int>(wparam);
      return at >= 0 && at < columns ? d.columns[at].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      const int at = static_cast<int>(wparam);
      if (at < 0 || at >= columns) return FALSE;
      d.columns[at].width = static_cast<int>(lparam);
      return TRUE;
    }
    case LVM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lparam);
      // Inserts whole rows only; texts of further columns come through LVM_SETITEMTEXTW.
      if (!item || item->iSubItem != 0) return -1;
      const int at = std::clamp(item->iItem, 0, rows);
      Row row;
      // At least one text, so that texts[0] exists even before a column does.
      row.texts.resize(std::max(columns, 1));
      if ((item->mask & LVIF_TEXT) && item->pszText) row.texts[0] = item->pszText;
      if (item->mask & LVIF_PARAM) row.param = item->lParam;
      if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
      d.rows.insert(d.rows.begin() + at, std::move(row));
      return at;
    }
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lparam);
      if (!item || item->iItem < 0 || item->iItem >= rows) return FALSE;
      const Row& row = d.rows[item->iItem];
      if (item->mask & LVIF_PARAM) item->lParam = row.param;
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      // A column the row holds no text for yields an empty string, not a failure.
      if ((item->mask & LVIF_TEXT) && item->iSubItem >= 0)
        Copy(item->iSubItem < static_cast<int>(row.texts.size()) ? row.texts[item->iSubItem] : std::u16string(),
             item->pszText, item->cchTextMax);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      const int at = static_cast<int>(wparam);
      return at >= 0 && at < rows ? static_cast<LRESULT>(d.rows[at].state & static_cast<UINT>(lparam)) : 0;
    }
    case LVM_GETNEXTITEM: {
      const int after = static_cast<int>(static_cast<INT_PTR>(wparam));
      // The search starts after the given row: -1 begins at row 0, and 1 begins at row 2. Without
      // LVNI_SELECTED the next row matches whatever its state.
      for (int r = after < 0 ? 0 : after + 1; r < rows; ++r)
        if (!(lparam & LVNI_SELECTED) || (d.rows[r].state & LVIS_SELECTED)) return r;
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(d.rows.begin(), d.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    // Nothing scrolls here; the answer only tells whether the row exists.
    case LVM_ENSUREVISIBLE: return static_cast<int>(wparam) >= 0 && static_cast<int>(wparam) < rows;
    case LVM_DELETEITEM: {
      const int at = static_cast<int>(wparam);
      if (at < 0 || at >= rows) return FALSE;
      // Later rows move up by one, so indexes held by a caller shift.
      d.rows.erase(d.rows.begin() + at);
      return TRUE;
    }
    case LVM_SETITEMTEXTW:
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lparam);
      const int at = static_cast<int>(wparam);
      if (!item || at < 0 || at >= rows || item->iSubItem < 0 || item->iSubItem >= std::max(columns, 1))
        return message == LVM_SETITEMTEXTW ? FALSE : 0;
      auto& row = d.rows[at].texts;
      // Rows can be shorter than the column count when columns were added later. Growing the row
      // makes the index below valid, for reading as well as writing.
      if (static_cast<int>(row.size()) <= item->iSubItem) row.resize(item->iSubItem + 1);
      if (message == LVM_GETITEMTEXTW) return Copy(row[item->iSubItem], item->pszText, item->cchTextMax);
      // A null text clears the cell.
      row[item->iSubItem] = item->pszText ? item->pszText : u"";
      return TRUE;
    }
    case LVM_GETITEMCOUNT: return rows;
    case LVM_DELETEALLITEMS:
      // Columns stay.
      d.rows.clear();
      return TRUE;
    default: return 0;
  }
}
