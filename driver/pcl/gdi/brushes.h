#pragma once
// Realized brushes: a GDI pattern brush enlarged by the DEVMODE's integer
// factor, at most 24 bits a pixel, with its colour table, the dither rows
// of its style colour, its mask and an id for the printer's pattern cache.
// One block from BRUSHOBJ_pvAllocRbrush: the fixed part, then the pattern
// rows, the colour table, the dither rows and the mask rows.

#include "driver/pcl/gdi/pdev.h"

struct PclRealizedBrush {
  BRUSHOBJ* owner;
  SURFOBJ* target;
  SURFOBJ* pattern;
  SURFOBJ* mask;
  ULONG style;  // a hatch below HS_DDI_MAX
  LONG brushId;
  ULONG patternStride;
  LONG width, height;  // enlarged
  ULONG format;        // BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP
  ULONG bitmapFlags;
  ULONG maskStride;
  ULONG colourCount;
  ULONG colourTable;  // byte positions from the start of the record
  ULONG ditherRows;
  ULONG maskRows;
  LONG maskHeight;  // enlarged rows of the mask, 0 without one
  ULONG ditherStride;
  BYTE bits[1];
};

inline const BYTE* BrushAt(const PclRealizedBrush* b, ULONG position) {
  return reinterpret_cast<const BYTE*>(b) + position;
}
inline const ULONG* BrushColours(const PclRealizedBrush* b) {
  return reinterpret_cast<const ULONG*>(BrushAt(b, b->colourTable));
}

// The enlargement factor for a brush of `style` on this instance (null: 1).
LONG BrushEnlargement(const PclPdev* pdev, ULONG style);
// Bytes of one dither row for a matrix `width` wide: the bits of
// lcm(width, 8) columns, so that every row ends on a whole byte.
ULONG DitherRowBytes(ULONG width);

// The realization of `brush` for `target` (1), or 0 for memory or a pattern
// format it cannot hold.
ULONG PclRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                      ULONG style);
