#pragma once
// The common controls a dialog holds, without a screen: combo boxes keep
// their list with item data and a selection, edits their text and
// selection; numbers in item texts, child enumeration, focus, visibility,
// window classes, icons, the common-control start and the beep, which is
// recorded for tests. The ze::ui functions act as a user does: each sends
// the notifications a real control sends.

#include <string>

#include "platform/ui/window.h"

typedef struct HICON__* HICON;
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM parameter);

#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u

#define CB_ERR (-1)
#define CB_GETEDITSEL 0x0140u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_SETCURSEL 0x014Eu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_LIMITTEXT 0x0141u
#define CB_SETEDITSEL 0x0142u
#define CBS_DROPDOWN 0x2u
#define CBN_SELCHANGE 1
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_SELENDOK 9
#define CBN_DROPDOWN 7

#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_RESETCONTENT 0x0184u
#define LB_SETCURSEL 0x0186u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SETTOPINDEX 0x0197u
#define LB_FINDSTRINGEXACT 0x01A2u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_ERR (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_GETMODIFY 0x00B8u
#define EM_SETMODIFY 0x00B9u
#define EM_REPLACESEL 0x00C2u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5u
#define EM_SETPASSWORDCHAR 0x00CCu
#define EM_GETPASSWORDCHAR 0x00D2u
#define EM_SETREADONLY 0x00CFu
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define ES_PASSWORD 0x0020u
#define ES_NUMBER 0x2000u
#define ES_READONLY 0x0800u

#define SW_HIDE 0
#define SW_SHOW 5

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_ICONERROR 0x10u
#define MB_ICONQUESTION 0x20u
#define MB_ICONWARNING 0x30u
#define MB_ICONINFORMATION 0x40u

#define CS_HREDRAW 0x2u
#define CS_VREDRAW 0x1u
#define CS_GLOBALCLASS 0x4000u

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HANDLE hCursor;
  HANDLE hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
#define ICC_WIN95_CLASSES 0xFFu

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
// Every descendant of `parent`, depth first, until the callback answers FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter);
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
// 0 for a class without a name or procedure, or one already registered;
// else an atom. Windows made from templates whose class is registered get
// its procedure.
WORD RegisterClassW(const WNDCLASSW* window_class);
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE instance);
// An icon of a module (or of the system, without one): a handle until
// DestroyIcon. Icons have no pixels here.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
BOOL MessageBeep(UINT type);
// Checks `check` and clears the other buttons from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

namespace ze::ui {

// Beeps since the last take.
int TakeBeeps();
// Icons not destroyed yet.
size_t LiveIcons();
// What a user does: choosing entry `index` of a combo box (CBN_SELCHANGE
// to its dialog) or of a list box (LBN_SELCHANGE; a double click then adds
// LBN_DBLCLK); typing `text` into an edit at its caret, one character at a
// time (EN_UPDATE, then EN_CHANGE; u'\b' erases the selection or the
// character before the caret; a character past the limit is refused with
// EN_MAXTEXT, a non-digit in an ES_NUMBER edit with a beep; typing sets the
// modify flag); typing into the edit field of a CBS_DROPDOWN combo box
// likewise, with CBN_EDITUPDATE and CBN_EDITCHANGE; entering and leaving
// an edit (EN_SETFOCUS, EN_KILLFOCUS).
// False for a missing or disabled control or an index outside the list;
// a read-only edit (ES_READONLY, EM_SETREADONLY) takes no typing.
bool ChooseComboItem(HWND dialog, int id, int index);
bool ChooseListItem(HWND dialog, int id, int index, bool double_click = false);
bool TypeText(HWND dialog, int id, const std::u16string& text);
bool FocusEdit(HWND dialog, int id);
bool LeaveEdit(HWND dialog, int id);
// What the screen would show of a control's text: a password edit
// (ES_PASSWORD) shows one mask character per character typed.
std::u16string ShownText(HWND dialog, int id);
// The entries of a combo box and the selected one (-1 for none).
std::u16string ComboText(HWND dialog, int id, int index);
int ComboCount(HWND dialog, int id);

}  // namespace ze::ui
