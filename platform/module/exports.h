#pragma once
// Exports by ordinal. A module that is called by number (GetProcAddress
// with MAKEINTRESOURCEA(n)) exports one table, `ze_exports`, naming the
// exported function behind each number; the loader looks the name up in
// the module itself.

#include "platform/base/types.h"

struct ZeOrdinalExport {
  WORD ordinal;
  const char* name;
};
struct ZeExportTable {
  DWORD version;  // kZeExportTableVersion
  const ZeOrdinalExport* entries;
  DWORD count;
};
constexpr DWORD kZeExportTableVersion = 1;

#define ZE_EXPORT_TABLE_SYMBOL "ze_exports"
#define ZE_DEFINE_ORDINALS(entries)                                                        \
  extern "C" ZE_EXPORT const ZeExportTable ze_exports = {kZeExportTableVersion, entries, \
                                                         static_cast<DWORD>(sizeof(entries) / sizeof((entries)[0]))}
