#pragma once
// The XPS plug-in's watermark dialogs: the list (template 901) on the
// common list dialog with this module's store, DEVMODE fields and preview,
// and the edit dialog (template 1000) that makes and changes a definition.

#include "driver/common/dialogs/watermark_store.h"
#include "xpsplugin/settings/xps_sheet_state.h"

// The list dialog's parameter is the sheet state; the edit dialog works on
// the definition the list dialog hands it (`XpsRunWatermarkEditDialog`).
INT_PTR CALLBACK XpsWatermarkDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Template 901 on the sheet; true when confirmed.
bool XpsRunWatermarkDialog(HWND owner, XpsSheetState* state);
// Template 1000 on `entry`; true when confirmed (the entry then holds what
// the user set; after Cancel it keeps what the controls wrote so far).
bool XpsRunWatermarkEditDialog(HWND owner, XpsSheetState* state, WatermarkListEntry* entry);

// The preview (item 912) loaded with a definition, as the list and edit
// dialogs show it.
void XpsShowWatermarkInPreview(HWND dialog, const XpsSheetState* state, const WatermarkListEntry& entry);
// The joined names of the information items (bits 1, 2, 4, 8) sent as the
// preview's text.
void XpsShowWatermarkInfoItemsText(HWND dialog, const XpsSheetState* state, const WatermarkListEntry& entry);

// The preview's messages (wParam 0 stores, 1 stores and repaints).
constexpr UINT kWmpPaper = 0x1107, kWmpOffsets = 0x1108, kWmpFont = 0x1109, kWmpAngle = 0x110A, kWmpSize = 0x110B,
               kWmpColour = 0x110D, kWmpText = 0x110F, kWmpPlacement = 0x1123, kWmpClipMargins = 0x1124,
               kWmpPlaceMargins = 0x1125, kWmpFrame = 0x1127;
// The picture module: the preview control takes it by 0x1132.
constexpr UINT kWmpModule = 0x1132;
constexpr int kWatermarkPreviewItem = 912;
