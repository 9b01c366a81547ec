#pragma once
// The module's frame: its exports and the 25-entry function table handed to
// the engine, in the order the engine is told of them.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// The engine's function indexes of the table.
enum StrataDdiIndex : ULONG {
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
  INDEX_DrvSendPage = 32,
  INDEX_DrvStartPage = 33,
  INDEX_DrvEndDoc = 34,
  INDEX_DrvStartDoc = 35,
  INDEX_DrvStartBanding = 57,
  INDEX_DrvNextBand = 58,
  INDEX_DrvStretchBltROP = 69,
};
constexpr ULONG kStrataDdiEntries = 25;

extern "C" {
ZE_EXPORT BOOL WINAPI DllMain(HMODULE module, DWORD reason, LPVOID reserved);
ZE_EXPORT BOOL WINAPI DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed);
ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
ZE_EXPORT VOID WINAPI DrvDisableDriver();
// Hosts: the job's DEVMODE of a device (1868 bytes) as it was merged; FALSE
// for anything but a device of this module.
ZE_EXPORT BOOL WINAPI StrataDeviceDevmode(DHPDEV pdev, BYTE* out);
}
