#pragma once
// What both graphics modules answer alike: the driver-information query, the
// draw-escape answer, the PJL line writer over the module's own spool append
// and the process-wide state of the module entry. The module's own steps
// (its version record, the block freed by DrvDisableDriver) are parameters.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"
#include "platform/system/version.h"

#define DRVQUERY_USERMODE 1u

// Query 1: needed = 4; with a buffer of at least 4 bytes writes 1 and
// answers TRUE. Any other query: FALSE, needed untouched.
BOOL QueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed);

// DrvEnableDriver's handshake: FALSE for an engine older than the NT4 DDI,
// a short record or none; otherwise the record holds the module's table.
BOOL FillDriverEnableData(ULONG engineVersion, ULONG size, DRVENABLEDATA* data, ULONG entries, DRVFN* table);

// TRUE only for QUERYESCSUPPORT (8) asking about code 8.
BOOL DrawEscapeAnswer(ULONG code, ULONG inputSize, const void* input);

// The module's process-wide state: its handle, its one lock and the system
// version read at attach.
struct GdiModuleState {
  HMODULE module;
  OSVERSIONINFOW version;
};
void GdiModuleAttach(HMODULE module);
void GdiModuleDetach();
const GdiModuleState& GdiModule();
void EnterGdiModuleLock();
void LeaveGdiModuleLock();

// DrvDisableDriver: frees the module's one global block through `release`
// and clears the slot.
void ReleaseGdiModuleBlock(void** slot, void (*release)(void*));

// Appends bytes to the module's spool buffer; its result is not looked at.
using SpoolAppend = BOOL (*)(void* pdev, const void* data, DWORD length);
// prefix, then value, then suffix, each skipped when null; TRUE.
BOOL WritePjlLine(void* pdev, SpoolAppend append, const char* prefix, const char* suffix, const char* value);

// The device colour description both modules report in GDIINFO.
void FillDeviceColorInfo(COLORINFO& c);
