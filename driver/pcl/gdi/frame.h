#pragma once
// The module's frame: its four exports, the 30-entry DDI table handed to
// the engine, the guard over twenty of those entries and the dispatch to
// the raster or vector body of the instance.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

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
