/*
 * Lets the user name a job at print time and leaves that name in the job's PsOemDevmode.
 * AskJobNameAndPin decides whether to ask and passes the devmode's address through
 * ShowJobNameDialog to JobNameDlgProc, which keeps it in DWLP_USER and writes the name straight
 * into it on OK. ReadJobNameAndPin must therefore run after the dialog has closed. The module for
 * the error text travels separately, in a thread-local variable.
 */
#include "psplugin/render/job_name_dialog.h"

#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "psplugin/common/edit_filter.h"
#include "psplugin/common/resources_by_language.h"
#include "psplugin/common/spooler_info.h"

namespace {

constexpr size_t kJobNameChars = 16;

PsOemDevmode* PartOf(HWND dialog) { return reinterpret_cast<PsOemDevmode*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::u16string FieldText(HWND dialog) {
  WCHAR text[kJobNameChars + 1] = {};
  // The size passed includes the terminator, so 17 lets all 16 characters of a name through.
  GetDlgItemTextW(dialog, kJobNameEdit, text, static_cast<int>(kJobNameChars + 1));
  return text;
}

void FilterField(HWND dialog) { FilterEditText(dialog, kJobNameEdit, IsJobNameChar, kJobNameChars); }

// The module whose texts the dialog shows; set for the dialog's run on
// this thread.
thread_local HMODULE t_dialog_module = nullptr;

}  // namespace

int LoadLangString(HMODULE module, UINT id, LPWSTR out, int size) {
  return LoadStringInLanguage(module, id, out, size, GetUserDefaultLangID());
}

INT_PTR ShowJobNameDialog(HMODULE module, UINT template_id, DLGPROC procedure, LPARAM parameter) {
  // The previous module is put back afterwards, so a dialog opened from within another on this
  // thread does not change where the outer one loads its message.
  HMODULE outer = t_dialog_module;
  t_dialog_module = module;
  const INT_PTR result =
      DialogBoxInLanguage(module, template_id, nullptr, procedure, parameter, GetUserDefaultLangID());
  t_dialog_module = outer;
  return result;
}

void PlaceCentredTopmost(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  // On a screen 1920 wide a window 300 wide gets x = (1920 - 300) / 2 = 810. This call leaves the
  // stacking order alone; the next changes only that.
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

INT_PTR CALLBACK JobNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    if (auto* dm = reinterpret_cast<PsOemDevmode*>(lparam)) {
      WCHAR name[17] = {};
      dm->jobName.copy(name, 17);
      SetDlgItemTextW(dialog, kJobNameEdit, name);
    }
    // EM_LIMITTEXT restricts what the user enters, not text set by the program.
    SendDlgItemMessageW(dialog, kJobNameEdit, EM_LIMITTEXT, kJobNameChars, 0);
    PlaceCentredTopmost(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == kJobNameEdit) {
    // The name is ASCII: no composed input.
    ImmAssociateContext(reinterpret_cast<HWND>(lparam), nullptr);
    if (code == EN_UPDATE) FilterField(dialog);
    return TRUE;
  }
  if (id == IDOK && code == BN_CLICKED) {
    const std::u16string name = FieldText(dialog);
    // Stored before the check for an empty name, so OK on an empty field also empties the
    // devmode's name until a later OK fills it.
    if (PsOemDevmode* dm = PartOf(dialog)) dm->jobName.set(name.c_str(), kJobNameChars);
    if (!name.empty()) {
      EndDialog(dialog, 1);
      return TRUE;
    }
    // An empty name keeps the dialog open: there is no way to cancel it.
    WCHAR text[600] = {};
    LoadLangString(t_dialog_module, kInputJobNameString, text, 600);
    MessageBoxW(dialog, text, nullptr, MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, kJobNameEdit));
    return TRUE;
  }
  // Other commands, IDCANCEL from the Esc key among them, are taken as handled without ending the
  // dialog.
  return TRUE;
}

PsJobSecret AskJobNameAndPin(HANDLE printer, PsOemDevmode& dm, HMODULE module) {
  if (dm.askJobNameAtPrint.get() != 0) {
    std::vector<BYTE> info = PrinterInfoOf(printer, 2);
    const DWORD attributes = info.empty() ? 0 : reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Attributes;
    if (!info.empty() && !(attributes & (PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK)))
      ShowJobNameDialog(module, kJobNameDialog, JobNameDlgProc, reinterpret_cast<LPARAM>(&dm));
  }
  return ReadJobNameAndPin(dm);
}
