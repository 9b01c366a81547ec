#include "psplugin/ui/job_pin_dialog.h"

#include "platform/protect/protect.h"
#include "platform/system/version.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "psplugin/common/edit_filter.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_messages.h"

namespace {

constexpr size_t kNameChars = 16;
constexpr size_t kPinChars = 4;

const PsUiSheetState* StateOf(HWND dialog) {
  return reinterpret_cast<const PsUiSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

PsOemDevmode* PartOf(const PsUiSheetState* state) {
  return state && state->init ? static_cast<PsOemDevmode*>(state->init->pOEMDM) : nullptr;
}

HANDLE PrinterOf(const PsUiSheetState* state) { return state && state->init ? state->init->hPrinter : nullptr; }

OSVERSIONINFOW Version() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExW(&v);
  return v;
}

bool IsXp() {
  const OSVERSIONINFOW v = Version();
  return v.dwMajorVersion == 5 && v.dwMinorVersion > 0;
}

void Start(HWND dialog, const PsUiSheetState* state) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  ShowTitleHelpButton(dialog);
  SendDlgItemMessageW(dialog, kJobPinName, EM_LIMITTEXT, kNameChars, 0);
  SendDlgItemMessageW(dialog, kJobPinPin, EM_LIMITTEXT, kPinChars, 0);
  const bool local = !IsSharedOrNetworkPrinter(PrinterOf(state));
  if (const PsOemDevmode* part = PartOf(state)) {
    WCHAR name[kNameChars + 1] = {}, pin[kPinChars + 1] = {};
    part->jobName.copy(name, kNameChars + 1);
    part->pin.copy(pin, kPinChars + 1);
    SetDlgItemTextW(dialog, kJobPinName, name);
    SetDlgItemTextW(dialog, kJobPinPin, pin);
    CheckDlgButton(dialog, kJobPinAskName, part->askJobNameAtPrint.get() ? BST_CHECKED : BST_UNCHECKED);
  }
  if (Version().dwMajorVersion >= 6) EnableWindow(GetDlgItem(dialog, kJobPinAskName), FALSE);
  if (!local) {
    CheckDlgButton(dialog, kJobPinAskName, BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, kJobPinAskName), FALSE);
  }
}

// The PIN and then the name, each with its message; the dialog stays open
// on either.
void Accept(HWND dialog) {
  WCHAR name[kNameChars + 1] = {}, pin[kPinChars + 2] = {};
  GetDlgItemTextW(dialog, kJobPinName, name, kNameChars + 1);
  GetDlgItemTextW(dialog, kJobPinPin, pin, kPinChars + 2);
  const bool ask = IsDlgButtonChecked(dialog, kJobPinAskName) == BST_CHECKED;
  size_t digits = 0;
  while (pin[digits] && IsDigitChar(pin[digits])) ++digits;
  if (digits != kPinChars || pin[kPinChars]) {
    ShowResourceMessage(dialog, kPinMessage, 0, MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, kJobPinPin));
    return;
  }
  if (!*name && !ask) {
    ShowResourceMessage(dialog, kJobNameMessage, 0, MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, kJobPinName));
    return;
  }
  if (PsOemDevmode* part = PartOf(StateOf(dialog))) {
    part->jobName.set(name);
    part->pin.set(pin);
    part->askJobNameAtPrint.set(ask ? 1 : 0);
  }
  // The typed PIN does not stay in this stack frame.
  SecureZeroMemory(pin, sizeof pin);
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK PsJobPinDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: Start(dialog, reinterpret_cast<const PsUiSheetState*>(lparam)); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      if (code == EN_UPDATE && (id == kJobPinName || id == kJobPinPin)) {
        ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
        if (id == kJobPinName)
          FilterEditText(dialog, id, IsJobNameChar, kNameChars);
        else
          FilterEditText(dialog, id, IsDigitChar, kPinChars);
        return TRUE;
      }
      if (id == kJobPinAskName && code == BN_CLICKED) {
        if (IsDlgButtonChecked(dialog, kJobPinAskName) == BST_CHECKED && IsXp() && StateOf(dialog))
          ShowAlertOnce(dialog, *StateOf(dialog));
        return TRUE;
      }
      if (id == IDOK) {
        Accept(dialog);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}
