#include "psplugin/render/job_name_dialog.h"

#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "psplugin/common/resources_by_language.h"
#include "psplugin/common/spooler_info.h"

namespace {

constexpr WORD kEditUpdate = 0x0400;  // EN_UPDATE
constexpr size_t kJobNameChars = 16;

PsOemDevmode* PartOf(HWND dialog) { return reinterpret_cast<PsOemDevmode*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::u16string FieldText(HWND dialog) {
  WCHAR text[kJobNameChars + 1] = {};
  GetDlgItemTextW(dialog, kJobNameEdit, text, static_cast<int>(kJobNameChars + 1));
  return text;
}

// Only ASCII without the quotation mark: the name goes into a quoted PJL
// value in the printer's single-byte code.
void FilterField(HWND dialog) {
  WCHAR all[256] = {};
  GetDlgItemTextW(dialog, kJobNameEdit, all, 256);
  std::u16string kept;
  bool removed = false;
  for (const WCHAR* p = all; *p; ++p) {
    if (*p > 0x7E || *p < 0x20 || *p == u'"') {
      removed = true;
    } else {
      kept.push_back(*p);
    }
  }
  if (kept.size() > kJobNameChars) {
    kept.resize(kJobNameChars);
    removed = true;
  }
  if (removed) SetDlgItemTextW(dialog, kJobNameEdit, kept.c_str());
}

}  // namespace

int LoadLangString(HMODULE module, UINT id, LPWSTR out, int size) {
  return LoadStringInLanguage(module, id, out, size, GetUserDefaultLangID());
}

INT_PTR ShowJobNameDialog(HMODULE module, UINT template_id, DLGPROC procedure, LPARAM parameter) {
  return DialogBoxInLanguage(module, template_id, nullptr, procedure, parameter, GetUserDefaultLangID());
}

INT_PTR CALLBACK JobNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    if (auto* dm = reinterpret_cast<PsOemDevmode*>(lparam)) {
      WCHAR name[17] = {};
      dm->jobName.copy(name, 17);
      SetDlgItemTextW(dialog, kJobNameEdit, name);
    }
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == kJobNameEdit && code == kEditUpdate) {
    FilterField(dialog);
    return TRUE;
  }
  if (id == IDOK && code == BN_CLICKED) {
    const std::u16string name = FieldText(dialog);
    if (PsOemDevmode* dm = PartOf(dialog)) dm->jobName.set(name.c_str(), kJobNameChars);
    // An empty name keeps the dialog open: there is no way to cancel it.
    if (!name.empty()) EndDialog(dialog, 1);
    return TRUE;
  }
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
