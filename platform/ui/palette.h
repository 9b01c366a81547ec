#pragma once
// Logical palettes: the colour tables that picture controls build from a
// DIB's table. There is no palette device here, so selecting and realizing
// change no pixel; the entries are kept and read back.

#include "platform/base/types.h"
#include "platform/ui/raster_dc.h"

typedef struct HPALETTE__* HPALETTE;

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// Null for a null table, a count of 0 or above 1024.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies up to `count` entries from `start`; the number copied (the
// palette's size when `entries` is null), 0 for an unknown handle.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// The palette the DC had (null the first time).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// The entries mapped: always 0 here.
UINT RealizePalette(HDC dc);
