// Band painting: the records of one band's display list drawn into a band
// raster of one byte (grey) or four bytes (colour) per pixel.
//
// The span writers: rectangles, trapezoids, triangles, parallelograms, lines
// and edge pairs become spans painted with the current source, in three clip
// states (none, clipped by the clip mask, writing the clip mask). Paint and
// mask sources are solid colours, gradients and images; the objects of the
// gradient and image records are found in the page's object table.
#pragma once

#include "xpsripfilter/pdl/buffer_write.h"
#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/pdl/pattern_creator.h"
#include "xpsripfilter/pdl/pdl_page.h"
#include "xpsripfilter/pdl/ternary_rop.h"

// The state of one band's playback.
struct PaintContext {
    PaintContext(BandRaster& raster, const PdlObjectTable* objects);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    BandRaster& raster;
    const PdlObjectTable* objects;  // the page's; null refuses gradient and image sources
    const BYTE* record = nullptr;
    PatternCreator creator;
    INT clipState = 0;  // 0 none, 1 clipped by the mask, 2 writing the mask
    uint16_t ruleIndex = 0;
    uint16_t clipRuleIndex = 119;
    BYTE ruleFlags = 3;
    BYTE combiner = 0;
    RopState rop;
    INT maskRowBytes = 0;  // ((width + 31) >> 5) * 4
    BYTE* clipMasks[2] = {};  // PdlAlloc blocks, bytes per mask row x height
    RopPlane maskTarget;      // the clip mask being written in state 2
};

using BandPaintHandler = bool (*)(PaintContext& context);

// The band painter table: opcode to handler index, and the handlers.
struct BandPaintTableType {
    BYTE index[256];
    BandPaintHandler handlers[32];
};
extern const BandPaintTableType BandPaintTable;

// Paints the band's records in order; false when a handler refused one.
bool PaintBand(LayerRecord& layer, BandRaster& raster, const PdlObjectTable* objects = nullptr);

// The bounds of a walked trapezoid, row by row (17.15 corners; bottom row
// not above the top row). Exposed for tests.
struct EdgeWalker {
    struct Edge {
        long long bound, next, err, increment, small, large, x1;
        bool steep, outer;
    };
    Edge left, right;
    long long F;
    INT rows;  // row steps left
    INT step;  // rows walked so far
    void Start(long long leftTop, long long rightTop, long long leftBottom, long long rightBottom, INT steps);
    // The bounds of the next row; false after the last.
    bool NextRow(INT* l, INT* r);
};
