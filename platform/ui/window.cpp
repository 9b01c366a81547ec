/*
 * Keeps windows as shared objects in the handle table and carries messages to them by direct
 * calls. SendMessageW picks the receiver: a window procedure if there is one, else a dialog
 * procedure, and for what that leaves unhandled, or for a plain control, DefaultBehaviour. Most
 * text and check helpers are thin layers over SendMessageW, so a subclassed control sees them too,
 * while style, id and window words are read and written on the object itself. Parents and children
 * know each other by handle, and Destroy keeps both sides in step.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/strings/wide.h"
#include "platform/ui/paint.h"
#include "platform/ui/window_object.h"

namespace ze::ui {

// The shared pointer keeps the object alive for the caller even if a message sent meanwhile
// removes its handle. A miss sets the last error, so code that must leave it alone looks in the
// handle table directly.
std::shared_ptr<Window> WindowOf(HWND h) {
  auto w = ze::FindHandleAs<Window>(static_cast<HANDLE>(h));
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

HWND CreateChild(HWND parent, const std::u16string& window_class, const std::u16string& text, DWORD id, DWORD style) {
  auto w = std::make_shared<Window>();
  w->window_class = window_class;
  w->text = text;
  w->id = id;
  w->style = style;
  w->parent = parent;
  w->window_procedure = RegisteredClassProcedure(window_class);
  // The handle exists only once the object is in the table, so `self` and the parent's list are
  // filled in afterwards. Children stay in creation order, which GetDlgItem and the radio groups
  // rely on.
  HWND h = static_cast<HWND>(ze::AddHandle(w));
  w->self = h;
  if (auto p = WindowOf(parent)) p->children.push_back(h);
  return h;
}

void Destroy(HWND h) {
  auto w = ze::FindHandleAs<Window>(static_cast<HANDLE>(h));
  if (!w) return;
  // A copy is walked because each child erases itself from this window's list as it goes, which
  // would invalidate iterators over the original.
  std::vector<HWND> children = w->children;
  for (HWND c : children) Destroy(c);
  // Both messages go out while the handle still resolves, so the procedure can still use its
  // window; its children are already gone. A dialog procedure is not called here: DestroyWindow
  // does that.
  if (WNDPROC procedure = w->window_procedure) {
    procedure(h, 0x0002 /* WM_DESTROY */, 0, 0);
    procedure(h, 0x0082 /* WM_NCDESTROY */, 0, 0);
  }
  if (w->dialog_font) DeleteObject(reinterpret_cast<HGDIOBJ>(w->dialog_font));
  if (auto p = ze::FindHandleAs<Window>(static_cast<HANDLE>(w->parent)))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), h), p->children.end());
  ze::RemoveHandle(static_cast<HANDLE>(h));
}

std::u16string ClassOf(HWND window) {
  auto w = WindowOf(window);
  return w ? w->window_class : std::u16string();
}

namespace {

// The automatic radio buttons of `button`'s group lose their check: the
// group runs from the sibling with WS_GROUP at or before it to the next one.
void ClearRadioGroup(const Window& button) {
  // With siblings A (WS_GROUP), B, C (WS_GROUP), D, a press on B walks back to A, clears A and B
  // and stops at C. If no sibling at or before the button has WS_GROUP, the group starts at the
  // first child.
  auto parent = WindowOf(button.parent);
  if (!parent) return;
  const std::vector<HWND>& all = parent->children;
  auto self = std::find(all.begin(), all.end(), button.self);
  if (self == all.end()) return;
  auto first = self;
  while (first != all.begin()) {
    auto w = WindowOf(*first);
    if (w && (w->style & WS_GROUP)) break;
    --first;
  }
  for (auto it = first; it != all.end(); ++it) {
    auto w = WindowOf(*it);
    if (!w) continue;
    // The first button normally has WS_GROUP itself, so only a later one ends the group.
    if (it != first && (w->style & WS_GROUP)) break;
    if (ze::EqualsNoCase(w->window_class, u"Button") && (w->style & 0xF) == BS_AUTORADIOBUTTON)
      w->check = BST_UNCHECKED;
  }
}

}  // namespace

