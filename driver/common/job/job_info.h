#pragma once
// The caller of the job-information module (the module the capability key
// JobInfoDll names): loaded for the one call, then unloaded.

#include "platform/base/types.h"

// The printing application's file name through GetPrintingApplication
// (at most size - 1 bytes and a NUL); an empty name when the module or its
// entry is missing. FALSE then.
BOOL CallJobInfoModule(LPCWSTR modulePath, char* application, DWORD size);
