#pragma once
// The installed printer options (printer data, mirrored in the machine INI)
// and their DEVMODE fields, the install-time duplex default, the watermark
// definitions of the machine INI, the overlay entries, and the page-range
// and fixed-point parsers the option dialogs share.

#include "platform/base/little_endian.h"
#include "platform/base/types.h"

// The DEVMODE is its bytes (4424 for this driver); offsets count from its
// start, the private part from byte 220.
void ApplyDeviceOptions(HANDLE printer, BYTE* devmode);
void WriteDeviceOptions(HANDLE printer, const BYTE* devmode);
// 0, or 2 when the global default DEVMODE cannot be stored. Mode 2 asks
// for duplex in both stored defaults.
int ApplyInstallDuplexDefault(HANDLE printer, LPCWSTR unused, int mode);

// The pieces of the above, for a family of its own DEVMODE: an installed
// option from the machine INI's ", Device Option" mirror (platform 6 and
// later) or else the printer data; a printer data DWORD; the mirror's key.
BOOL ReadInstalledOption(HANDLE printer, LPCWSTR name, DWORD* value);
BOOL ReadPrinterDataDword(HANDLE printer, LPCWSTR name, DWORD* value);
void WritePrinterDataDword(HANDLE printer, LPCWSTR name, DWORD value);
void WriteInstalledOptionMirror(HANDLE printer, LPCWSTR name, DWORD value);

// The watermark drawing record.
struct WatermarkDefinition {
  SHORT size;   // 1 to 600 points
  SHORT angle;  // -180 to 180
  DWORD color;  // 0 to 0xFFFFFF
  LONG xOffset, yOffset;  // -1000 to 1000
  WCHAR faceName[64];
  WCHAR text[64];
  WCHAR name[20];
  LONG weight;
  BYTE italic;
  BYTE charSet;
  LONG number;  // field 13
  WORD position, frame, jobInfo;
};

// The data file's [WatermarkList] definitions into the machine INI's
// watermark section as "W%07lu", ahead of the user's own; 0.
int ImportDataFileWatermarks(LPCWSTR dataFile, int count);
BOOL ReadWatermarkDefinition(WatermarkDefinition* record, LPCWSTR key);
// One stored value ("%u,%d,%lu,%d,%d,%d,%d,%d,%s,,%s,,,%d,%d,%d") with the
// clamps of the reader; the texts cut at their fields.
void ParseWatermarkValue(WatermarkDefinition* record, LPCWSTR value);
// From the DEVMODE's private part (4204 bytes from byte 220).
BOOL WatermarkDefinitionFromDevmode(WatermarkDefinition* record, LPCWSTR name, const BYTE* privatePart);

// The overlay entry sent to the graphics module.
struct OverlayEntry {
  ze::Le32 overlayId;
  ze::LeI16 macros[3];  // PCL macro ids, -1 ending the list
  ze::Le16 pages;       // 0 every page, 1 first only, 2 odd, 3 even, 4 the bitmap
  ze::Le16 bitmap[64];  // bit n % 16 of word n / 16 for page n
};
static_assert(sizeof(OverlayEntry) == 140);
static_assert(offsetof(OverlayEntry, macros) == 4 && offsetof(OverlayEntry, pages) == 10 &&
              offsetof(OverlayEntry, bitmap) == 12);
BOOL ReadOverlayEntry(OverlayEntry* entry, DWORD overlayId, LPCWSTR section);

// Page ranges: numbers 1 to 999, ranges "a-b" in either order, "a-" to
// 999, separated by ','. 0, 0xFFFF for a syntax error, 0xFFFE for a number
// of 1000 or more.
constexpr WORD kPageRangeSyntax = 0xFFFF;
constexpr WORD kPageRangeTooLarge = 0xFFFE;
WORD ParsePageRangeBitmap(LPCWSTR text, WORD* bitmap);
// Rewrites a valid text canonically ("3-7,10"); `size` characters.
WORD NormalizePageRangeText(LPWSTR text, DWORD size);

// Digits with one '.': the value scaled by 10 to `decimals`. 0, or 1 for
// any other character (the digits read before it in *value, unscaled).
int ParseFixedPointW(LPCWSTR text, int decimals, DWORD* value);
int ParseSignedFixedPointW(LPCWSTR text, int decimals, LONG* value);
int ParseFixedPointShortW(LPCWSTR text, int decimals, WORD* value);