bool PressButton(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  auto w = WindowOf(control);
  if (!w || (w->style & WS_DISABLED)) return false;
  if (ze::EqualsNoCase(w->window_class, u"Button")) {
    // The low four style bits are the button's type, a number and not flags, so it is compared
    // whole.
    DWORD kind = w->style & 0xF;
    if (kind == BS_AUTOCHECKBOX) w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (kind == BS_AUTORADIOBUTTON) {
      // Clearing also unchecks the pressed button, so its own check has to be set afterwards.
      ClearRadioGroup(*w);
      w->check = BST_CHECKED;
    }
  }
  // Sent after the state change, so a handler that asks for the check state reads the new one.
  // Controls of other classes come straight here.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
  return true;
}

namespace {

// What a window does with a message its procedure leaves alone.
LRESULT DefaultBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The control-specific handlers go first, so an answer from them replaces the general one below.
  if (LRESULT r = 0; ControlBehaviour(w, message, wparam, lparam, r)) return r;
  if (LRESULT r = 0; ViewBehaviour(w, message, wparam, lparam, r)) return r;
  switch (message) {
    case WM_SETTEXT:
      w.text = lparam ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string();
      w.sel_start = w.sel_end = 0;
      return TRUE;
    case WM_GETTEXT: {
      if (wparam == 0 || !lparam) return 0;
      auto* out = reinterpret_cast<LPWSTR>(lparam);
      // wparam is the buffer size with the terminator: for a size of 5 and a text of 7 characters,
      // 4 are copied, out[4] becomes 0 and 4 is the answer.
      size_t n = std::min<size_t>(w.text.size(), wparam - 1);
      std::memcpy(out, w.text.data(), n * sizeof(WCHAR));
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w.text.size());
    case BM_SETCHECK: w.check = static_cast<UINT>(wparam); return 0;
    case BM_GETCHECK: return w.check;
    case WM_SETFONT: w.font = wparam; return 0;
    case WM_GETFONT: return static_cast<LRESULT>(w.font);
    case 0x000F /* WM_PAINT */: ValidateWithoutDrawing(w.self); return 0;
    case WM_CLOSE:
      // Closing a dialog acts as its Cancel button; the dialog procedure decides whether to end
      // it. Other windows ignore the message.
      if (w.procedure) SendMessageW(w.self, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    default: return 0;
  }
}

}  // namespace

}  // namespace ze::ui

using ze::ui::WindowOf;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto w = WindowOf(window);
  if (!w) return 0;
  // A window procedure has the final word: nothing falls through to the defaults unless it passes
  // the message on itself.
  if (w->window_procedure) return w->window_procedure(window, message, wparam, lparam);
  if (w->procedure) {
    INT_PTR handled = w->procedure(window, message, wparam, lparam);
    // As on Windows, these answers are the procedure's own result.
    if (message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC) return handled;
    // A nonzero return only says the message was handled; the actual answer is the one stored in
    // the DWLP_MSGRESULT word. Zero goes on to the defaults.
    if (handled) return w->words[DWLP_MSGRESULT / 8];
  }
  return ze::ui::DefaultBehaviour(*w, message, wparam, lparam);
}

// Searches direct children only, and the first match wins if ids repeat. Ids are compared as int,
// so -1 finds a control stored with 0xFFFFFFFF.
HWND GetDlgItem(HWND dialog, int id) {
  auto w = WindowOf(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children)
    if (auto child = WindowOf(c); child && static_cast<int>(child->id) == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wparam, lparam) : 0;
}

int GetDlgCtrlID(HWND window) {
  auto w = WindowOf(window);
  return w ? static_cast<int>(w->id) : 0;
}

HWND GetParent(HWND window) {
  auto w = WindowOf(window);
  return w ? w->parent : nullptr;
}

