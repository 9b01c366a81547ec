#pragma once
// The numbered items of the driver data file, the printer's data-file
// path, and the device-font directory as the user interface sees it.

#include "driver/core/model_layout.h"
#include "platform/base/types.h"

// Item numbers of ReadGeneralDataItem.
constexpr int kItemVersionInfFile = 1;
constexpr int kItemStringResDll = 11;
constexpr int kItemDialogResDll = 12;
constexpr int kItemHelpFile = 51;

// The item's key read from `section` of ZEBJ.DAT, else from [General].
// `path` holds any file name of the driver folder and becomes the path of
// ZEBJ.DAT. Items that name files or modules give only bare names. The
// length read; 0 for an unknown item or a missing key.
DWORD ReadGeneralDataItem(int item, LPCWSTR section, LPWSTR out, DWORD size, LPWSTR path, DWORD pathSize);
// The data file of the printer's driver (driver information level 2); its
// length, 0 with an empty path when it cannot be read.
DWORD GetDriverDataFilePath(LPCWSTR printer, LPWSTR out, DWORD size);

// The device-font directory: rows of 72 bytes (face-name offset turned
// into a pointer, the model's matching font-substitution row at row offset
// 24), rows of code page 932 only on a system whose ANSI code page is 932.
struct UiFontDirectory {
  DWORD count;
  BYTE* rows;  // count rows, then their strings
};
constexpr size_t kDeviceFontRowBytes = 72;
UiFontDirectory* LoadUiFontDirectory(LPCWSTR printer, const ModelEntry* entry);
// The same against any family's substitution rows.
UiFontDirectory* LoadUiFontDirectoryFor(LPCWSTR printer, const FontSubstRow* substitutions, size_t rows);
void FreeUiFontDirectory(UiFontDirectory* directory);
