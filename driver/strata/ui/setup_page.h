#pragma once
// The setup page of the Strata document sheet (template 100): paper, source
// and media, orientation and its turned variants, the layout type, duplex,
// black and white and the extra switch, the printer picture, the preview,
// the summaries and the saved driver settings. Every change the option
// check must approve is offered to it first; a refused change leaves the
// working DEVMODE as it was.
//
// The list fillers also serve the paper feed dialog and the device page.

#include <vector>

#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

INT_PTR CALLBACK SetupDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Every control from the working DEVMODE; `partial` leaves the driver
// setting combo alone.
void StrataRefreshSetupPage(HWND page, StrataUiState* s, bool partial);

// The paper ids the paper list offers (model rows the finisher allows, then
// the listed user papers); a current paper that is not offered becomes the
// model's default with its size first. The position of dmPaperSize.
int StrataFillPaperSizeCombo(HWND page, StrataUiState* s);
// Kind 0: combo 114 with dmDefaultSource; kind 1: combo 623 with the cover
// tray. Item data: the source row (256 and up the extra sources). The
// position of the current source.
int StrataFillPaperSourceCombo(HWND page, StrataUiState* s, HMODULE strings, int kind);
// Combo 613: "<document paper> -> <output paper>" for each output paper; the
// position of the output paper (268), which an unoffered one leaves for the
// model's default.
int StrataFillOutputPaperCombo(HWND page, StrataUiState* s, int id);
// The page's media list: the model's media but those the machine INI hides.
std::vector<LONG> StrataBuildMediaTypeList(StrataUiState* s);
// 0: combo 116 with the media type (458); 1: combo 625 with the cover media
// (1092). Selects the entry; its position.
int StrataFillMediaTypeCombo(HWND page, StrataUiState* s, int which);
void StrataUpdateLongEdgeFeedCheckbox(HWND page, StrataUiState* s);
// Item 642 is offered: an A3 model feeding paper 1, 9 or 13 (the output
// paper under fit to page) from source 4 or 257.
bool StrataLongEdgeFeedOffered(const StrataUiState* s);

// What a paper list offers, without the combo.
std::vector<WORD> StrataOfferedPapers(StrataUiState* s);
// The source ids of combo 114 (kind 0) or 623 (kind 1) for the state.
std::vector<SHORT> StrataOfferedSources(StrataUiState* s, int kind);
// The items of combos 121 (layout) and 730 (gutter), as item data.
std::vector<int> StrataLayoutItems(const StrataUiState* s);
std::vector<int> StrataGutterItems(const StrataUiState* s);
// The line of item 33: the cover tray's name after string 4400; empty
// without cover print.
std::u16string StrataCoverPrintLine(const StrataUiState* s);
// 1 with message 4117 when the printer prints directly or raw only.
int StrataWarnDirectPrinting(HWND page, StrataUiState* s);
// The driver setting combo (141): filled, a choice handled (true when the
// pages' settings changed), marked modified (the current settings entry).
void StrataFillDriverSettingCombo(HWND page, StrataUiState* s);
bool StrataOnDriverSettingSelected(HWND page, StrataUiState* s);
void StrataMarkDriverSettingModified(HWND page, StrataUiState* s);
// Save as (the name dialog, template 2100) and delete of combo 141.
BOOL StrataSaveDriverSettingAs(HWND page, StrataUiState* s);
BOOL StrataDeleteDriverSetting(HWND page, StrataUiState* s);
INT_PTR CALLBACK StrataDriverSettingNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Item 150: the picture and tray regions for the installed-trays code.
void StrataShowPrinterPicture(HWND page, WORD code, StrataUiState* s);
// Whether the paper is landscape-shaped for the pages-per-sheet grid.
bool StrataIsLandscapeShaped(const StrataDevmode& dm, bool withPaper69);
