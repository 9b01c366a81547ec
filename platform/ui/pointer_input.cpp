/*
 * Plays a user's click or key on a top-level window's picture. A click first goes to any dropped
 * combo list, then to the child under the point, where the window class decides which action or
 * message the control and its parent get. Keys go by the focus, which earlier clicks may have
 * moved. Nothing is kept here: selection, scroll position and dropped state live in the window
 * objects.
 */
#include "platform/ui/pointer_input.h"

#include <algorithm>
#include <vector>

#include "platform/strings/wide.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/window_object.h"
#include "platform/ui/window_view.h"

namespace ze::ui {
namespace {

bool Is(const Window& w, const char16_t* name) { return ze::EqualsNoCase(w.window_class, name); }

// Collects every dropped descendant, depth first.
void DroppedCombos(HWND window, std::vector<HWND>& out) {
  auto w = WindowOf(window);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) {
    auto child = WindowOf(c);
    if (!child || child->parent != window) continue;
    if (child->dropped) out.push_back(c);
    DroppedCombos(c, out);
  }
}

// A click while a combo's list is dropped: in the list it chooses the
// entry; anywhere else the list closes and the click does nothing more.
bool ClickDropped(HWND top, POINT p) {
  std::vector<HWND> dropped;
  DroppedCombos(top, dropped);
  if (dropped.empty()) return false;
  for (HWND combo : dropped) {
    auto w = WindowOf(combo);
    POINT origin{};
    ClientOrigin(top, combo, &origin);
    RECT list{};
    int row = 1;
    // The list's rectangle is relative to the combo; the combo's origin in the picture then shifts
    // it to where the click was measured.
    DroppedListRect(combo, &list, &row);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    OffsetRect(&list, origin.x, origin.y);
    // A click on the outermost pixel counts as outside the list.
    InflateRect(&list, -1, -1);
    if (PtInRect(&list, p)) {
      // With the list's top at 50, rows of 16 and top_index 3, a click at y 85 gives 3 + 35 / 16 =
      // 5. Blank space below the last entry chooses nothing.
      const int index = w->top_index + (p.y - list.top) / row;
      if (index < static_cast<int>(w->items.size())) ChooseComboItem(w->parent, static_cast<int>(w->id), index);
    }
  }
  return true;
}

void Press(const Window& w) {
  SetFocus(w.self);
  PressButton(w.parent, static_cast<int>(w.id));
}

// The thumb travels the client length less 8 pixels at each end. On a bar 116 wide with range 0 to
// 10, x 64 gives at = 56 of 100, and (560 + 50) / 100 rounds to 6.
void ClickTrackbar(const Window& w, POINT client) {
  RECT r{};
  GetClientRect(w.self, &r);
  const bool vertical = (w.style & TBS_VERT) != 0;
  const int length = (vertical ? r.bottom : r.right) - 16;
  if (length <= 0) return;
  const int at = std::clamp<int>((vertical ? client.y : client.x) - 8, 0, length);
  // The range may be given in reverse; the smaller end always lies at the left or top.
  const LONG lo = std::min(w.range_min, w.range_max), hi = std::max(w.range_min, w.range_max);
  const LONG value = lo + static_cast<LONG>((int64_t(hi - lo) * at + length / 2) / length);
  Scroll(w.parent, static_cast<int>(w.id), TB_THUMBPOSITION, value);
}

}  // namespace

