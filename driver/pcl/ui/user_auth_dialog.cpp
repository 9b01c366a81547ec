/*
 * Runs the modal dialog that edits the user name, password and logon, guest and save choices of
 * the working DEVMODE. UserAuthDlgProc reads the fields into the static g_work, lets the controls
 * change that copy, and leaves the DEVMODE alone until OK, when Accept writes the fields back.
 * After a click on the logon or guest box, Check, ShowNames and ShowEnables bring the controls in
 * line with g_work. ShowNames must run before ShowEnables, because it finds out whether there is a
 * domain and ShowEnables reads the answer.
 */
#include "driver/pcl/ui/user_auth_dialog.h"

#include <cstring>
#include <memory>

#include "driver/common/dialogs/context_help.h"
#include "driver/core/cap_ini.h"
#include "driver/core/devmode_secrets.h"
#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/protect/protect.h"
#include "platform/system/shell.h"
#include "platform/system/user.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"

namespace {

constexpr DWORD kChars = 256;
constexpr int kAuthHelp = 50;

struct Work {
  UiState* s = nullptr;
  bool logon = false, guest = false, save = false, noDomain = false;
  WCHAR user[kChars] = {};
  WCHAR password[kChars] = {};  // plain: wiped whenever the dialog ends
  bool showing = false;         // texts set by the dialog itself, not typed
};
Work g_work;  // one dialog at a time

// SecureZeroMemory rather than memset or an assignment: the compiler may drop a plain clear of
// memory that is not read again.
void Wipe() { SecureZeroMemory(g_work.password, sizeof g_work.password); }

// Pairs of control id and string id in the language module; the row with 0xFFFFFFFF ends the
// table.
const ItemText kLabels[] = {{3810, 12901}, {3821, 12902}, {3830, 12903}, {3831, 12904}, {3833, 12905},
                            {3840, 12906}, {3841, 12907}, {1, 2210},     {2, 2211},     {50, 2209},
                            {20, 2207},    {0xFFFFFFFFu, 0}};

void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

const ContextHelpId kHelp[] = {{3810, 7320}, {3820, 7320}, {3821, 7320}, {3830, 7330}, {3831, 7340}, {3832, 7340},
                               {3833, 7350}, {3834, 7350}, {3840, 7360}, {3841, 7370}, {0, 0}};

// Fills the name and password fields for the first case that fits: guest, then Windows logon in a
// domain, then saved user, then a suggested name with an empty password. A user without a DNS
// domain name counts as outside a domain, so a set logon flag has no effect on the texts there.
void ShowNames(HWND dialog) {
  WCHAR domain[kChars] = {}, display[kChars] = {};
  ULONG size = kChars;
  const bool haveDomain = GetUserNameExW(NameDnsDomain, domain, &size) != 0;
  if (!haveDomain) domain[0] = 0;
  ULONG displaySize = kChars;
  DWORD n = kChars;
  // GetUserNameW is asked only when there is no display name; if both fail the suggestion is
  // empty.
  if (!GetUserNameExW(NameDisplay, display, &displaySize) && !GetUserNameW(display, &n)) display[0] = 0;
  g_work.noDomain = !haveDomain;
  // SetDlgItemTextW raises EN_UPDATE and EN_CHANGE before it returns. Without this flag the
  // handler would copy the dialog's own texts back, and the placeholder asterisks would become the
  // password.
  g_work.showing = true;
  if (g_work.guest) {
    LoadResString(g_work.s->strings, 12908, g_work.user, kChars);
    Wipe();
    SetDlgItemTextW(dialog, kAuthUserName, g_work.user);
    SetDlgItemTextW(dialog, kAuthPassword, u"");
  } else if (haveDomain && g_work.logon) {
    // The plain password goes as soon as the logon name is chosen; unticking the box later does
    // not bring it back.
    Wipe();
    SetDlgItemTextW(dialog, kAuthUserName, domain);
    SetDlgItemTextW(dialog, kAuthPassword, kAuthPasswordPlaceholder);
  } else if (g_work.save) {
    SetDlgItemTextW(dialog, kAuthUserName, g_work.user);
    SetDlgItemTextW(dialog, kAuthPassword, g_work.password);
  } else {
    SetDlgItemTextW(dialog, kAuthUserName, haveDomain ? domain : display);
    SetDlgItemTextW(dialog, kAuthPassword, u"");
  }
  g_work.showing = false;
}

void ShowEnables(HWND dialog) {
  const bool haveDomain = !g_work.noDomain;
  ShowWindow(GetDlgItem(dialog, kAuthLogonName), haveDomain ? SW_SHOW : SW_HIDE);
  // Name and password can be typed only when neither guest nor an effective logon choice replaces
  // them. With a domain and logon ticked, 3831 to 3834 and the guest box are disabled; without a
  // domain the logon flag is ignored and they stay usable.
  const bool typed = !g_work.guest && !(haveDomain && g_work.logon);
  Enable(dialog, kAuthLogonName, haveDomain && !g_work.guest);
  for (int id = 3831; id <= 3834; ++id) Enable(dialog, id, typed);
  Enable(dialog, kAuthGuest, !(haveDomain && g_work.logon));
}

// Sets the boxes from the flags, so the flags decide whatever the buttons did by themselves.
// CheckDlgButton raises no BN_CLICKED, so this cannot loop back into the handler.
void Check(HWND dialog) {
  CheckDlgButton(dialog, kAuthLogonName, g_work.logon ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kAuthGuest, g_work.guest ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kAuthSave, g_work.save ? BST_CHECKED : BST_UNCHECKED);
}

// Everything is prepared before anything is written: a password that cannot
// be protected leaves the DEVMODE as it was.
bool Accept() {
  DriverDevmode& dm = *g_work.s->working;
  if (g_work.logon && !g_work.noDomain) Wipe();  // the logon session proves the user
  // The password is protected into a scratch DEVMODE first, and only its password field is copied
  // over. The scratch is on the heap and is zeroed before it is freed.
  auto sealed = std::make_unique<DriverDevmode>();
  if (!StoreUserAuthPassword(*sealed, g_work.password)) return false;
  std::memcpy(dm.uaPassword, sealed->uaPassword, sizeof dm.uaPassword);
  SecureZeroMemory(sealed.get(), sizeof *sealed);
  dm.uaUseLogin.set(g_work.logon ? 1 : 0);
  dm.uaGuest.set(g_work.guest ? 1 : 0);
  dm.uaSaveUserInfo.set(g_work.save ? 1 : 0);
  dm.uaNotInDomain.set(g_work.noDomain ? 1 : 0);
  dm.uaUserName.set(g_work.user);
  return true;
}

// The way out once a state is set: the password is wiped before the dialog ends, on OK and Cancel
// alike.
void End(HWND dialog, INT_PTR result) {
  Wipe();
  EndDialog(dialog, result);
}

}  // namespace

