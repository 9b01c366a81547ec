#pragma once
// Logical palettes and the palette device. By default the display is a
// true-colour device: selecting and realizing a palette change no pixel
// and RealizePalette maps nothing. With the palette device on
// (UsePaletteDevice), the display shows 256 colours: 20 fixed ones and
// 236 that foreground palettes claim when they are realized; every colour
// drawn into a colour bitmap becomes the nearest colour the device holds,
// so a picture whose palette was never realized shows in the fixed
// colours. PALETTEINDEX names an entry of the DC's selected palette (the
// 20 fixed colours without one), on either kind of device.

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

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000u | static_cast<WORD>(i)))
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))

// GetDeviceCaps indexes of the palette device.
#define RASTERCAPS 38
#define RC_PALETTE 0x0100
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// Null for a null table, a count of 0 or above 1024.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies up to `count` entries from `start`; the number copied (the
// palette's size when `entries` is null), 0 for an unknown handle.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// The palette the DC had (null the first time). `background` keeps the
// palette from claiming device entries others hold.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// Maps the DC's palette into the device: the number of device entries
// whose colour changed (0 on a true-colour device, and when the palette is
// already realized).
UINT RealizePalette(HDC dc);
// The colour the DC would draw for `colour`.
COLORREF GetNearestColor(HDC dc, COLORREF colour);
// The device's entries; 0 on a true-colour device.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

namespace ze::ui {

// Switches the display between true colour (the default) and the palette
// device; either way the device starts with only its fixed colours.
void UsePaletteDevice(bool on);
bool PaletteDevice();

}  // namespace ze::ui
