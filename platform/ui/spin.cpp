/*
 * Keeps the state of up-down controls, scroll bars and trackbars and plays user actions on them.
 * KindOf tells them apart by window class, and all three share range_min, range_max and position
 * in Window. SpinBehaviour answers messages sent to up-downs and trackbars, Scroll acts as a
 * user's click or drag and notifies the parent, and the scroll bar functions at the end work on
 * the same fields. Setting a range clamps the position again, so it stays within the bounds.
 */
#include "platform/ui/spin.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/strings/wide.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

enum class Kind { kNone, kUpDown, kScrollBar, kTrackbar };

Kind KindOf(const Window& w) {
  if (ze::EqualsNoCase(w.window_class, u"msctls_updown32") || ze::EqualsNoCase(w.window_class, u"msctls_updown"))
    return Kind::kUpDown;
  if (ze::EqualsNoCase(w.window_class, u"ScrollBar")) return Kind::kScrollBar;
  if (ze::EqualsNoCase(w.window_class, u"msctls_trackbar32") || ze::EqualsNoCase(w.window_class, u"msctls_trackbar"))
    return Kind::kTrackbar;
  return Kind::kNone;
}

// The range may run either way (an up-down control's upper bound can lie
// below its lower one).
LONG Clamp(const Window& w, LONG v) {
  const LONG lo = std::min(w.range_min, w.range_max), hi = std::max(w.range_min, w.range_max);
  return std::clamp(v, lo, hi);
}

// Without a set page size, a page is a fifth of the range and at least 1: 20 for 0 to 100, 1 for 0
// to 3.
LONG TrackbarPage(const Window& w) { return w.page > 0 ? w.page : std::max<LONG>(1, (w.range_max - w.range_min) / 5); }

// A buddy that shows the number already is left as it is (and its caret
// where the user has it).
void ShowInBuddy(const Window& w) {
  if (!(w.style & UDS_SETBUDDYINT) || !w.buddy) return;
  const std::string digits = std::to_string(w.position);
  const std::u16string text(digits.begin(), digits.end());
  WCHAR shown[32] = {};
  GetWindowTextW(w.buddy, shown, 32);
  if (text != shown) SetWindowTextW(w.buddy, text.c_str());
}

// A buddy showing the position holds what the user may have typed since:
// the control starts from it, as the real one does, when it is a number.
void TakeFromBuddy(Window& w) {
  if (!(w.style & UDS_SETBUDDYINT) || !w.buddy) return;
  WCHAR text[32] = {};
  GetWindowTextW(w.buddy, text, 32);
  const WCHAR* p = text;
  const bool negative = *p == u'-';
  if (negative) ++p;
  if (*p < u'0' || *p > u'9') return;
  long long value = 0;
  // The cap of 2^40 keeps long digit strings from overflowing yet lies above the 32-bit range, so
  // the clamps below still end at the nearest bound.
  for (; *p >= u'0' && *p <= u'9'; ++p) value = std::min<long long>(value * 10 + (*p - u'0'), 1LL << 40);
  // Anything after the digits, as in 12a, leaves the position as it was.
  if (*p) return;
  w.position = Clamp(w, static_cast<LONG>(std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX)));
}

void SendScroll(const Window& w, bool vertical, int code, LONG position) {
  if (!w.parent) return;
  // The message has 16 bits for the position, so 70000 arrives as 4464; a parent with a larger
  // range has to ask the control itself.
  SendMessageW(w.parent, vertical ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(static_cast<SHORT>(position))), reinterpret_cast<LPARAM>(w.self));
}

}  // namespace

