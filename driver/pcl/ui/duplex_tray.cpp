/*
 * Shows a notice with a check box unless the printer's data already holds a nonzero answer, and
 * stores the new answer there on OK. The question structure carries the state, the text id and the
 * answer between the caller and the dialog procedure. The stored value is what later calls read to
 * decide whether to ask again.
 */
#include "driver/pcl/ui/duplex_tray.h"

#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/property_sheets.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"

namespace {
constexpr int kText = 3910, kBox = 3911;
}  // namespace

void AskDuplexTrayIfNeeded(HWND page, UiState* s, WORD sourceId, int asked) {
  if (sourceId != 1 || !asked || !s) return;
  DWORD type = 0, value = 0, needed = 0;
  // Only a successful read of a nonzero value suppresses the notice. A missing value or a failed
  // read shows it.
  if (GetPrinterDataW(s->printer, const_cast<LPWSTR>(u"DuplexTray"), &type, reinterpret_cast<LPBYTE>(&value),
                      sizeof value, &needed) == ERROR_SUCCESS &&
      value != 0)
    return;
  // The structure can live on the stack because the dialog is modal and ends before this function
  // returns.
  DuplexTrayQuestion q{s, 4243, 0, u"DuplexTray"};
  ResDialogBox(s->dialogs, 3912, page, DuplexTrayDlgProc, reinterpret_cast<LPARAM>(&q));
}

INT_PTR CALLBACK DuplexTrayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the pointer. Some messages arrive earlier, which is why
  // WM_COMMAND tests it.
  auto* q = reinterpret_cast<DuplexTrayQuestion*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      q = reinterpret_cast<DuplexTrayQuestion*>(lparam);
      if (!q || !q->state) return FALSE;
      SetDialogFont(dialog, q->state->dialogFont);
      static const ItemText kTexts[] = {{kBox, 4242}, {IDOK, 2210}, {0xFFFFFFFFu, 0}};
      SetDlgItemTextsFromTable(dialog, kTexts, q->state->strings);
      if (GetDlgItem(dialog, kText)) {
        WCHAR text[512] = {};
        LoadResString(q->state->strings, q->textId, text, 512);
        SetDlgItemTextW(dialog, kText, text);
      }
      CheckDlgButton(dialog, kBox, q->checked ? BST_CHECKED : BST_UNCHECKED);
      return FALSE;
    }
    case WM_COMMAND:
      if (!q) return FALSE;
      switch (LOWORD(wparam)) {
        case kBox:
          // The answer is kept in the structure and the box is drawn from it, so the two agree
          // whether or not the control toggles itself.
          q->checked = q->checked ? 0 : 1;
          CheckDlgButton(dialog, kBox, q->checked ? BST_CHECKED : BST_UNCHECKED);
          return FALSE;
        case IDOK: {
          WCHAR name[64] = {};
          char ansi[64] = {};
          GetPrinterNameWideAndAnsi(q->state, name, 64, ansi, sizeof ansi);
          PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
          HANDLE printer = nullptr;
          // Without the right to change the printer the answer is not kept.
          if (OpenPrinterW(name, &printer, &access)) {
            // An unticked box stores 0, so the notice comes up again next time. Cancel stores
            // nothing.
            SetPrinterDataW(printer, const_cast<LPWSTR>(q->valueName), REG_DWORD, reinterpret_cast<LPBYTE>(&q->checked),
                            sizeof q->checked);
            ClosePrinter(printer);
          }
          EndDialog(dialog, IDOK);
          return FALSE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
