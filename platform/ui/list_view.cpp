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
struct ListData {
  std::vector<Column> columns;
  std::vector<std::vector<std::u16string>> rows;
};

std::mutex& DataLock() {
  static std::mutex m;
  return m;
}
std::map<HWND, ListData>& Lists() {
  static std::map<HWND, ListData> lists;
  return lists;
}

LRESULT Copy(const std::u16string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

[[maybe_unused]] const bool g_registered = [] {
  WNDCLASSW c{};
  c.style = CS_GLOBALCLASS;
  c.lpfnWndProc = ListViewProcedure;
  c.lpszClassName = WC_LISTVIEWW;
  return RegisterClassW(&c) != 0;
}();

}  // namespace

LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    std::lock_guard<std::mutex> lock(DataLock());
    Lists().erase(window);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (message < LVM_FIRST || message > LVM_FIRST + 0xFF) return DefWindowProcW(window, message, wparam, lparam);
  std::lock_guard<std::mutex> lock(DataLock());
  ListData& d = Lists()[window];
  const int columns = static_cast<int>(d.columns.size());
  const int rows = static_cast<int>(d.rows.size());
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      const auto* c = reinterpret_cast<const LVCOLUMNW*>(lparam);
      if (!c) return -1;
      const int at = std::clamp(static_cast<int>(wparam), 0, columns);
      Column col;
      if ((c->mask & LVCF_TEXT) && c->pszText) col.heading = c->pszText;
      if (c->mask & LVCF_WIDTH) col.width = c->cx;
      d.columns.insert(d.columns.begin() + at, col);
      for (auto& r : d.rows)
        if (static_cast<int>(r.size()) > at) r.insert(r.begin() + at, std::u16string());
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
      if (!item || item->iSubItem != 0) return -1;
      const int at = std::clamp(item->iItem, 0, rows);
      std::vector<std::u16string> row(std::max(columns, 1));
      if ((item->mask & LVIF_TEXT) && item->pszText) row[0] = item->pszText;
      d.rows.insert(d.rows.begin() + at, std::move(row));
      return at;
    }
    case LVM_SETITEMTEXTW:
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lparam);
      const int at = static_cast<int>(wparam);
      if (!item || at < 0 || at >= rows || item->iSubItem < 0 || item->iSubItem >= std::max(columns, 1))
        return message == LVM_SETITEMTEXTW ? FALSE : 0;
      auto& row = d.rows[at];
      if (static_cast<int>(row.size()) <= item->iSubItem) row.resize(item->iSubItem + 1);
      if (message == LVM_GETITEMTEXTW) return Copy(row[item->iSubItem], item->pszText, item->cchTextMax);
      row[item->iSubItem] = item->pszText ? item->pszText : u"";
      return TRUE;
    }
    case LVM_GETITEMCOUNT: return rows;
    case LVM_DELETEALLITEMS:
      d.rows.clear();
      return TRUE;
    default: return 0;
  }
}
