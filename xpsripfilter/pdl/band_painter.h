// Band painting: the records of one band's display list drawn into a band
// raster of one byte (grey) or four bytes (colour) per pixel.
//
// This is the least of the span writers and the pattern creator that
// playback needs: solid paint sources, rectangles, trapezoids, triangles,
// parallelograms, lines and edge pairs, clip rectangles and the OR/normal
// rule choice. Gradient, image and mask sources and clip masks are refused
// (the playback fails) until their writers exist.
#pragma once

#include "xpsripfilter/pdl/buffer_write.h"
#include "xpsripfilter/pdl/pdl_page.h"

struct BandRaster {
    BYTE* data = nullptr;
    INT width = 0;   // pixels
    INT height = 0;  // rows
    INT stride = 0;  // bytes per row
    INT bytesPerPixel = 1;  // 1 grey, 4 colour
};

// Paints spans with the current source through the chosen pixel writer.
class PatternCreator {
public:
    explicit PatternCreator(BandRaster& raster);
    // 1 on success.
    INT FillSpan(INT left, INT top, INT right, INT bottom);
    void SetClipRectangle(INT column, INT row, INT width, INT height, BYTE flag);
    // False while the paint slot is in use.
    bool SetPaintSolid(const BYTE colour[4], BYTE alphaFlag);
    void EndPaint() { paintSet_ = false; }
    bool PaintSet() const { return paintSet_; }
    // 0x57 selects the OR writer, 3 the normal one; any other code is 3.
    void SelectRule(BYTE code);
    BYTE RuleCode() const { return ruleCode_; }

private:
    BandRaster& raster_;
    const BufferWrite* normal_;
    const BufferWrite* orWriter_;
    const BufferWrite* writer_;
    BYTE ruleCode_ = 3;
    bool clipSet_ = false;
    INT clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    bool paintSet_ = false;
    UINT value_ = 0;
};

// The state of one band's playback.
struct PaintContext {
    explicit PaintContext(BandRaster& raster) : raster(raster), creator(raster) {}
    BandRaster& raster;
    const BYTE* record = nullptr;
    PatternCreator creator;
    INT clipState = 0;
    uint16_t ruleIndex = 0;
    BYTE combiner = 0;
};

using BandPaintHandler = bool (*)(PaintContext& context);

// The band painter table: opcode to handler index, and the handlers.
struct BandPaintTableType {
    BYTE index[256];
    BandPaintHandler handlers[32];
};
extern const BandPaintTableType BandPaintTable;

// Paints the band's records in order; false when a handler refused one.
bool PaintBand(LayerRecord& layer, BandRaster& raster);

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
