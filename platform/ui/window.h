#pragma once
// Windows without a screen: every window is an object in the handle table
// with its id, class, text, style, parent, children and window words;
// messages are sent, never posted, and go straight to the dialog procedure
// or to the control's own small behaviour. Dialogs are built from their
// templates (platform/ui/dialog_template.h); a modal dialog is answered by
// the next scripted answer a test or host queued (platform/ui/dialog.h).

#include <string>

#include "platform/base/types.h"

typedef struct HWND__* HWND;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef INT_PTR(CALLBACK* DLGPROC)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))

#define WM_DESTROY 0x0002u
#define WM_ACTIVATE 0x0006u
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_CLOSE 0x0010u
#define WM_SETCURSOR 0x0020u  // wParam the window under the pointer
#define WM_CHILDACTIVATE 0x0022u
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_NOTIFY 0x004Eu
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_CTLCOLORSTATIC 0x0138u  // wParam the control's DC, lParam the control
#define WM_USER 0x0400u
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BN_CLICKED 0
#define STN_CLICKED 0
#define BST_UNCHECKED 0
#define BST_CHECKED 1

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define BS_PUSHBUTTON 0x0u
#define BS_DEFPUSHBUTTON 0x1u
#define BS_CHECKBOX 0x2u
#define BS_AUTOCHECKBOX 0x3u
#define BS_RADIOBUTTON 0x4u
#define BS_AUTORADIOBUTTON 0x9u
#define DS_SETFONT 0x40u

// Window words. DWLP_* address a dialog's own words.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define WS_EX_CONTEXTHELP 0x00000400u  // the title bar's help button

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetParent(HWND window);
BOOL IsWindow(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR out, int size);
int GetWindowTextLengthW(HWND window);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// GWLP_WNDPROC of any window but a dialog: its procedure, for a predefined
// control the one that gives its built-in behaviour; setting it subclasses
// the window (the old procedure is answered, for CallWindowProcW).
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Ends a modal dialog: its DialogBox call answers `result` once the
// procedure returns.
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL DestroyWindow(HWND window);
// What a window of a registered class hands back to the system: the
// predefined behaviour (texts, check state, font).
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The window's class name, cut to `size` - 1 characters; the characters
// copied, 0 for no window.
int GetClassNameW(HWND window, LPWSTR out, int size);

namespace ze::ui {

// The class name of a window ("Button", "Edit", "Static", ... for the
// predefined controls).
std::u16string ClassOf(HWND window);
// What a click does: an automatic check box or radio button changes its
// state, then the parent gets WM_COMMAND with BN_CLICKED. False for a
// missing or disabled control.
bool PressButton(HWND dialog, int id);

}  // namespace ze::ui
