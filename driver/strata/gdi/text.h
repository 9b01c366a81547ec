#pragma once
// Glyph strings: the engine draws them on the band bitmap in the banding
// model; in the device-surface model the glyphs of a string are composed
// into a one-bit mask over its background rectangle and drawn with one
// masked pattern blit of the foreground brush through the module's own
// blit, which halftones the brush wherever the mask is set.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

BOOL StrataTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                   BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
BOOL DeviceTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                   BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
// ORs the part `c` of a glyph whose whole bitmap lies at `g` into a one-bit
// top-down mask; both rectangles in mask coordinates, c inside g and inside
// the mask.
BOOL OrGlyphBits(const GLYPHBITS* glyph, const RECTL& c, SURFOBJ* mask, const RECTL& g);
// The mask point of the text blit: the background rectangle's left within
// its 32-pixel word (the mask's rows start on one).
inline POINTL TextMaskPoint(const RECTL& background) { return {background.left & 31, 0}; }
