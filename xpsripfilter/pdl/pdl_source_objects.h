// The objects behind gradient and image source records: a gradient's stops,
// and an image pattern's planes as a banded image. Both are reference
// counted like every record object; flagWord says whether the source is
// opaque.
#pragma once

#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/pdl/pdl_object_table.h"

// Colour bytes in the order of the raster's colour word in memory.
struct PdlGradientStop {
    BYTE colour[4];
    BYTE alpha;
    double offset;
};

class PdlGradientObject : public PdlRefObject {
public:
    ~PdlGradientObject() override;
    // A gradient of count stops (copied), or null when a block cannot be had.
    static PdlGradientObject* Create(const PdlGradientStop* stops, INT count);

    INT stopCount = 0;
    PdlGradientStop* stops = nullptr;  // PdlAlloc
};

// An image pattern: one colour band (grey or colour) and, optionally, one
// alpha band over the whole image. A band may lack data (an alpha-only mask
// image has a colour band without data).
class PdlImageSource : public PdlImageObject {
public:
    ~PdlImageSource() override;
    // Takes the planes (PdlAlloc blocks, either may be null but not both);
    // grey: one byte per pixel, else four. Null on allocation failure, with
    // the planes freed.
    static PdlImageSource* Create(INT width, INT height, bool grey, BYTE* colourPlane, BYTE* alphaPlane,
                                  double opacity);

    PdlBandedImage image;
    double opacity = 1.0;

private:
    PdlImageBand colourBand_ = {};
    PdlImageBand alphaBand_ = {};
    BYTE* colourPlane_ = nullptr;
    BYTE* alphaPlane_ = nullptr;
};