INT_PTR CALLBACK UserAuthDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      Wipe();
      // The record is static and outlives the dialog, so flags and name of an earlier run must be
      // cleared.
      g_work = {};
      g_work.s = reinterpret_cast<UiState*>(lparam);
      // Without a state the dialog still opens, but WM_COMMAND then answers only OK and Cancel.
      if (!g_work.s) return TRUE;
      UiState* s = g_work.s;
      WCHAR title[128] = {};
      if (LoadResString(s->strings, 12900, title, 128) > 0) SetWindowTextW(dialog, title);
      SetDialogFont(dialog, s->dialogFont);
      SetDlgItemTextsFromTable(dialog, kLabels, s->strings);
      // These limits hold for typing only, not for texts set by the program; both are well within
      // the kChars buffers.
      SendDlgItemMessageW(dialog, kAuthUserName, EM_LIMITTEXT, 64, 0);
      SendDlgItemMessageW(dialog, kAuthPassword, EM_LIMITTEXT, 31, 0);
      SendDlgItemMessageW(dialog, kAuthPassword, EM_SETPASSWORDCHAR, u'*', 0);
      const DriverDevmode& dm = *s->working;
      g_work.logon = dm.uaUseLogin.get() != 0;
      g_work.guest = dm.uaGuest.get() != 0;
      g_work.save = dm.uaSaveUserInfo.get() != 0;
      dm.uaUserName.copy(g_work.user, kChars);
      if (!ReadUserAuthPassword(dm, g_work.password, kChars)) Wipe();  // another user's: starts empty
      Check(dialog);
      ShowNames(dialog);
      ShowEnables(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (!g_work.s) {
        if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
        return TRUE;
      }
      switch (id) {
        case kAuthLogonName:
        case kAuthGuest:
          // Other notifications from the same button must not flip the flag a second time.
          if (code != BN_CLICKED) return TRUE;
          (id == kAuthGuest ? g_work.guest : g_work.logon) ^= true;
          Check(dialog);
          ShowNames(dialog);
          ShowEnables(dialog);
          return TRUE;
        case kAuthSave:
          if (code == BN_CLICKED) g_work.save = !g_work.save, Check(dialog);
          return TRUE;
        case kAuthUserName:
        case kAuthPassword:
          if (!g_work.showing && (code == EN_CHANGE || code == EN_UPDATE || code == EN_KILLFOCUS)) {
            if (id == kAuthUserName) GetDlgItemTextW(dialog, id, g_work.user, kChars);
            else GetDlgItemTextW(dialog, id, g_work.password, kChars);
          }
          return TRUE;
        case IDOK:
          // When Accept fails the dialog stays open and the DEVMODE is unchanged.
          if (Accept()) End(dialog, IDOK);
          return TRUE;
        case IDCANCEL: End(dialog, IDCANCEL); return TRUE;
        case kAuthHelp:
          HtmlHelpW(dialog, GetDriverHelpFile(g_work.s->printer), HH_HELP_CONTEXT, 7300);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return g_work.s && AnswerContextHelp(message, wparam, lparam, kHelp, GetDriverHelpFile(g_work.s->printer));
    default: return FALSE;
  }
}
