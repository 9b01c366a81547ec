#pragma once
// The setup-side pages of the document sheet: the setup page (template
// 100) with its paper feed dialog (600), and the image page (301). Each
// change goes straight into the DEVMODE being edited; a change that can
// conflict with other options is stored only once the option check has
// accepted it.

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

struct XpsSheetState;

// The document sheet's pages of this folder, added through the host's
// function: the number added.
int XpsAddSetupSidePages(XpsSheetState* sheet);

INT_PTR CALLBACK XpsSetupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK XpsPaperFeedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK XpsImagePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The stored job's name and PIN (template 1100) on the sheet's DEVMODE,
// written only on OK: true when accepted.
bool XpsRunJobTypeDialog(HWND owner, XpsSheetState* sheet);
// The PC environment check (template 1700) on the sheet's device options;
// the creation parameter is the sheet state. 1 on OK; 2 on Cancel, the
// document kind and warning switch put back.
INT_PTR CALLBACK XpsPcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The combination of settings the option check tests, as stored; a caller
// puts the new value in its place.
struct XpsCombination {
  LONG paper, fitPaper;
  SHORT source, media, duplex, bin;
  int layout;
  WORD installed, feedBits;
  DWORD finishing;
};
XpsCombination XpsCurrentCombination(const XpsSheetState* sheet);
// lastChange = (value << 16) | code, then the check: 1 accepted.
INT_PTR XpsCheckChange(HWND page, XpsSheetState* sheet, WORD code, LONG value, const XpsCombination& c);

// The setup page's fillers, the paper feed dialog's combos among them.
void RefreshSetupPage(HWND page, XpsSheetState* sheet, int keepSettingsCombo);
int FillPaperSizeCombo(HWND page, XpsSheetState* sheet);
// kind 0: combo 114 (dmDefaultSource); kind 1: the cover tray combo 623 (coverSource).
int FillPaperSourceCombo(HWND dialog, XpsSheetState* sheet, int kind);
void BuildMediaTypeList(XpsSheetState* sheet);
// cover 0: combo 116 (mediaType); cover 1: combo 625 (coverPrintThick).
void FillMediaTypeCombo(HWND dialog, XpsSheetState* sheet, int cover);
void FillOutputPaperCombo(HWND dialog, XpsSheetState* sheet);
void XpsRefreshSetupPageCombos(HWND page, XpsSheetState* sheet, int changedControl);
int XpsSelectPaperSourceComboItem(HWND dialog, XpsSheetState* sheet, int comboId, SHORT source);
// The source id of a source combo's item data.
SHORT XpsSourceIdOfData(const XpsSheetState* sheet, LONG_PTR data);
// The media id of a media combo's item data (a position among the listed media).
SHORT XpsMediaIdOfData(const XpsSheetState* sheet, LONG_PTR data);
// The printer picture's state word: the installed trays, bit 3 for the
// manual feed of sources 4 and 257 unless the large capacity tray is fitted.
WORD XpsPrinterPictureState(const XpsSheetState* sheet);
void UpdateXpsOrientationPicture(HWND page, XpsSheetState* sheet);