// Returns true when the message was answered and r holds the result; on false r is untouched.
// Scroll bars have no case here and are driven by the functions at the end.
bool SpinBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& r) {
  switch (KindOf(w)) {
    case Kind::kUpDown:
      switch (message) {
        case UDM_SETRANGE:
          // The upper bound is in the low word, the reverse of TBM_SETRANGE. The SHORT casts keep
          // the sign, so 0xFFFF means -1.
          w.range_max = static_cast<SHORT>(LOWORD(lparam));
          w.range_min = static_cast<SHORT>(HIWORD(lparam));
          w.position = Clamp(w, w.position);
          r = 0;
          return true;
        case UDM_SETRANGE32:
          w.range_min = static_cast<LONG>(wparam);
          w.range_max = static_cast<LONG>(lparam);
          w.position = Clamp(w, w.position);
          r = 0;
          return true;
        case UDM_GETRANGE:
          r = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(w.range_max), static_cast<WORD>(w.range_min)));
          return true;
        case UDM_GETRANGE32:
          if (wparam) *reinterpret_cast<LONG*>(wparam) = w.range_min;
          if (lparam) *reinterpret_cast<LONG*>(lparam) = w.range_max;
          r = 0;
          return true;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
          const LONG old = w.position;
          w.position = Clamp(w, message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lparam)) : static_cast<LONG>(lparam));
          ShowInBuddy(w);
          // UDM_SETPOS answers in 16 bits without sign: an old position of -1 comes back as 65535,
          // where UDM_SETPOS32 gives -1.
          r = message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(old)) : old;
          return true;
        }
        case UDM_GETPOS: r = static_cast<LRESULT>(static_cast<WORD>(w.position)); return true;
        case UDM_GETPOS32:
          if (lparam) *reinterpret_cast<BOOL*>(lparam) = FALSE;
          r = w.position;
          return true;
        case UDM_SETBUDDY: {
          HWND old = w.buddy;
          // Only the handle is stored; the number reaches the buddy at the next UDM_SETPOS,
          // UDM_SETPOS32 or Scroll step.
          w.buddy = reinterpret_cast<HWND>(wparam);
          r = reinterpret_cast<LRESULT>(old);
          return true;
        }
        case UDM_GETBUDDY: r = reinterpret_cast<LRESULT>(w.buddy); return true;
        default: return false;
      }
    case Kind::kTrackbar:
      switch (message) {
        case TBM_GETPOS: r = w.position; return true;
        case TBM_GETRANGEMIN: r = w.range_min; return true;
        case TBM_GETRANGEMAX: r = w.range_max; return true;
        case TBM_SETPOS: w.position = Clamp(w, static_cast<LONG>(lparam)); r = 0; return true;
        case TBM_SETRANGE:
          w.range_min = static_cast<SHORT>(LOWORD(lparam));
          w.range_max = static_cast<SHORT>(HIWORD(lparam));
          w.position = Clamp(w, w.position);
          r = 0;
          return true;
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX:
          (message == TBM_SETRANGEMIN ? w.range_min : w.range_max) = static_cast<LONG>(lparam);
          w.position = Clamp(w, w.position);
          r = 0;
          return true;
        case TBM_SETPAGESIZE: {
          // Read before the change and through TrackbarPage, so a page size not yet set is
          // reported as the default in use.
          const LONG old = TrackbarPage(w);
          w.page = static_cast<LONG>(lparam);
          r = old;
          return true;
        }
        case TBM_GETPAGESIZE: r = TrackbarPage(w); return true;
        case TBM_SETLINESIZE: r = 1; return true;
        case TBM_GETLINESIZE: r = 1; return true;
        default: return false;
      }
    default: return false;
  }
}

