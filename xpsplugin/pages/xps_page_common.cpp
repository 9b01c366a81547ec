/*
 * Gives the plug-in's pages and dialogs their shared window code. A window is tied to its sheet
 * state once, at WM_INITDIALOG, and later messages get that state back from the window itself.
 * Both init paths meet in XpsInitDialog, so pages and modal dialogs are read the same way
 * afterwards. The notification, help and link functions answer messages that a page procedure
 * hands on, and the combo helpers use an entry's item data, not its position, as the key to a
 * choice.
 */
#include "xpsplugin/pages/xps_page_common.h"

#include "driver/core/language.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/window.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/settings/xps_support_link.h"

namespace {

// TRUE keeps EnumChildWindows going; FALSE would stop it after the first control.
BOOL CALLBACK SetFontOn(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), 0);
  return TRUE;
}

}  // namespace

void XpsSetItemTexts(HWND dialog, const XpsItemText* table, HMODULE strings) {
  for (; table && table->item != -1; ++table) {
    // Cleared on each round, so a string that cannot be loaded blanks its item instead of
    // repeating the previous label.
    WCHAR text[256] = {};
    if (strings) LoadResString(strings, table->text, text, 256);
    SetDlgItemTextW(dialog, table->item, text);
  }
}

std::u16string XpsString(const XpsSheetState* s, UINT id) {
  WCHAR text[256] = {};
  if (s && s->stringModule) LoadResString(s->stringModule, id, text, 256);
  return text;
}

XpsSheetState* XpsSheetOf(HWND dialog) {
  return reinterpret_cast<XpsSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

XpsSheetState* XpsInitDialog(HWND dialog, LPARAM lParam, const XpsItemText* labels) {
  // Stored before the tests below, so XpsSheetOf can later return a state whose psParam is null
  // although this function returned null. Procedures have to test both.
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* s = reinterpret_cast<XpsSheetState*>(lParam);
  if (!s || !s->psParam) return nullptr;
  if (s->dialogFont) EnumChildWindows(dialog, SetFontOn, reinterpret_cast<LPARAM>(s->dialogFont));
  XpsSetItemTexts(dialog, labels, s->stringModule);
  return s;
}

XpsSheetState* XpsInitPage(HWND page, LPARAM lParam, const XpsItemText* labels) {
  const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* s = description ? reinterpret_cast<XpsSheetState*>(description->lParam) : nullptr;
  // Kept in the state because a modal dialog opened from a page takes its font from there.
  if (s) s->dialogFont = reinterpret_cast<HANDLE>(SendMessageW(GetParent(page), WM_GETFONT, 0, 0));
  // Passes the state on, not the PROPSHEETPAGEW, so that DWLP_USER means the same for pages and
  // dialogs.
  return XpsInitDialog(page, reinterpret_cast<LPARAM>(s), labels);
}

void XpsOpenHelp(const XpsSheetState* s, DWORD context) {
  if (s && s->helpFile[0]) HtmlHelpW(GetDesktopWindow(), s->helpFile, HH_HELP_CONTEXT, context);
}

void XpsContextHelp(HWND control, const XpsSheetState* s, const ContextHelpId* table) {
  if (s) ShowContextHelpPopup(control, table, s->helpFile);
}

// A dialog procedure cannot return the answer to a notification directly: it goes into
// DWLP_MSGRESULT, and TRUE says that it is there. A code without a case is answered too, with 1.
INT_PTR XpsPageNotify(HWND page, XpsSheetState* s, const NMHDR* header, DWORD helpContext) {
  LONG_PTR result = 1;
  if (!header || !s) return FALSE;
  switch (header->code) {
    case PSN_RESET:
      s->sheetFlags &= ~kSheetConfirmed;
      result = 0;
      break;
    case PSN_APPLY:
      // Set ahead of the callback, so applyChanges already finds the sheet confirmed. The sheet
      // notifies each page it has created, so the callback can run more than once for one OK.
      s->sheetFlags |= kSheetConfirmed;
      if (s->applyChanges) s->applyChanges(s);
      result = PSNRET_NOERROR;
      break;
    case PSN_KILLACTIVE:
      // Zero lets the page lose the activation; a nonzero answer would hold the user on it.
      result = 0;
      break;
    case PSN_HELP:
      XpsOpenHelp(s, helpContext);
      result = 1;
      break;
    default:
      break;
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

bool XpsPageHelp(const XpsSheetState* s, UINT message, WPARAM wParam, LPARAM lParam, const ContextHelpId* table) {
  if (message == WM_HELP) {
    if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
      XpsContextHelp(static_cast<HWND>(info->hItemHandle), s, table);
    return true;
  }
  if (message != WM_CONTEXTMENU) return false;
  if (GetDlgCtrlID(reinterpret_cast<HWND>(wParam)) != kLogoItem) XpsContextHelp(reinterpret_cast<HWND>(wParam), s, table);
  return true;
}

// Run this after the page's items have been shown: XpsShowItem also enables, and would undo the
// read-only state.
void XpsFinishActivation(HWND page, XpsSheetState* s, const int* controls, size_t count) {
  SetUpSupportLink(page, s->psParam->hPrinter, s->modelName);
  if (!s->canEdit)
    for (size_t i = 0; i < count; ++i) XpsEnableItem(page, controls[i], false);
}

void XpsMarkPageChanged(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

// A hidden control that stays enabled can still be reached by its keyboard mnemonic, so both
// states change together.
void XpsShowItem(HWND dialog, int id, bool show) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return;
  ShowWindow(item, show ? SW_SHOW : SW_HIDE);
  EnableWindow(item, show ? TRUE : FALSE);
}

void XpsEnableItem(HWND dialog, int id, bool enable) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable ? TRUE : FALSE);
}

void XpsCheck(HWND dialog, int id, bool checked) { CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED); }
bool XpsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

int XpsAddComboItem(HWND dialog, int id, const std::u16string& text, LONG_PTR data) {
  const auto at =
      static_cast<int>(SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
  // A sorted combo may insert the text anywhere, so the data goes to the index CB_ADDSTRING
  // returned. Its error results are negative and leave no entry to mark.
  if (at >= 0) SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  return at;
}

LONG_PTR XpsSelectedData(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  // Callers take a negative result as "no selection", so item data should not be negative.
  if (at < 0) return -1;
  return SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

// The first match wins. CB_SETCURSEL sends no CBN_SELCHANGE, so selecting here does not start the
// page's selection handler again.
int XpsSelectComboData(HWND dialog, int id, LONG_PTR data) {
  const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return static_cast<int>(i);
    }
  return -1;
}

void XpsResetCombo(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0); }

bool XpsPageLinkMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  if (message == WM_SETCURSOR) {
    const int over = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
    if (over != kLogoItem && over != kSupportLinkItem) return false;
    *result = SetSupportLinkCursor(page);
    return true;
  }
  // For this message the procedure returns the brush itself, not through DWLP_MSGRESULT, so the
  // caller has to return the result unchanged.
  if (message == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kSupportLinkItem) {
    *result = reinterpret_cast<INT_PTR>(PaintSupportLink(reinterpret_cast<HDC>(wParam)));
    return true;
  }
  return false;
}
