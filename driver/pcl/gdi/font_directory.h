#pragma once
// The device fonts of a vector instance: the two directories of the font
// data module copied into memory, each font linked to its metrics and to the
// model's font-substitution row. Every offset, count and index of the
// resources is checked against its resource before it is used; a resource
// that fails any check fails the whole load.

#include "driver/core/model_layout.h"
#include "driver/pcl/fontdata/font_resources.h"
#include "platform/base/types.h"

struct LoadedFont {
  const DeviceFontRecord* record;  // in the directory's copy
  LPCWSTR name;
  const FontSubstRow* modelRow;  // or null
  const BYTE* metrics;           // own copy, or null
  DWORD metricsSize;
  const BYTE* cellTable;  // or null
};

struct DeviceFontDirectory {
  DWORD count;        // usable records of directory 1
  DWORD secondCount;  // records of directory 2
  DWORD substituteCount;  // records with attribute 0x4000
  BYTE* records;      // directory 1 after its header, the kept records moved to the front
  BYTE* secondRecords;
  LoadedFont* fonts;  // count entries
  LoadedFont* second;  // secondCount entries
};

// One resource: its bytes or null.
using ResourceReader = const BYTE* (*)(void* context, UINT type, UINT id, DWORD* size);

// The directory from resource bytes: `ansiCodePage` decides the Japanese
// records, `model` (or null) gives the font rows. Null on any bad resource
// or a failed allocation, with nothing left allocated.
DeviceFontDirectory* ParseDeviceFontDirectory(ResourceReader read, void* context, UINT ansiCodePage,
                                              const ModelEntry* model);
void FreeDeviceFontDirectory(DeviceFontDirectory* directory);

// The printer's font data module (its driver data file), loaded for the
// time of the call.
DeviceFontDirectory* LoadDeviceFontDirectory(HANDLE printer, const ModelEntry* model);
// A resource of a loaded module, or null when it is missing.
const BYTE* LoadResourceData(HMODULE module, UINT id, UINT type, DWORD* size);

// A metrics block whose offsets and counts lie inside it; a double-byte
// proportional font (code page 932 without a fixed double-byte pitch) also
// carries its Shift-JIS widths.
bool ValidFontMetrics(const BYTE* data, DWORD size, WORD codePage);
// A serialized glyph set whose header, runs and handles lie inside it and
// agree with each other.
bool ValidGlyphSet(const BYTE* data, DWORD size);
