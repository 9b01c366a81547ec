/*
 * Has a dialog draw one combo entry by sending it a filled DRAWITEMSTRUCT; SendMessageW returns
 * after the drawing, so the structure can live on the stack.
 */
#include "platform/ui/owner_draw.h"

#include "platform/ui/controls.h"

namespace ze::ui {

LRESULT DrawComboItem(HWND dialog, int id, int index, UINT action, UINT state, HDC dc, const RECT& rect) {
  HWND combo = GetDlgItem(dialog, id);
  // Valid entries run from 0 to the count minus 1; an empty combo refuses them all.
  if (!combo || index < 0 || index >= SendMessageW(combo, CB_GETCOUNT, 0, 0)) return 0;
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = static_cast<UINT>(id);
  item.itemID = static_cast<UINT>(index);
  item.itemAction = action;
  item.itemState = state | (IsWindowEnabled(combo) ? 0u : ODS_DISABLED);
  item.hwndItem = combo;
  item.hDC = dc;
  item.rcItem = rect;
  item.itemData = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  return SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
}

}  // namespace ze::ui
