#pragma once
// The caller of the job-information module (the module the capability key
// JobInfoDll names): loaded for the one call, then unloaded.

#include "platform/base/types.h"

// GetPrintingApplication's record: bytes 0-59 the application's name,
// bytes 60-119 the file name of its executable, each zero-terminated.
constexpr DWORD kPrintingApplicationBytes = 120;
constexpr DWORD kPrintingExecutableAt = 60;

// Fills `record` through the module's GetPrintingApplication; TRUE when it
// answered 0. Otherwise (no module, no entry, another answer) the record is
// all zero and FALSE. Both texts end within their halves either way.
BOOL CallJobInfoModule(LPCWSTR modulePath, char (&record)[kPrintingApplicationBytes]);
