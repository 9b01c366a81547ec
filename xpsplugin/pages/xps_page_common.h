#pragma once
// What every page and dialog of the plug-in does the same way: the sheet
// state kept at DWLP_USER, the label tables, the sheet's font, combo boxes
// whose item data the page put there, the notifications of a sheet page,
// help, and the link text under the page.

#include <string>

#include "driver/common/dialogs/context_help.h"
#include "platform/base/types.h"
#include "platform/spooler/devmode.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/settings/xps_sheet_state.h"

// Model flags of the XPS models' own (the others are the driver core's).
constexpr DWORD kXpsCapOfficeDocument = 0x20000000;
constexpr DWORD kXpsCapMptIsManual = 0x80000000;

// Pairs {item id, string id} ended by item -1.
struct XpsItemText {
  int item;
  UINT text;
};
void XpsSetItemTexts(HWND dialog, const XpsItemText* table, HMODULE strings);
// A string of the sheet's string module (empty when missing).
std::u16string XpsString(const XpsSheetState* sheet, UINT id);

XpsSheetState* XpsSheetOf(HWND dialog);
inline OemDevmodePart* XpsPart(const XpsSheetState* s) { return static_cast<OemDevmodePart*>(s->psParam->pOEMDM); }
inline DEVMODEW* XpsPublic(const XpsSheetState* s) { return s->psParam->pPublicDM; }

// WM_INITDIALOG of a page: the sheet state from the PROPSHEETPAGE, the
// sheet's font on every control, the labels. Null without a state.
XpsSheetState* XpsInitPage(HWND page, LPARAM lParam, const XpsItemText* labels);
// WM_INITDIALOG of a modal dialog: the state is the parameter itself.
XpsSheetState* XpsInitDialog(HWND dialog, LPARAM lParam, const XpsItemText* labels);

// The common notifications of a page (PSN_RESET, PSN_APPLY, PSN_KILLACTIVE,
// PSN_HELP with the page's help context); the message result is stored
// and returned.
INT_PTR XpsPageNotify(HWND page, XpsSheetState* sheet, const NMHDR* header, DWORD helpContext);
void XpsOpenHelp(const XpsSheetState* sheet, DWORD context);
// WM_HELP and WM_CONTEXTMENU: the popup of the control's topic.
void XpsContextHelp(HWND control, const XpsSheetState* sheet, const ContextHelpId* table);
// WM_HELP and WM_CONTEXTMENU of a page (no popup for the logo picture 60);
// false for other messages.
bool XpsPageHelp(const XpsSheetState* sheet, UINT message, WPARAM wParam, LPARAM lParam, const ContextHelpId* table);
// The end of a page's activation: the support link, and on a read-only sheet
// the page's own controls disabled.
void XpsFinishActivation(HWND page, XpsSheetState* sheet, const int* controls, size_t count);
void XpsMarkPageChanged(HWND page);

void XpsShowItem(HWND dialog, int id, bool show);  // shown and enabled, or hidden and disabled
void XpsEnableItem(HWND dialog, int id, bool enable);
void XpsCheck(HWND dialog, int id, bool checked);
bool XpsChecked(HWND dialog, int id);

// Combos: the entry added (item data `data`), the selection's item data
// (-1 when nothing is selected), the entry whose item data is `data`
// selected (its index, or -1 with the selection unchanged).
int XpsAddComboItem(HWND dialog, int id, const std::u16string& text, LONG_PTR data);
LONG_PTR XpsSelectedData(HWND dialog, int id);
int XpsSelectComboData(HWND dialog, int id, LONG_PTR data);
void XpsResetCombo(HWND dialog, int id);

// The logo picture that opens the support address, as the link (70) does.
inline constexpr int kLogoItem = 60;
// WM_SETCURSOR over the logo or the link and WM_CTLCOLORSTATIC of the link:
// the support link's answers in `result`; false for every other message.
bool XpsPageLinkMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);
