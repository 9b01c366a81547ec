/*
 * Builds the three-column list of proposed changes. InitChangeListColumns has to run before rows
 * are added, because the second and third texts of a row are subitems that need their columns.
 * Each row's texts come from string resources or, where the id is -1, from the caller.
 */
#include "driver/common/dialogs/change_list.h"

#include <string>

#include "driver/core/language.h"
#include "platform/ui/list_view.h"
#include "platform/ui/paint.h"

namespace {

std::u16string Loaded(HMODULE strings, UINT id) {
  WCHAR text[512] = {};
  LoadResString(strings, id, text, 512);
  return text;
}

// An id other than -1 wins over `text`, which is then ignored; a null text becomes an empty one.
std::u16string TextOrString(HMODULE strings, int id, LPCWSTR text) {
  if (id != -1) return Loaded(strings, static_cast<UINT>(id));
  return text ? text : u"";
}

}  // namespace

void InitChangeListColumns(HWND dialog, HMODULE strings, int listId) {
  HWND list = GetDlgItem(dialog, listId);
  if (!list) return;
  WCHAR heading[64] = {};
  LVCOLUMNW probe{LVCF_TEXT, 0, 0, heading, 64, 0};
  // A first column, even one whose heading string is missing, means the
  // columns are in place.
  if (SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&probe))) return;
  RECT r{};
  GetWindowRect(list, &r);
  const int w = static_cast<int>(r.right - r.left) - 4;
  // The last column takes what integer division leaves over, so the widths add up to w: 101 gives
  // 40, 30 and 31.
  const int widths[3] = {w * 2 / 5, w * 3 / 10, w - w * 2 / 5 - w * 3 / 10};
  for (int i = 0; i < 3; ++i) {
    WCHAR text[64] = {};
    LoadResString(strings, 9201 + static_cast<UINT>(i), text, 64);
    LVCOLUMNW c{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, 0, widths[i], text, 64, i};
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
}

int AddChangeListRow(HWND dialog, HMODULE strings, int row, UINT setting, int currentId, LPCWSTR current,
                     int proposedId, LPCWSTR proposed, int listId) {
  std::u16string texts[3] = {Loaded(strings, setting), TextOrString(strings, currentId, current),
                             TextOrString(strings, proposedId, proposed)};
  LVITEMW item{};
  item.mask = LVIF_TEXT, item.iItem = row, item.pszText = texts[0].data();
  const LRESULT at = SendDlgItemMessageW(dialog, listId, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // The subitems use the index the list returned, not `row`, since the list may place the item
  // elsewhere.
  if (at < 0) return -1;
  for (int i = 1; i < 3; ++i) {
    LVITEMW sub{};
    sub.mask = LVIF_TEXT, sub.iItem = static_cast<int>(at), sub.iSubItem = i, sub.pszText = texts[i].data();
    SendDlgItemMessageW(dialog, listId, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
  return static_cast<int>(at);
}

// Inserting at row 0 puts the newest row first, so repeated calls end up in reverse order.
int AddChangeListRowText(HWND dialog, HMODULE strings, UINT setting, LPCWSTR current, LPCWSTR proposed, int listId) {
  return AddChangeListRow(dialog, strings, 0, setting, -1, current, -1, proposed, listId);
}
