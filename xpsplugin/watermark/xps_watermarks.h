#pragma once
// The XPS plug-in's watermark definitions: what the common store needs of
// this module (the module INI and its sections, the model's defaults, the
// job-information switch and text) and the store's operations on a sheet.

#include "driver/common/dialogs/watermark_store.h"
#include "xpsplugin/settings/xps_sheet_state.h"

// Section string of the custom colours in the module's own table.
constexpr UINT kStrCustomColorsSection = 2045;

WatermarkStoreTable XpsWatermarkTable(const XpsSheetState* state);
// A field of the model's defaults by its key ("UDwFontSize"); `fallback`
// for a key the block does not have.
LONG XpsNamedDefault(const XpsModelDefaults& defaults, const char16_t* key, LONG fallback);
// 0 when loaded, 1 when memory ran out.
int XpsLoadWatermarkList(XpsSheetState* state);
bool XpsSaveWatermarkList(XpsSheetState* state);
void XpsMakeDefaultWatermark(const XpsSheetState* state, WatermarkListEntry* entry);
void XpsMakeJobInfoWatermark(const XpsSheetState* state, WatermarkListEntry* entry);
// 1 when the list changed. A definition whose text or face holds a comma
// or a line break is refused (0): it could not be stored whole.
int XpsStoreWatermarkDefinition(XpsSheetState* state, WatermarkListEntry* definition);
// The colour chooser's 16 custom colours in the module INI.
void XpsLoadCustomColors(DWORD (&colors)[16]);
bool XpsSaveCustomColors(const DWORD (&colors)[16]);