// Uses the table directly, so asking about a dead handle does not set the last error here.
BOOL IsWindow(HWND window) { return ze::FindHandleAs<ze::ui::Window>(static_cast<HANDLE>(window)) ? TRUE : FALSE; }

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!WindowOf(window)) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR out, int size) {
  if (!out || size <= 0) return 0;
  // Terminated up front, so the caller has an empty string even if the window is missing or its
  // procedure writes nothing.
  out[0] = 0;
  if (!WindowOf(window)) return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int size) {
  // Done before the lookup because a missing control never reaches GetWindowTextW.
  if (out && size > 0) out[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  return control ? static_cast<UINT>(GetWindowTextW(control, out, size)) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

// A missing control answers 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Answers the earlier state, not success: TRUE if the window was disabled before the call. No
// message is sent.
BOOL EnableWindow(HWND window, BOOL enable) {
  auto w = WindowOf(window);
  if (!w) return FALSE;
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  auto w = WindowOf(window);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

namespace {

// The procedure of a predefined control: its built-in behaviour, as a
// subclass passes messages on to it.
LRESULT CALLBACK BuiltInProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Goes to the defaults directly; SendMessageW would call the subclass procedure again and
  // recurse.
  auto w = WindowOf(window);
  return w ? ze::ui::DefaultBehaviour(*w, message, wparam, lparam) : 0;
}

}  // namespace

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return procedure ? procedure(window, message, wparam, lparam) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  auto w = WindowOf(window);
  if (!w) return 0;
  if (index == GWLP_WNDPROC) {
    if (w->procedure || !value) {  // a dialog's procedure is its DWLP_DLGPROC
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // A null `window_procedure` stands for the built-in one. Callers get BuiltInProcedure as a
    // real pointer to chain to, and setting it back stores null again, so the control returns to
    // its unsubclassed state.
    const WNDPROC old = w->window_procedure ? w->window_procedure : BuiltInProcedure;
    const auto procedure = reinterpret_cast<WNDPROC>(value);
    w->window_procedure = procedure == BuiltInProcedure ? nullptr : procedure;
    return reinterpret_cast<LONG_PTR>(old);
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    DWORD& field = index == GWL_STYLE ? w->style : w->ex_style;
    const DWORD old = field;
    field = static_cast<DWORD>(value);
    return old;
  }
  // Word answers null for an index this window does not have, such as 4 or 24; only 0, 8 and 16
  // address the three words.
  LONG_PTR* slot = w->Word(index);
  if (!slot) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR old = *slot;
  *slot = value;
  if (index == GWLP_ID) w->id = static_cast<DWORD>(value);
  return old;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  auto w = WindowOf(window);
  if (!w) return 0;
  if (index == GWLP_WNDPROC)
    return w->procedure ? 0 : reinterpret_cast<LONG_PTR>(w->window_procedure ? w->window_procedure : BuiltInProcedure);
  if (index == GWLP_ID) return w->id;
  if (index == GWL_STYLE) return w->style;
  if (index == GWL_EXSTYLE) return w->ex_style;
  LONG_PTR* slot = w->Word(index);
  return slot ? *slot : 0;
}

// Only records the result and the end flag; the window stays in the table and usable until it is
// destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto w = WindowOf(dialog);
  if (!w || !w->procedure) return FALSE;
  w->ended = true;
  w->result = result;
  return TRUE;
}

int GetClassNameW(HWND window, LPWSTR out, int size) {
  auto w = WindowOf(window);
  if (!w || !out || size <= 0) return 0;
  // One place is kept for the terminator: "Button" with size 4 gives "But" and the answer 3.
  const int n = static_cast<int>(std::min<size_t>(w->window_class.size(), static_cast<size_t>(size - 1)));
  std::copy_n(w->window_class.data(), n, out);
  out[n] = 0;
  return n;
}

BOOL DestroyWindow(HWND window) {
  auto w = WindowOf(window);
  if (!w) return FALSE;
  // The dialog hears WM_DESTROY before Destroy runs, while its controls still exist and can be
  // read.
  if (w->procedure) w->procedure(window, WM_DESTROY, 0, 0);
  ze::ui::Destroy(window);
  return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Answered before the lookup, so it does not depend on the window being found.
  if (message == 0x0081 /* WM_NCCREATE */) return TRUE;  // the window may be made
  auto w = WindowOf(window);
  // Calls the defaults directly, since sending the message would re-enter the procedure that
  // handed it here.
  return w ? ze::ui::DefaultBehaviour(*w, message, wparam, lparam) : 0;
}

