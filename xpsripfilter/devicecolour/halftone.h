// Ordered dither of the colour-converted page raster into the 1-bit or 2-bit
// planes of the printer. Threshold matrices and level tables come from the
// colour data-table module through the table manager; a set holds owned,
// ready-to-use copies for one resolution class and bit depth.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/devicecolour/halftone_set.h"

// The caller's description of the output of a band.
struct HalftoneLine {
    LONG widthBits;  // pixels x bits per pixel
    LONG lineCount;
    LONG stride;     // output row stride in bytes
    LONG colorants;
    LONG bitsPerPixel;  // 1 or 2
    BYTE* rows[4];      // one per plane; a mono set writes only rows[3]
};

enum HalftoneKind : int { kHalftoneMono = 0, kHalftoneColor = 1 };

// Resolution class of a pair (x << 16) | y: 0 HIGH, 1 NORM, 2 SUPR, 3 RES0.
int HT_ResolutionClass(LONG xResolution, LONG yResolution);

// The dither builders.
class HT_MakeDither {
public:
    virtual ~HT_MakeDither() = default;
    // Threshold matrix with rows extended by 7 columns and thresholds moved
    // through the tone curve (256 bytes).
    bool Build1Bit(const HalftonePlane& source, const BYTE* curve, HalftonePlane* out) const;
    // Unpacked level table, row v being the source row curve[v], and the
    // extended cell matrix. Refuses tables the kernels could not index: fewer
    // than 256 levels, or cells outside the table.
    bool Build2Bit(const HalftonePlane& source, const BYTE* curve, HalftonePlane* out) const;
};

// A set from the table module: kind 1 colour (tone curves: four consecutive
// 256-byte curves, plane order, required) or 0 mono (no curves); 1 or 2 bits
// per pixel. Null when refused.
HalftoneSet* HT_CreateHalftone(int kind, int bitsPerPixel, LONG xResolution, LONG yResolution,
                               const BYTE* toneCurves, HMODULE tableModule);
// Builds a set from a dither source record (the table manager's shape).
HalftoneSet* HT_CreateHalftoneFromSource(int kind, int bitsPerPixel, const HalftoneSet& source,
                                         const BYTE* toneCurves);
void HT_FreeHalftone(HalftoneSet* set);

// Dither `lineCount` lines of `width` pixels starting at column x0 and page
// row y0; 1 done, 0 refused. The colour kernel reads 4-byte pixels, the mono
// kernel 1-byte pixels.
int HT_DitherColorLine(const BYTE* source, LONG width, LONG lineCount, const HalftoneLine* line, LONG x0,
                       LONG y0, const HalftoneSet* set);
int HT_DitherMonoLine(const BYTE* source, LONG width, LONG lineCount, const HalftoneLine* line, LONG x0,
                      LONG y0, const HalftoneSet* set);

// The 5-byte dither-information record for the resolution class and bit
// depth; 1, or 0 when the output or the module is missing or unusable.
int HT_GetDitherInfo(LONG xResolution, LONG yResolution, int bitsPerPixel, BYTE* out, HMODULE tableModule);
