/*
 * Keeps the behaviour of edits, combo boxes and list boxes, along with the dialog, focus, class
 * and icon calls that surround them. ControlBehaviour takes a message with the control's Window
 * record, changes that record and puts the answer in `r`, returning false for a message it does
 * not handle. TypeText, ChooseComboItem and ChooseListItem act as the user would: they refuse a
 * disabled control, change the record, then report through Notify, which sends the parent
 * WM_COMMAND. The class table is shared under one mutex, the beep and icon counts are atomic, and
 * a single global holds the focus.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/strings/wide.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

// Carries no picture; its type is what lets DestroyIcon tell an icon handle from other handles.
struct Icon final : ze::KernelObject {};

// Guards Classes(). Both are allocated once and not deleted, so they stay usable while other
// static objects are being destroyed at exit.
std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
// Registered classes by their name, folded to upper case.
std::map<std::u16string, WNDPROC>& Classes() {
  static auto* c = new std::map<std::u16string, WNDPROC>;
  return *c;
}
// Folds only a to z, by subtracting 32: "MyClass" becomes "MYCLASS", while an accented letter
// keeps its case and so still tells two names apart.
std::u16string Folded(const std::u16string& s) {
  std::u16string f = s;
  for (char16_t& c : f)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return f;
}
std::atomic<int> g_beeps{0};
std::atomic<size_t> g_icons{0};
HWND g_focus = nullptr;

bool IsCombo(const Window& w) { return ze::EqualsNoCase(w.window_class, u"ComboBox"); }
bool IsList(const Window& w) { return ze::EqualsNoCase(w.window_class, u"ListBox"); }

}  // namespace

// The parent gets the control's id in the low word and the code in the high word: id 5 with code
// 0x0300 arrives as 0x03000005. A control without a parent, or an unknown handle, is passed over
// silently.
void Notify(HWND control, int code) {
  auto w = WindowOf(control);
  if (!w || !w->parent) return;
  SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(control));
}

namespace {

// Fills `*control` even when it returns null. Only the control's own WS_DISABLED bit counts, not
// that of the dialog.
std::shared_ptr<Window> EnabledItem(HWND dialog, int id, HWND* control) {
  *control = GetDlgItem(dialog, id);
  auto w = WindowOf(*control);
  if (!w || (w->style & WS_DISABLED)) return nullptr;
  return w;
}

// WPARAM is unsigned, so an index of -1 turns into a huge number and fails this one comparison as
// well.
bool ValidIndex(const Window& w, WPARAM index) { return index < w.items.size(); }

// The list messages of combo and list boxes (the list-box forms sit at
// other numbers).
bool ListBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& r) {
  const bool combo = IsCombo(w);
  auto text = [&] { return lparam ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string(); };
  // List-box messages are translated to their combo equivalents so that one switch serves both
  // classes. A list box leaves at once with false for a number not in this table.
  UINT m = message;
  if (!combo) {
    switch (message) {
      case LB_ADDSTRING: m = CB_ADDSTRING; break;
      case LB_INSERTSTRING: m = CB_INSERTSTRING; break;
      case LB_DELETESTRING: m = CB_DELETESTRING; break;
      case LB_GETTEXT: m = CB_GETLBTEXT; break;
      case LB_GETTEXTLEN: m = CB_GETLBTEXTLEN; break;
      case LB_FINDSTRINGEXACT: m = CB_FINDSTRINGEXACT; break;
      case LB_SETTOPINDEX: r = 0; return true;
      case LB_RESETCONTENT: m = CB_RESETCONTENT; break;
      case LB_SETCURSEL: m = CB_SETCURSEL; break;
      case LB_GETCURSEL: m = CB_GETCURSEL; break;
      case LB_GETCOUNT: m = CB_GETCOUNT; break;
      case LB_GETITEMDATA: m = CB_GETITEMDATA; break;
      case LB_SETITEMDATA: m = CB_SETITEMDATA; break;
      default: return false;
    }
  }
  switch (m) {
    case CB_ADDSTRING:
      w.items.push_back({text(), 0});
      r = static_cast<LRESULT>(w.items.size() - 1);
      return true;
    case CB_INSERTSTRING: {
      // A negative index appends. With 3 entries, index 3 also appends and 4 gives CB_ERR.
      const size_t at = static_cast<LONG_PTR>(wparam) < 0 ? w.items.size() : static_cast<size_t>(wparam);
      if (at > w.items.size()) {
        r = CB_ERR;
        return true;
      }
      w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(at), {text(), 0});
      // Keeps the same entry selected: with entry 2 selected, inserting at 1 moves the selection
      // to 3. Without a selection, -1 is below every position and stays.
      if (w.selection >= static_cast<int>(at)) ++w.selection;
      r = static_cast<LRESULT>(at);
      return true;
    }
    case CB_DELETESTRING:
      if (!ValidIndex(w, wparam)) {
        r = CB_ERR;
        return true;
      }
      w.items.erase(w.items.begin() + static_cast<std::ptrdiff_t>(wparam));
      // Deleting the selected entry leaves none selected; deleting one before it shifts the index,
      // so selection 3 becomes 2 when entry 1 goes.
      if (w.selection == static_cast<int>(wparam)) w.selection = -1;
      else if (w.selection > static_cast<int>(wparam)) --w.selection;
      r = static_cast<LRESULT>(w.items.size());
      return true;
    case CB_RESETCONTENT:
      w.items.clear();
      w.selection = -1;
      if (combo) w.text.clear();
      r = 0;
      return true;
    case CB_GETCOUNT: r = static_cast<LRESULT>(w.items.size()); return true;
    case CB_GETCURSEL: r = w.selection; return true;
    case CB_SETCURSEL:
      if (!ValidIndex(w, wparam)) {
        // An index out of range, -1 included, clears the selection and answers CB_ERR. The combo's
        // text stays as it was.
        w.selection = -1;
        r = CB_ERR;
        return true;
      }
      w.selection = static_cast<int>(wparam);
      // The field shows the chosen entry. No notification is sent from here; ChooseComboItem adds
      // it for a user's choice.
      if (combo) w.text = w.items[wparam].text;
      r = w.selection;
      return true;
    case CB_GETITEMDATA: r = ValidIndex(w, wparam) ? w.items[wparam].data : CB_ERR; return true;
    case CB_SETITEMDATA:
      if (!ValidIndex(w, wparam)) {
        r = CB_ERR;
        return true;
      }
      w.items[wparam].data = lparam;
      r = TRUE;
      return true;
    default: break;
  }
  switch (m) {
    case CB_GETLBTEXTLEN: r = ValidIndex(w, wparam) ? static_cast<LRESULT>(w.items[wparam].text.size()) : CB_ERR; return true;
    case CB_GETLBTEXT:
      // The caller's buffer holds the entry's length plus its terminator.
      if (!ValidIndex(w, wparam) || !lparam) {
        r = CB_ERR;
        return true;
      }
      std::memcpy(reinterpret_cast<LPWSTR>(lparam), w.items[wparam].text.c_str(),
                  (w.items[wparam].text.size() + 1) * sizeof(WCHAR));
      r = static_cast<LRESULT>(w.items[wparam].text.size());
      return true;
    case CB_FINDSTRINGEXACT: {
      const std::u16string wanted = text();
      const size_t n = w.items.size();
      // The search begins after the given entry and wraps round to it: with 4 entries and a start
      // of 2 it visits 3, 0, 1, 2. An empty list skips the loop, so the remainder by `n` is never
      // taken with zero.
      const size_t from = static_cast<LONG_PTR>(wparam) < 0 ? 0 : static_cast<size_t>(wparam) + 1;
      r = CB_ERR;
      for (size_t k = 0; k < n; ++k) {
        const size_t i = (from + k) % n;
        if (ze::EqualsNoCase(w.items[i].text, wanted)) {
          r = static_cast<LRESULT>(i);
          break;
        }
      }
      return true;
    }
    case CB_GETEDITSEL:
      if (!combo) return false;
      r = MAKELONG(w.sel_start, w.sel_end);
      return true;
    case CB_SETEDITSEL:
      if (!combo) return false;
      w.sel_start = LOWORD(lparam);
      w.sel_end = HIWORD(lparam);
      r = TRUE;
      return true;
    case CB_LIMITTEXT:
      if (!combo) return false;
      w.limit = wparam ? static_cast<DWORD>(wparam) : 0x7FFFFFFE;
      r = TRUE;
      return true;
    default: return false;
  }
}

// Puts `text` in place of the edit's selection; the caret follows it.
void ReplaceSelection(Window& w, const std::u16string& text) {
  // The stored offsets may lie past the end once the text has been shortened, so they are clamped
  // first. A selection of 5 to 8 in a 3-character text becomes 3 to 3, and the new text is
  // appended. Taking the larger of end and start keeps the unsigned `end - at` from wrapping.
  const DWORD at = std::min<DWORD>(w.sel_start, static_cast<DWORD>(w.text.size()));
  const DWORD end = std::min<DWORD>(std::max(w.sel_end, at), static_cast<DWORD>(w.text.size()));
  w.text.replace(at, end - at, text);
  w.sel_start = w.sel_end = at + static_cast<DWORD>(text.size());
}

bool IsEdit(const Window& w) { return ze::EqualsNoCase(w.window_class, u"Edit"); }

}  // namespace

// The order matters: combo and list boxes are settled by ListBehaviour alone, then SpinBehaviour
// may claim a message for any other class, and only then do the edit messages apply.
bool ControlBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& r) {
  if (IsCombo(w) || IsList(w)) return ListBehaviour(w, message, wparam, lparam, r);
  if (SpinBehaviour(w, message, wparam, lparam, r)) return true;
  if (!IsEdit(w)) return false;
  switch (message) {
    case WM_SETTEXT:
      // A program's text counts as unmodified; the dialog hears of it as
      // of typing.
      w.text = lparam ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string();
      w.sel_start = w.sel_end = 0;
      w.modified = false;
      Notify(w.self, EN_UPDATE);
      Notify(w.self, EN_CHANGE);
      r = TRUE;
      return true;
    case EM_REPLACESEL:
      ReplaceSelection(w, lparam ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string());
      Notify(w.self, EN_UPDATE);
      Notify(w.self, EN_CHANGE);
      r = 0;
      return true;
    case EM_GETMODIFY: r = w.modified ? TRUE : FALSE; return true;
    case EM_SETMODIFY:
      w.modified = wparam != 0;
      r = 0;
      return true;
    case EM_GETLIMITTEXT: r = static_cast<LRESULT>(w.limit); return true;
    case EM_SETPASSWORDCHAR:
      w.password_char = static_cast<WCHAR>(wparam);
      // A zero character also drops the password style, after which EM_GETPASSWORDCHAR answers 0
      // and ShownText gives the plain text.
      w.style = wparam ? (w.style | ES_PASSWORD) : (w.style & ~ES_PASSWORD);
      r = 0;
      return true;
    case EM_GETPASSWORDCHAR: r = (w.style & ES_PASSWORD) ? w.password_char : 0; return true;
    case EM_GETSEL:
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = w.sel_start;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = w.sel_end;
      // The return value has 16 bits for each end, so larger offsets are held at 0xFFFF; the full
      // values go out through the pointers.
      r = MAKELONG(std::min<DWORD>(w.sel_start, 0xFFFF), std::min<DWORD>(w.sel_end, 0xFFFF));
      return true;
    case EM_SETSEL: {
      // -1 as the start removes the selection; an end past the text, or
      // -1, is the text's end.
      const DWORD size = static_cast<DWORD>(w.text.size());
      const LONG_PTR start = static_cast<LONG_PTR>(wparam), end = lparam;
      if (start < 0) {
        w.sel_start = w.sel_end;
      } else {
        w.sel_start = std::min<DWORD>(static_cast<DWORD>(start), size);
        w.sel_end = end < 0 ? size : std::min<DWORD>(static_cast<DWORD>(end), size);
        // Ends given in reverse are put in order: 4 and 2 select 2 to 4. In a 5-character text, 0
        // and -1 select 0 to 5.
        if (w.sel_end < w.sel_start) std::swap(w.sel_start, w.sel_end);
      }
      r = 0;
      return true;
    }
    case EM_SETREADONLY:
      w.style = wparam ? (w.style | ES_READONLY) : (w.style & ~ES_READONLY);
      r = TRUE;
      return true;
    case EM_LIMITTEXT:
      w.limit = wparam ? static_cast<DWORD>(std::min<WPARAM>(wparam, 0x7FFFFFFE)) : 0x7FFFFFFE;
      r = 0;
      return true;
    default: return false;
  }
}

WNDPROC RegisteredClassProcedure(const std::u16string& window_class) {
  std::lock_guard<std::mutex> lock(Lock());
  auto it = Classes().find(Folded(window_class));
  return it == Classes().end() ? nullptr : it->second;
}

// Reads and resets in one atomic step, so a beep from another thread is counted either now or in
// the next call.
int TakeBeeps() { return g_beeps.exchange(0); }
size_t LiveIcons() { return g_icons.load(); }

bool ChooseComboItem(HWND dialog, int id, int index) {
  HWND control;
  auto w = EnabledItem(dialog, id, &control);
  if (!w || !IsCombo(*w) || index < 0 || static_cast<size_t>(index) >= w->items.size()) return false;
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(control, CBN_SELCHANGE);
  return true;
}

bool TypeText(HWND dialog, int id, const std::u16string& text) {
  HWND control;
  auto w = EnabledItem(dialog, id, &control);
  // The two low style bits form one value, not separate flags, hence the mask and the comparison.
  // Of the combo boxes, only a drop-down one with an edit field takes typing.
  const bool combo_edit = w && IsCombo(*w) && (w->style & 0x3u) == CBS_DROPDOWN;
  if (!w || (!combo_edit && (!IsEdit(*w) || (w->style & ES_READONLY)))) return false;
  // One character at a time, as typed: each shown to the dialog before it
  // counts (EN_UPDATE), then reported (EN_CHANGE).
  for (char16_t c : text) {
    // Read afresh for each character, since the dialog's handlers may change the text or the
    // selection between two of them.
    const DWORD size = static_cast<DWORD>(w->text.size());
    const DWORD at = std::min<DWORD>(w->sel_start, size);
    const DWORD end = std::min<DWORD>(std::max(w->sel_end, at), size);
    if (c == u'\b') {
      if (at == end && at == 0) continue;
      // With no selection, backspace selects the character before the caret and lets
      // ReplaceSelection remove it: "abc" with the caret at 2 becomes "ac" with the caret at 1. At
      // the very start it does nothing and notifies no one.
      w->sel_start = at == end ? at - 1 : at;
      w->sel_end = end;
      ReplaceSelection(*w, u"");
    } else if (!combo_edit && (w->style & ES_NUMBER) && (c < u'0' || c > u'9')) {
      MessageBeep(0);
      continue;
    } else if (size - (end - at) >= w->limit) {
      // The limit is compared with what remains once the selection is replaced: at limit 5, a full
      // "hello" with two characters selected still takes one more. A refused character is skipped
      // and the rest are still tried.
      Notify(control, EN_MAXTEXT);
      continue;
    } else {
      ReplaceSelection(*w, std::u16string(1, c));
    }
    w->modified = true;
    Notify(control, combo_edit ? CBN_EDITUPDATE : EN_UPDATE);
    Notify(control, combo_edit ? CBN_EDITCHANGE : EN_CHANGE);
  }
  return true;
}

// Choosing the entry already selected notifies again, and a double click reports the selection
// change before LBN_DBLCLK.
bool ChooseListItem(HWND dialog, int id, int index, bool double_click) {
  HWND control;
  auto w = EnabledItem(dialog, id, &control);
  if (!w || !IsList(*w) || index < 0 || static_cast<size_t>(index) >= w->items.size()) return false;
  w->selection = index;
  Notify(control, LBN_SELCHANGE);
  if (double_click) Notify(control, LBN_DBLCLK);
  return true;
}

bool FocusEdit(HWND dialog, int id) {
  HWND control;
  if (!EnabledItem(dialog, id, &control)) return false;
  SetFocus(control);
  return true;
}

bool LeaveEdit(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return false;
  // SetFocus sends an edit's EN_KILLFOCUS itself, so notifying here as well would report it twice.
  // The other branch lets the dialog's leave handling run for a control that did not hold the
  // focus.
  if (g_focus == control) SetFocus(nullptr);
  else Notify(control, EN_KILLFOCUS);
  return true;
}

std::u16string ShownText(HWND dialog, int id) {
  auto w = WindowOf(GetDlgItem(dialog, id));
  if (!w) return {};
  if (IsEdit(*w) && (w->style & ES_PASSWORD)) return std::u16string(w->text.size(), w->password_char);
  return w->text;
}

std::u16string ComboText(HWND dialog, int id, int index) {
  auto w = WindowOf(GetDlgItem(dialog, id));
  if (!w || index < 0 || static_cast<size_t>(index) >= w->items.size()) return {};
  return w->items[static_cast<size_t>(index)].text;
}

// A missing control gives -1, which sets it apart from an empty list at 0. The class is not
// checked, so list boxes can be counted too.
int ComboCount(HWND dialog, int id) {
  auto w = WindowOf(GetDlgItem(dialog, id));
  return w ? static_cast<int>(w->items.size()) : -1;
}

}  // namespace ze::ui

using ze::ui::WindowOf;

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295" when not.
  const std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Set to FALSE first so that each early return reports failure; the returned 0 alone cannot be
  // told from a real zero.
  if (translated) *translated = FALSE;
  auto w = WindowOf(GetDlgItem(dialog, id));
  if (!w) return 0;
  const std::u16string& t = w->text;
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  if (isSigned && i < t.size() && t[i] == u'-') {
    negative = true;
    ++i;
  }
  if (i == t.size()) return 0;
  unsigned long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return 0;
    v = v * 10 + static_cast<unsigned>(t[i] - u'0');
    // Checked after every digit, so `v` stays within 32 bits before the next multiplication by ten
    // and cannot overflow its 64 bits.
    if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  // 2147483648 is accepted only after a minus sign, as the lowest signed value. The negation below
  // is done in 64 bits, where it fits.
  if (isSigned && !negative && v > 0x7FFFFFFFull) return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

namespace {

bool Walk(HWND parent, WNDENUMPROC callback, LPARAM parameter) {
  auto w = WindowOf(parent);
  if (!w) return true;
  // A copy, because the callback may create or destroy windows and so alter the list being walked.
  // Each child is visited before its own children, and one false from the callback ends the whole
  // walk.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) {
    if (!callback(c, parameter)) return false;
    if (!Walk(c, callback, parameter)) return false;
  }
  return true;
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter) {
  if (!callback) return FALSE;
  Walk(parent, callback, parameter);
  return TRUE;
}

HWND SetFocus(HWND window) {
  HWND old = ze::ui::g_focus;
  if (window && !WindowOf(window)) return nullptr;
  if (old == window) return old;
  // Stored before anyone is told, so a handler that calls GetFocus already sees the new window.
  // Edits notify their parents first, then windows with their own procedure get WM_KILLFOCUS and
  // WM_SETFOCUS. A null window just clears the focus.
  ze::ui::g_focus = window;
  auto notifyEdit = [](HWND h, int code) {
    auto w = ze::FindHandleAs<ze::ui::Window>(static_cast<HANDLE>(h));
    if (w && ze::EqualsNoCase(w->window_class, u"Edit")) ze::ui::Notify(h, code);
  };
  if (old) notifyEdit(old, EN_KILLFOCUS);
  if (window) notifyEdit(window, EN_SETFOCUS);
  // Windows of registered classes hear of it themselves.
  auto tell = [](HWND h, UINT message, HWND other) {
    auto w = ze::FindHandleAs<ze::ui::Window>(static_cast<HANDLE>(h));
    if (w && w->window_procedure) SendMessageW(h, message, reinterpret_cast<WPARAM>(other), 0);
  };
  if (old) tell(old, WM_KILLFOCUS, window);
  if (window) tell(window, WM_SETFOCUS, old);
  return old;
}

HWND GetFocus() {
  // A window may be destroyed while it holds the focus; its stale handle is dropped here on the
  // next query.
  if (ze::ui::g_focus && !IsWindow(ze::ui::g_focus)) ze::ui::g_focus = nullptr;
  return ze::ui::g_focus;
}

// Every command except SW_HIDE just sets the visible bit. The result is the earlier visibility,
// not success.
BOOL ShowWindow(HWND window, int command) {
  auto w = WindowOf(window);
  if (!w) return FALSE;
  const BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  w->style = command == SW_HIDE ? (w->style & ~WS_VISIBLE) : (w->style | WS_VISIBLE);
  return was;
}

BOOL IsWindowVisible(HWND window) {
  auto w = WindowOf(window);
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

WORD RegisterClassW(const WNDCLASSW* c) {
  if (!c || !c->lpfnWndProc || !c->lpszClassName || !*c->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(ze::ui::Lock());
  // An existing entry is left untouched, and since names are folded, "Panel" and "PANEL" count as
  // the same class.
  auto [it, added] = ze::ui::Classes().emplace(ze::ui::Folded(c->lpszClassName), c->lpfnWndProc);
  if (!added) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ze::ui::RememberClassBackground(c->lpszClassName, c->hbrBackground);
  return static_cast<WORD>(0xC000 + ze::ui::Classes().size());
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
  if (!name) return FALSE;
  std::lock_guard<std::mutex> lock(ze::ui::Lock());
  return ze::ui::Classes().erase(ze::ui::Folded(name)) ? TRUE : FALSE;
}

// Each call makes a new handle, even for a name loaded before, so each needs its own DestroyIcon
// for LiveIcons to return to its earlier count.
HICON LoadIconW(HINSTANCE, LPCWSTR name) {
  if (!name) return nullptr;
  ++ze::ui::g_icons;
  return static_cast<HICON>(ze::AddHandle(std::make_shared<ze::ui::Icon>()));
}

BOOL DestroyIcon(HICON icon) {
  if (!ze::FindHandleAs<ze::ui::Icon>(static_cast<HANDLE>(icon))) return FALSE;
  ze::RemoveHandle(static_cast<HANDLE>(icon));
  --ze::ui::g_icons;
  return TRUE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
  return controls && controls->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

// Ids in the range without a control are skipped, and a `check` outside the range leaves every
// button in it unchecked.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!WindowOf(dialog)) return FALSE;
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

BOOL MessageBeep(UINT) {
  ++ze::ui::g_beeps;
  return TRUE;
}
