/*
 * Shared chores of the driver's dialogs, done as small steps over window messages.
 * SetDirectionOnly and SpinStep belong together: the first narrows a control's range to two
 * positions, the second turns the scroll code and position it sends into +1 or -1. CachedIcon and
 * DestroyCachedIcons share one array of icon handles, filled on demand and emptied in one go.
 */
#include "driver/common/dialogs/dialog_basics.h"

#include "driver/core/language.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"
#include "platform/ui/property_sheet.h"

void SetDialogTexts(HWND dialog, std::initializer_list<DialogText> texts, HMODULE strings) {
  for (const DialogText& t : texts) {
    WCHAR text[256] = {};
    if (GetDlgItem(dialog, t.control) && LoadResString(strings, t.text, text, 256) > 0)
      SetDlgItemTextW(dialog, t.control, text);
  }
}

void SetDialogTitle(HWND dialog, UINT text, HMODULE strings) {
  WCHAR title[256] = {};
  if (LoadResString(strings, text, title, 256) > 0) SetWindowTextW(dialog, title);
}

void SetFontOnDialog(HWND dialog, WPARAM font) {
  if (!font) return;
  SendMessageW(dialog, WM_SETFONT, font, 0);
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM f) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), 0);
        return TRUE;
      },
      static_cast<LPARAM>(font));
}

int FillComboFromStrings(HWND dialog, HMODULE strings, int comboId, int count, UINT first, int wanted) {
  SendDlgItemMessageW(dialog, comboId, CB_RESETCONTENT, 0, 0);
  int found = 0;
  for (int i = 0; i < count; ++i) {
    WCHAR text[129] = {};
    // A string that fails to load is still added, as empty text, so item data i keeps standing for
    // string first + i.
    LoadResString(strings, first + static_cast<UINT>(i), text, 129);
    const LRESULT at = SendDlgItemMessageW(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A sorted combo may place the entry elsewhere than row i, so the row it reports is the one
    // used.
    SendDlgItemMessageW(dialog, comboId, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    if (i == wanted) found = static_cast<int>(at);
  }
  return found;
}

void NotifyParentChanged(HWND dialog) {
  SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
}

void SetDirectionOnly(HWND dialog, int id) {
  HWND w = GetDlgItem(dialog, id);
  if (!w) return;
  WCHAR name[32] = {};
  GetClassNameW(w, name, 32);
  // UDM_SETRANGE takes the upper limit in the low word and the lower in the high word: 0xFFFF0000
  // is 0 over -1.
  if (!lstrcmpiW(name, u"msctls_updown") || !lstrcmpiW(name, u"msctls_updown32"))
    SendMessageW(w, UDM_SETRANGE, 0, static_cast<LPARAM>(0xFFFF0000u));
  else
    SetScrollRange(w, SB_CTL, 0, 1, FALSE);
}

int SpinStep(int code, int position) {
  // Position 0 has to be caught here, ahead of the plain SB_THUMBPOSITION test below.
  if (code == SB_LINEUP || code == SB_PAGEUP || (code == SB_THUMBPOSITION && position == 0)) return 1;
  if (code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_THUMBPOSITION) return -1;
  return 0;
}

namespace {

HICON g_icons[kIconCacheSlots];

}  // namespace

HICON CachedIcon(int slot, HINSTANCE module, WORD iconId) {
  if (slot < 0 || slot >= kIconCacheSlots) return nullptr;
  // The slot alone is the key: once it is filled, iconId and module no longer matter. A failed
  // load is tried again on the next call.
  if (!g_icons[slot]) g_icons[slot] = LoadIconW(module, MAKEINTRESOURCEW(iconId));
  return g_icons[slot];
}

void DestroyCachedIcons() {
  for (HICON& icon : g_icons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
}

RECT DialogItemRect(HWND dialog, int id) {
  RECT r{};
  if (HWND item = GetDlgItem(dialog, id)) GetWindowRect(item, &r);
  return r;
}

HWND HelpTarget(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
    return info ? static_cast<HWND>(info->hItemHandle) : nullptr;
  }
  return reinterpret_cast<HWND>(wparam);
}
