// Messages about what a control shows: the tab control's tabs
// ("SysTabControl32"), a combo box's dropped list, a static's picture.

#include <algorithm>

#include "platform/strings/wide.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/window_object.h"

namespace ze::ui {

// The class is tested before the message, so a message number means something only to its own
// class. True means `r` holds the answer; false leaves `r` untouched and the caller goes on to its
// defaults.
bool ViewBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& r) {
  if (ze::EqualsNoCase(w.window_class, WC_TABCONTROLW)) {
    switch (message) {
      case TCM_GETITEMCOUNT: r = static_cast<LRESULT>(w.items.size()); return true;
      case TCM_GETCURSEL: r = w.selection; return true;
      case TCM_SETCURSEL: {
        // An index outside the tabs keeps the selection and answers -1: with three tabs, 2 is
        // taken and 3 is refused.
        const int at = static_cast<int>(wparam);
        r = w.selection;
        if (at >= 0 && at < static_cast<int>(w.items.size())) w.selection = at;
        else r = -1;
        return true;
      }
      case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lparam);
        if (!item) {
          r = -1;
          return true;
        }
        // An index past the end appends: with three tabs, 10 becomes 3, which is also the answer.
        const size_t at = std::min<size_t>(wparam, w.items.size());
        ComboItem tab;
        if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
        if (item->mask & TCIF_PARAM) tab.data = item->lParam;
        w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(at), tab);
        // The first tab put into an empty control becomes the selected one.
        if (w.selection < 0) w.selection = 0;
        r = static_cast<LRESULT>(at);
        return true;
      }
      case TCM_DELETEALLITEMS:
        w.items.clear();
        w.selection = -1;
        r = TRUE;
        return true;
      default: break;
    }
  }
  if (ze::EqualsNoCase(w.window_class, u"ComboBox")) {
    if (message == CB_SHOWDROPDOWN) {
      // The low two style bits hold the combo's type; a simple combo never counts as dropped.
      w.dropped = wparam != 0 && (w.style & 0x3u) != CBS_SIMPLE;
      r = TRUE;
      return true;
    }
    if (message == CB_GETDROPPEDSTATE) {
      r = w.dropped ? TRUE : FALSE;
      return true;
    }
  }
  if (ze::EqualsNoCase(w.window_class, u"Static")) {
    if (message == STM_SETIMAGE || message == STM_SETICON) {
      // The old picture is answered because the window does not own it. STM_SETICON has the icon
      // in wparam; STM_SETIMAGE has the type there and the handle in lparam.
      r = reinterpret_cast<LRESULT>(w.image);
      w.image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wparam : lparam);
      w.image_type = message == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wparam);
      return true;
    }
    if (message == STM_GETIMAGE || message == STM_GETICON) {
      r = reinterpret_cast<LRESULT>(w.image);
      return true;
    }
  }
  return false;
}

}  // namespace ze::ui
