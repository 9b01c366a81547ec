#pragma once
// The module's frame: its four exports, the 30-entry DDI table handed to
// the engine, the guard over twenty of those entries and the dispatch to
// the raster or vector body of the instance.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// The engine's function indexes of the table.
enum DdiIndex : ULONG {
  INDEX_DrvEnablePDEV = 0,
  INDEX_DrvCompletePDEV = 1,
  INDEX_DrvDisablePDEV = 2,
  INDEX_DrvEnableSurface = 3,
  INDEX_DrvDisableSurface = 4,
  INDEX_DrvResetPDEV = 7,
  INDEX_DrvRealizeBrush = 12,
  INDEX_DrvDitherColor = 13,
  INDEX_DrvStrokePath = 14,
  INDEX_DrvFillPath = 15,
  INDEX_DrvStrokeAndFillPath = 16,
  INDEX_DrvPaint = 17,
  INDEX_DrvBitBlt = 18,
  INDEX_DrvCopyBits = 19,
  INDEX_DrvStretchBlt = 20,
  INDEX_DrvTextOut = 23,
  INDEX_DrvEscape = 24,
  INDEX_DrvDrawEscape = 25,
  INDEX_DrvQueryFont = 26,
  INDEX_DrvQueryFontTree = 27,
  INDEX_DrvQueryFontData = 28,
  INDEX_DrvSendPage = 32,
  INDEX_DrvStartPage = 33,
  INDEX_DrvEndDoc = 34,
  INDEX_DrvStartDoc = 35,
  INDEX_DrvGetGlyphMode = 37,
  INDEX_DrvQueryAdvanceWidths = 53,
  INDEX_DrvStartBanding = 57,
  INDEX_DrvNextBand = 58,
  INDEX_DrvStretchBltROP = 69,
};
constexpr ULONG kDdiEntries = 30;

extern "C" {
ZE_EXPORT BOOL WINAPI DllMain(HMODULE module, DWORD reason, LPVOID reserved);
ZE_EXPORT BOOL WINAPI DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed);
ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
ZE_EXPORT VOID WINAPI DrvDisableDriver();
}

// The engine's default glyph set (code points 0..255), from DrvEnableDriver.
const FD_GLYPHSET* DefaultGlyphSet();

// Tests: the next call of the guarded entry with this engine index faults
// inside its body.
void InjectEntryFault(ULONG engineIndex);
