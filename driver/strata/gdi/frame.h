#pragma once
// The module's frame: its exports and the 25-entry function table handed to
// the engine, in the order the engine is told of them.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

constexpr ULONG kStrataDdiEntries = 25;

extern "C" {
ZE_EXPORT BOOL WINAPI DllMain(HMODULE module, DWORD reason, LPVOID reserved);
ZE_EXPORT BOOL WINAPI DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed);
ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
ZE_EXPORT VOID WINAPI DrvDisableDriver();
// Hosts: the job's DEVMODE of a device (1868 bytes) as it was merged; FALSE
// for anything but a device of this module.
ZE_EXPORT BOOL WINAPI StrataDeviceDevmode(DHPDEV pdev, BYTE* out);
ZE_EXPORT VOID WINAPI StrataFailBandAllocations(ULONG count);
}
