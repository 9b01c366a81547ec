#pragma once
// The page default loaders: one group of settings put back into the sheet's
// DEVMODE from the model's defaults (source 0) or from the driver setting
// the sheet has loaded (source 1, its saved copies).

#include "platform/base/types.h"

struct XpsSheetState;

void XpsResetSetupPageDefaults(XpsSheetState* sheet, WORD source);
void XpsResetPaperFeedDefaults(XpsSheetState* sheet, WORD source);
void XpsResetJobOptionDefaults(XpsSheetState* sheet, WORD source);
void XpsResetImagePageDefaults(XpsSheetState* sheet, WORD source);
void XpsResetAdvancedDefaults(XpsSheetState* sheet, WORD source);
// The selected watermark and its name; the list's drawing fields come with
// the watermark list.
void XpsResetWatermarkDefaults(XpsSheetState* sheet, WORD source);
// The six above with source 0, then the overlay mode.
void XpsResetAllPagesToDefaults(XpsSheetState* sheet);
