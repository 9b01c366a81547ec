#pragma once
// Between the palettes and the rasterising DC (platform/ui only).

#include <memory>

#include "platform/ui/palette.h"

namespace ze::ui::palette {

// The pixel (0x00RRGGBB) of entry `index` of a palette handle, or of the
// fixed colours for null; entry 0 past the end.
DWORD EntryPixel(HGDIOBJ palette, UINT index);
// The device colour nearest a pixel: the pixel itself on a true-colour device.
DWORD DevicePixel(DWORD pixel);
bool On();

}  // namespace ze::ui::palette

namespace ze::ui {

// The palette of a rasterising DC; false for another DC. `before` gets the
// palette it had.
bool SelectDrawingPalette(HDC dc, HPALETTE palette, bool background, HPALETTE* before);
// The palette selected into a rasterising DC and whether it is background.
bool DrawingPalette(HDC dc, HPALETTE* palette, bool* background);

}  // namespace ze::ui