// Returns false when the control is missing, disabled, of another kind or doesn't take the code.
// True doesn't mean that the position moved: it may already be at its bound.
bool Scroll(HWND dialog, int id, int code, int thumb) {
  HWND control = GetDlgItem(dialog, id);
  auto w = WindowOf(control);
  if (!w || (w->style & WS_DISABLED)) return false;
  switch (KindOf(*w)) {
    case Kind::kUpDown: {
      if (code != SB_LINEUP && code != SB_LINEDOWN) return false;
      // Must come before the step, so that a typed 7 steps up to 8 instead of the older position
      // being used.
      TakeFromBuddy(*w);
      // Up moves toward the upper bound, whichever way the range runs.
      const LONG toward = code == SB_LINEUP ? w->range_max : w->range_min;
      const LONG away = code == SB_LINEUP ? w->range_min : w->range_max;
      // One step toward the chosen bound; once there, only UDS_WRAP moves on, to the other bound.
      // For 0 to 10 at 10, up then gives 0; with lower bound 10 and upper 0, up from 10 gives 9.
      if (w->position != toward) w->position += toward > w->position ? 1 : -1;
      else if (w->style & UDS_WRAP) w->position = away;
      ShowInBuddy(*w);
      const bool vertical = !(w->style & UDS_HORZ);
      // Sent after position and buddy are updated, so a handler that asks for either sees the new
      // value.
      SendScroll(*w, vertical, SB_THUMBPOSITION, w->position);
      SendScroll(*w, vertical, SB_ENDSCROLL, w->position);
      return true;
    }
    case Kind::kScrollBar: {
      if (code < SB_LINEUP || code > SB_BOTTOM) return false;
      const bool vertical = (w->style & SBS_VERT) != 0;
      const bool thumbed = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
      // The bar's own position isn't changed here; that is left to the parent, through
      // SetScrollPos.
      SendScroll(*w, vertical, code, thumbed ? thumb : 0);
      SendScroll(*w, vertical, SB_ENDSCROLL, 0);
      return true;
    }
    case Kind::kTrackbar: {
      LONG p = w->position;
      switch (code) {
        case TB_LINEUP: p -= 1; break;
        case TB_LINEDOWN: p += 1; break;
        case TB_PAGEUP: p -= TrackbarPage(*w); break;
        case TB_PAGEDOWN: p += TrackbarPage(*w); break;
        case TB_THUMBTRACK:
        case TB_THUMBPOSITION: p = thumb; break;
        case TB_TOP: p = w->range_min; break;
        case TB_BOTTOM: p = w->range_max; break;
        default: return false;
      }
      // Clamping after the switch covers page overshoot and thumb alike: at 95 in 0 to 100, a page
      // of 20 gives 100.
      w->position = Clamp(*w, p);
      const bool vertical = (w->style & TBS_VERT) != 0;
      const bool thumbed = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
      SendScroll(*w, vertical, code, thumbed ? w->position : 0);
      SendScroll(*w, vertical, TB_ENDTRACK, 0);
      return true;
    }
    default: return false;
  }
}

// A missing control gives 0, the same as a control at 0.
LONG SpinPosition(HWND dialog, int id) {
  auto w = WindowOf(GetDlgItem(dialog, id));
  return w ? w->position : 0;
}

}  // namespace ze::ui

namespace {

std::shared_ptr<ze::ui::Window> Bar(HWND window, int bar) {
  auto w = ze::ui::WindowOf(window);
  // Only scroll bar controls are served; a window's own bars, SB_HORZ and SB_VERT, are refused.
  if (!w || bar != SB_CTL || ze::ui::KindOf(*w) != ze::ui::Kind::kScrollBar) return nullptr;
  return w;
}

}  // namespace

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL) {
  auto w = Bar(window, bar);
  if (!w) return FALSE;
  // Bounds given in reverse are swapped here, unlike in an up-down, where their order decides
  // which way up goes.
  w->range_min = std::min(min, max);
  w->range_max = std::max(min, max);
  w->position = ze::ui::Clamp(*w, w->position);
  return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* min, int* max) {
  auto w = Bar(window, bar);
  if (!w) return FALSE;
  if (min) *min = w->range_min;
  if (max) *max = w->range_max;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL) {
  auto w = Bar(window, bar);
  if (!w) return 0;
  const LONG old = w->position;
  w->position = ze::ui::Clamp(*w, position);
  return old;
}

int GetScrollPos(HWND window, int bar) {
  auto w = Bar(window, bar);
  return w ? w->position : 0;
}
