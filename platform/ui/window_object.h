#pragma once
// The window object behind an HWND (inside this area only).

#include <memory>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace ze::ui {

struct ComboItem {
  std::u16string text;
  LONG_PTR data = 0;
};

struct Window final : ze::KernelObject {
  HWND self = nullptr;
  HWND parent = nullptr;
  std::vector<HWND> children;
  std::u16string window_class;
  std::u16string text;
  DWORD id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  UINT check = BST_UNCHECKED;
  WPARAM font = 0;
  DLGPROC procedure = nullptr;  // dialogs only
  HINSTANCE instance = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  LONG_PTR words[3] = {};  // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
  LONG_PTR user_data = 0;  // GWLP_USERDATA
  WNDPROC window_procedure = nullptr;  // windows of a registered class
  // Combo boxes: the list and its selection; edits: the selection.
  std::vector<ComboItem> items;
  int selection = -1;
  DWORD sel_start = 0, sel_end = 0;
  // Edits: the typing limit and the modify flag.
  DWORD limit = 0x7FFFFFFE;
  bool modified = false;
  WCHAR password_char = u'*';  // shown for each character of an ES_PASSWORD edit
  // Up-down controls, scroll bars and trackbars: range, position, page.
  LONG range_min = 0, range_max = 100, position = 0, page = 0;
  HWND buddy = nullptr;
  // Dialogs: the font their template names (owned, deleted with the
  // dialog) and its base units, the pixels of 4 x 8 dialog units.
  HFONT dialog_font = nullptr;
  int base_x = 0, base_y = 0;
  // Drop-down combo boxes: the list's height from the template and
  // whether it is dropped; list boxes and combo lists: the first row shown.
  int list_height = 0;
  bool dropped = false;
  int top_index = 0;
  // Statics: the picture STM_SETIMAGE or STM_SETICON gave (not owned).
  HANDLE image = nullptr;
  UINT image_type = 0;

  LONG_PTR* Word(int index) {
    if (index == GWLP_USERDATA) return &user_data;
    // Dialogs' own words, or the extra bytes of a registered class's window.
    if ((procedure || window_procedure) && index >= 0 && index % 8 == 0 && index / 8 < 3) return &words[index / 8];
    return nullptr;
  }
};

std::shared_ptr<Window> WindowOf(HWND h);
HWND CreateChild(HWND parent, const std::u16string& window_class, const std::u16string& text, DWORD id, DWORD style);
// What a control does with a message its procedure leaves alone: the combo
// box and edit messages (platform/ui/controls.cpp); false for any other.
bool ControlBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
// Up-down controls, scroll bars and trackbars (platform/ui/spin.cpp).
// What tab controls, dropped combo lists and static pictures show
// (platform/ui/view_messages.cpp).
bool ViewBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
bool SpinBehaviour(Window& w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
// WM_COMMAND with `code` from the control to its parent.
void Notify(HWND control, int code);
// The window procedure of a registered class, or null.
WNDPROC RegisteredClassProcedure(const std::u16string& window_class);
// Removes the window and its children from the table (windows of
// registered classes get WM_DESTROY and WM_NCDESTROY first).
void Destroy(HWND h);
// The background brush a class was registered with (platform/ui/paint.cpp).
void RememberClassBackground(const std::u16string& window_class, HANDLE brush);

}  // namespace ze::ui
