#pragma once
// The resources of the device-font data module ZEBJ_F00 and the glyph sets
// the graphics module carries. All numbers little-endian; the records are
// read through these layouts field by field, never by casting a file buffer
// that has not been checked first.

#include <cstddef>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"

constexpr UINT kFontDirectoryType = 272;  // id 1
constexpr UINT kFontDirectoryId = 1;
constexpr UINT kOutlineDirectoryType = 373;  // id 2: faces printed through their own list
constexpr UINT kOutlineDirectoryId = 2;
constexpr UINT kFontMetricsType = 258;  // one per font, ids from the directory
constexpr UINT kGlyphSetType = 260;     // in ZEBJ_UM: ids 6, 7, 9, 10

// Directory header: record count, then the bytes that follow the header.
struct FontDirectoryHeader {
  ze::Le32 count;
  ze::Le32 bytes;  // resource size - 8
};
static_assert(sizeof(FontDirectoryHeader) == 8);

// One device font. The offsets count from the first record (byte 8 of the
// resource); the loader turns them into pointers in its own copy.
struct DeviceFontRecord {
  ze::Le64 nameOffset;  // UTF-16LE, NUL-terminated
  ze::Le16 glyphSetId;
  ze::Le16 glyphSetVariant;
  ze::Le16 metricsId;
  ze::Le16 codePage;  // 932: kept only under the Japanese ANSI code page
  ze::Le16 vertical;  // 1: the "@" face
  ze::Le16 reserved18;
  ze::Le32 attributes;
  ze::Le64 modelFontRow;  // loader: the model's font-substitution row
  ze::Le64 metrics;       // loader: the loaded metrics block
  ze::Le64 cellTableOffset;
  ze::Le32 cellTableEntries;  // 6-byte entries
  ze::Le32 style;
  ze::Le32 verticalFace;  // record index in the unfiltered directory; 0 or ~0: none
  ze::Le32 typeface;
  char symbolSet[4];
  ze::Le32 reserved68;
};
static_assert(sizeof(DeviceFontRecord) == 72);
static_assert(offsetof(DeviceFontRecord, glyphSetId) == 8 && offsetof(DeviceFontRecord, metricsId) == 12);
static_assert(offsetof(DeviceFontRecord, codePage) == 14 && offsetof(DeviceFontRecord, attributes) == 20);
static_assert(offsetof(DeviceFontRecord, modelFontRow) == 24 && offsetof(DeviceFontRecord, metrics) == 32);
static_assert(offsetof(DeviceFontRecord, cellTableOffset) == 40 && offsetof(DeviceFontRecord, cellTableEntries) == 48);
static_assert(offsetof(DeviceFontRecord, style) == 52 && offsetof(DeviceFontRecord, verticalFace) == 56);
static_assert(offsetof(DeviceFontRecord, typeface) == 60 && offsetof(DeviceFontRecord, symbolSet) == 64);

// Attribute bits.
constexpr DWORD kFontProportional = 0x80;
constexpr DWORD kFontCellAdvances = 0x100;
constexpr DWORD kFontFixedSize = 0x200;
constexpr DWORD kFontMaySubstitute = 0x800;  // offered to the user as a TrueType substitute
constexpr DWORD kFontSubstituteOnly = 0x4000;
constexpr DWORD kFontNeverSubstitutes = 0x10000;
constexpr DWORD kFontSubstitutionResult2 = 0x20000;
constexpr DWORD kFontWeightBold = 0x1000;  // stroke weight 4
// Style bits.
constexpr DWORD kStyleItalic = 0x200;
constexpr DWORD kStyleDbcsItalic = 0x40000;
constexpr DWORD kStyleDbcsBold = 0x80000;

// Metrics block header; the widths follow at 80, the IFIMETRICS and the
// printer's name of the font where the header says.
struct FontMetricsHeader {
  ze::Le32 version;  // 0x00010000
  ze::Le32 size;
  ze::Le32 printerNameOffset;
  ze::Le32 ifiOffset;
  ze::Le32 kerningPairs;
  ze::Le32 kerningOffset;
  BYTE unread[56];
};
static_assert(sizeof(FontMetricsHeader) == 80);
constexpr DWORD kFontMetricsVersion = 0x00010000;
constexpr size_t kSingleByteWidthsOffset = 80;
constexpr size_t kDoubleByteWidthsOffset = 592;
constexpr size_t kDoubleByteWidthCount = 11340;  // 60 lead rows x 189 trail bytes

// Index of a Shift-JIS code in the double-byte width table, -1 outside it.
inline int ShiftJisWidthIndex(BYTE lead, BYTE trail) {
  int row;
  if (lead >= 0x81 && lead <= 0x9F) row = lead - 0x81;
  else if (lead >= 0xE0 && lead <= 0xFC) row = 31 + lead - 0xE0;
  else return -1;
  if (trail < 0x40 || trail > 0xFC) return -1;
  return (trail - 0x40) + 189 * row;
}
