#pragma once
// The bit-block entries: each call goes to the engine (targets that are not
// this module's device surface, and the last fallback), to the engine in
// tiles on the band (raster pages) or to HP-GL/2 fills (vector pages).

#include "driver/pcl/gdi/pdev.h"

// The page limit of a drawing: the clip itself when it is not trivial (its
// bounds saved in `saved`), else a new rectangle clip of the destination
// (`*made` set), narrowed to the printable page. Null, with nothing kept,
// when the destination lies wholly off the page.
CLIPOBJ* LimitClipToPage(PclPdev* pdev, const RECTL* dest, CLIPOBJ* clip, RECTL* saved, bool* made);
// Undoes LimitClipToPage.
void RestoreClip(CLIPOBJ* limited, const RECTL& saved, bool made);
// Tiles of at most `division` pixels for an extent of w x h: a column is
// added while the tiles are wider than high, else a row.
void TileCounts(LONGLONG w, LONGLONG h, LONGLONG division, LONGLONG* columns, LONGLONG* rows);
// With the page scaled, a clip's bounds lowered to the surface size.
void ClampScaledClip(const PclPdev* pdev, SURFOBJ* surface, CLIPOBJ* clip);

BOOL PclBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
// DrvCopyBits: onto the device surface inside the page limit of
// PclBitBlt, then the raster or vector copy.
BOOL PclCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest, POINTL* sourcePoint);
// DrvCopyBits on a raster page: the engine's copy into the band; a 1-bpp
// source copied untranslated onto the 24-bit band leaves only pure black
// and white.
BOOL PclCopyBitsRaster(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                       POINTL* sourcePoint);
// DrvCopyBits on a vector page. A 24-bit bitmap target under a trivial clip
// is inverted to black and white (any ink becomes black); the device
// surface takes the source as a raster image.
BOOL PclCopyBitsVector(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                       POINTL* sourcePoint);
BOOL PclPaintVector(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
// A brush fill of the destination, piece by clip piece.
BOOL VectorBlitBrush(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                     POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
