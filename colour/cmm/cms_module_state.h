#pragma once
// What the colour module keeps between calls: the path of its colour table
// module and its own module handle (for its built-in resources). Both are set
// once, by CMS_ModuleStart, and never changed after.

#include "platform/base/types.h"
#include "platform/files/paths.h"

extern char CMS_TablesDllPath[MAX_PATH];
extern HMODULE CMS_ModuleInstance;

// The library's start: the table module's path is this library's folder and
// the file name held in its "IDR_CMDT_DLLNAME" resource. FALSE when that
// resource is missing or unreadable (the library must not be used then).
BOOL CMS_ModuleStart(HMODULE self);