bool ClickAt(HWND top, POINT picture) {
  // Has to come first, because an open list may cover other controls.
  if (ClickDropped(top, picture)) return true;
  POINT client{};
  HWND hit = ChildAtPoint(top, picture, &client);
  auto w = WindowOf(hit);
  if (!w || hit == top) return false;
  // A disabled ancestor blocks its children too. The click is swallowed but still counts as having
  // met a control.
  for (HWND h = hit; h && h != top; h = GetParent(h))
    if (!IsWindowEnabled(h)) return true;
  const int id = static_cast<int>(w->id);
  RECT r{};
  GetClientRect(hit, &r);
  if (Is(*w, u"Button")) {
    if ((w->style & BS_TYPEMASK) != BS_GROUPBOX) Press(*w);
  } else if (Is(*w, u"ComboBox")) {
    SetFocus(hit);
    if ((w->style & 0x3u) != CBS_SIMPLE) {
      // The parent hears of the drop before the list opens, so it can still fill the list.
      SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(id, CBN_DROPDOWN), reinterpret_cast<LPARAM>(hit));
      SendMessageW(hit, CB_SHOWDROPDOWN, TRUE, 0);
    }
  } else if (Is(*w, u"Edit")) {
    FocusEdit(w->parent, id);
    // Equal start and end place the caret without selecting text.
    const LPARAM end = static_cast<LPARAM>(w->text.size());
    SendMessageW(hit, EM_SETSEL, static_cast<WPARAM>(end), end);
  } else if (Is(*w, u"ListBox")) {
    const int row = ListRowHeight(reinterpret_cast<HFONT>(w->font));
    ChooseListItem(w->parent, id, w->top_index + (client.y - 2) / row);
  } else if (Is(*w, WC_LISTVIEWW)) {
    const int row = ListRowHeight(reinterpret_cast<HFONT>(w->font));
    // In report view the column header takes row + 4 pixels and each item row + 1. With row 16, y
    // 60 gives (60 - 2 - 20) / 17 = item 2.
    const int header = (w->style & 0x3u) == LVS_REPORT ? row + 4 : 0;
    // Without this test a click on the header would divide to 0 and choose the first item.
    if (client.y - 2 >= header) ClickListRow(w->parent, id, (client.y - 2 - header) / (row + 1));
  } else if (Is(*w, WC_TABCONTROLW)) {
    for (int i = 0; i < static_cast<int>(w->items.size()); ++i) {
      RECT tab{};
      if (TabRect(hit, i, &tab) && PtInRect(&tab, client) && i != w->selection) {
        // Setting the selection by message sends no notification, so TCN_SELCHANGE follows by
        // hand. It must come second: a parent such as the property sheet's frame asks the tabs for
        // the new selection when it arrives.
        SendMessageW(hit, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
        NMHDR header{hit, static_cast<UINT_PTR>(id), TCN_SELCHANGE};
        SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
      }
    }
  } else if (Is(*w, TRACKBAR_CLASSW)) {
    ClickTrackbar(*w, client);
  } else if (Is(*w, UPDOWN_CLASSW)) {
    const bool first = (w->style & UDS_HORZ) ? client.x < r.right / 2 : client.y < r.bottom / 2;
    // The up arrow (or the right one) counts up.
    Scroll(w->parent, id, (w->style & UDS_HORZ) ? (first ? SB_LINEDOWN : SB_LINEUP) : (first ? SB_LINEUP : SB_LINEDOWN));
  } else if (Is(*w, u"ScrollBar")) {
    const bool vertical = (w->style & SBS_VERT) != 0;
    const int along = vertical ? client.y : client.x, length = vertical ? r.bottom : r.right;
    // Each arrow is as long as the bar is thick. On a horizontal bar of 200 by 16, x below 16
    // steps back, from 184 steps forward, and between them the halves page either side of 100.
    const int arrow = vertical ? r.right : r.bottom;
    const int code = along < arrow ? SB_LINEUP : along >= length - arrow ? SB_LINEDOWN
                     : along < length / 2                                ? SB_PAGEUP
                                                                         : SB_PAGEDOWN;
    Scroll(w->parent, id, code);
  } else if (Is(*w, u"Static")) {
    if (w->style & 0x0100u /* SS_NOTIFY */)
      SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(hit));
  } else if (w->window_procedure) {
    MouseDown(hit, client.x, client.y);
    MouseUp(hit, client.x, client.y);
  }
  return true;
}

void KeyPressed(HWND top, UINT key, char16_t character) {
  HWND focus = GetFocus();
  auto w = WindowOf(focus);
  // True when the focus is the top window itself or lies somewhere beneath it.
  const bool inside = w && (focus == top || [&] {
                        for (HWND h = focus; h; h = GetParent(h))
                          if (h == top) return true;
                        return false;
                      }());
  // Enter and Escape are handled before the focus test, so they reach the top window's buttons
  // wherever the focus is.
  if (key == 0x0D /* VK_RETURN */) {
    PressButton(top, IDOK);
    return;
  }
  if (key == 0x1B /* VK_ESCAPE */) {
    PressButton(top, IDCANCEL);
    return;
  }
  if (!inside) return;
  // Of the combo styles only CBS_DROPDOWN takes typing here. Control characters other than
  // backspace are dropped, and a space is typed as text.
  if (Is(*w, u"Edit") || (Is(*w, u"ComboBox") && (w->style & 0x3u) == CBS_DROPDOWN)) {
    if (key == 0x08 /* VK_BACK */) TypeText(w->parent, static_cast<int>(w->id), u"\b");
    else if (character >= 0x20) TypeText(w->parent, static_cast<int>(w->id), std::u16string(1, character));
    return;
  }
  if (key == VK_SPACE && Is(*w, u"Button")) PressButton(w->parent, static_cast<int>(w->id));
}

}  // namespace ze::ui
