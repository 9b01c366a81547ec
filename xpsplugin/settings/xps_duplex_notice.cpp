/*
 * Puts up a modal dialog and records in the printer's data whether it may appear again.
 * ShowManualDuplexNotice keeps the state in a struct on its own stack and passes its address to
 * the dialog procedure, which parks it in DWLP_USER for later messages. While the dialog is open
 * the struct owns a second printer handle, and the tick box state reaches the printer only through
 * OK.
 */
#include "xpsplugin/settings/xps_duplex_notice.h"

#include <string>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

constexpr int kText = 2310, kSwitch = 2311;

std::u16string Str(const XpsSheetState* s, UINT id) {
  WCHAR text[256] = {};
  if (s && s->stringModule) LoadStringW(s->stringModule, id, text, 256);
  return text;
}

bool WriteValue(HANDLE printer, LPCWSTR name, DWORD value) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

// Clearing the field makes a second call harmless: OK and Cancel release first, and
// ShowManualDuplexNotice releases again afterwards.
void Release(XpsDuplexNotice* n) {
  if (n && n->printer) {
    ClosePrinter(n->printer);
    n->printer = nullptr;
  }
}

}  // namespace

INT_PTR ShowManualDuplexNotice(HWND page, XpsSheetState* s, SHORT source, BOOL manualDuplex) {
  if (!s || !s->psParam || source != 1 || !manualDuplex) return 0;
  DWORD type = 0, value = 0, needed = 0;
  // Only a successful read of a nonzero value suppresses the dialog. A value that does not exist
  // yet makes the read fail, so the notice is shown.
  if (GetPrinterDataW(s->psParam->hPrinter, const_cast<LPWSTR>(kManualDuplexNoticeValue), &type,
                      reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) == ERROR_SUCCESS &&
      value != 0)
    return 0;
  XpsDuplexNotice notice{s, 11701, 0, kManualDuplexNoticeValue, nullptr};
  const INT_PTR result =
      ResDialogBox(s->dialogModule, 2300, page, ManualDuplexNoticeDlgProc, reinterpret_cast<LPARAM>(&notice));
  // Whatever way the dialog ended, the printer opened for it is closed.
  Release(&notice);
  return result;
}

INT_PTR CALLBACK ManualDuplexNoticeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Some messages arrive before WM_INITDIALOG has stored the pointer, and for them this is null;
  // the handlers below test it for that reason.
  auto* n = reinterpret_cast<XpsDuplexNotice*>(message == WM_INITDIALOG ? lParam
                                                                        : GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      if (!n) return TRUE;
      SetDlgItemTextW(dialog, kSwitch, Str(n->sheet, 11700).c_str());
      SetDlgItemTextW(dialog, IDOK, Str(n->sheet, 2210).c_str());
      if (GetDlgItem(dialog, kText)) SetDlgItemTextW(dialog, kText, Str(n->sheet, n->textId).c_str());
      CheckDlgButton(dialog, kSwitch, n->checked ? BST_CHECKED : BST_UNCHECKED);
      // The switch is offered only to a user who may write the printer's data.
      std::u16string name;
      if (const ze::GlobalBlock info{AllocPrinterInfo(n->sheet->psParam->hPrinter, 2)}) {
        const auto* p = static_cast<const PRINTER_INFO_2W*>(info.get());
        if (p->pPrinterName) name = p->pPrinterName;
      }
      PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE printer = nullptr;
      if (!name.empty() && OpenPrinterW(name.data(), &printer, &access) && printer) {
        // Writing 0 doubles as the permission test, and the handle is kept only if it succeeds.
        // Cancel therefore leaves 0 stored, and the notice comes back next time.
        if (WriteValue(printer, n->valueName, 0))
          n->printer = printer;
        else
          ClosePrinter(printer);
      }
      if (!n->printer) ShowWindow(GetDlgItem(dialog, kSwitch), SW_HIDE);
      return TRUE;
    }
    case WM_COMMAND:
      if (!n) return FALSE;
      switch (LOWORD(wParam)) {
        case kSwitch:
          // OK stores this flag and not the control's state, so the two are brought into step on
          // each click.
          n->checked = !n->checked;
          CheckDlgButton(dialog, kSwitch, n->checked ? BST_CHECKED : BST_UNCHECKED);
          return TRUE;
        case IDOK:
          if (n->printer) WriteValue(n->printer, n->valueName, n->checked ? 1 : 0);
          Release(n);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          Release(n);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
