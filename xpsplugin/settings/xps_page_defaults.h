#pragma once
// The page default loaders: one group of settings put back into the sheet's
// DEVMODE from the model's defaults (source 0) or from the driver setting
// the sheet has loaded (source 1, its saved copies).

#include "platform/base/types.h"

struct XpsSheetState;
struct OemDevmodePart;
struct WatermarkListEntry;

void XpsResetSetupPageDefaults(XpsSheetState* sheet, WORD source);
void XpsResetPaperFeedDefaults(XpsSheetState* sheet, WORD source);
void XpsResetJobOptionDefaults(XpsSheetState* sheet, WORD source);
void XpsResetImagePageDefaults(XpsSheetState* sheet, WORD source);
void XpsResetAdvancedDefaults(XpsSheetState* sheet, WORD source);
// The selected watermark and its name; when it is on, the definition of that
// name in the rebuilt watermark list gives the drawing fields.
void XpsResetWatermarkDefaults(XpsSheetState* sheet, WORD source);
// A watermark definition's name, text, face and drawing fields into the part.
void XpsCopyWatermarkToPart(OemDevmodePart& part, const WatermarkListEntry& definition);
// The six above with source 0, then the overlay mode.
void XpsResetAllPagesToDefaults(XpsSheetState* sheet);
