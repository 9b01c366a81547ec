#pragma once
// The layout preview (item 30) and the summary texts (items 31-33) of the
// XPS plug-in's pages, from the sheet's DEVMODE and its private part.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"
#include "xpsplugin/settings/xps_sheet_state.h"

// 1 when an N-up cell keeps the sheet's orientation.
BOOL XpsIsNupCellUnrotated(const XpsSheetState* state);
// An edge (1 left, 2 top, 3 right, 4 bottom; 0 none) turned as the cells
// turn it.
int XpsTurnEdge(const XpsSheetState* state, int edge);
// The binding edge and gutter the preview shows.
void XpsBindingForPreview(const XpsSheetState* state, int* edge, int* gutter);
// The punch code (hole factor times edge) and the staple edge.
void XpsFinishingForPreview(const XpsSheetState* state, int* punch, int* staple);
// The fit-to-page scale in per cent of a W x L document on a w x l paper;
// -1 when a length is 0 (nothing to scale by).
int XpsFitScale(LONG W, LONG L, LONG w, LONG l);

// Every setting to item 30, in the order the control expects, then the
// repaint.
void XpsRefreshLayoutPreview(HWND dialog, XpsSheetState* state);
// Item 31: the paper (with the fit paper and scale when fitting).
void XpsShowPaperSizeSummary(HWND dialog, const XpsSheetState* state);
// Item 33: the cover sheet's source, or nothing without cover print.
void XpsShowCoverPrintSummary(HWND dialog, const XpsSheetState* state);
// Item 32: the parts asked for (0x1 paper, source and media; 0x2 quality;
// 0x4 colour), lines ended by CR LF.
void XpsUpdateSettingsSummary(HWND dialog, const XpsSheetState* state, DWORD parts);
std::u16string XpsSettingsSummaryText(const XpsSheetState* state, DWORD parts);
std::u16string XpsPaperSizeSummaryText(const XpsSheetState* state, bool withScale);
