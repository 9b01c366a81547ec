// Band painting: the records of one band's display list drawn into a band
// raster of one byte (grey) or four bytes (colour) per pixel.
//
// The span writers: rectangles, trapezoids, triangles, parallelograms, lines
// and edge pairs become spans painted with the current source, in three clip
// states (none, clipped by the clip mask, writing the clip mask). Paint
// sources are solid colours; gradient, image and mask sources are refused
// (the playback fails) until their brushes exist.
#pragma once

#include "xpsripfilter/pdl/buffer_write.h"
#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/pdl/pdl_page.h"
#include "xpsripfilter/pdl/ternary_rop.h"

struct BandRaster {
    BYTE* data = nullptr;
    INT width = 0;   // pixels
    INT height = 0;  // rows
    INT stride = 0;  // bytes per row
    INT bytesPerPixel = 1;  // 1 grey, 4 colour
    BYTE* alpha = nullptr;  // a petit page's alpha plane, width bytes per row
};

// Paints spans with the current source through the output writers: solid
// paint and mask sources, the clip rectangle, clip bracketing and the rule's
// choice between the normal and the OR pixel writer.
class PatternCreator {
public:
    explicit PatternCreator(BandRaster& raster);
    // 1 on success (also when nothing is painted); -1 when the creator could
    // not be set up; a writer's failure code otherwise.
    INT FillSpan(INT left, INT top, INT right, INT bottom);
    void SetClipRectangle(INT column, INT row, INT width, INT height, BYTE flag);
    // False while the paint slot is in use.
    bool SetPaintSolid(const BYTE colour[4], BYTE alphaFlag);
    // The mask slot; false while it is in use.
    bool SetSolidMask(BYTE alpha);
    void EndPaint();
    void EndMask();
    bool PaintSet() const { return paintSet_; }
    // 0x57 selects the OR writer, 3 the normal one; any other code is 3.
    void SelectRule(BYTE code);
    BYTE RuleCode() const { return ruleCode_; }

    // Clip bracketing: while clipping, spans pass the clip mask (1 bits
    // paint) and the fast paths are off.
    void SetClipMask(const BYTE* mask, INT rowBytes);
    void SetClipping(bool on);
    bool HasClipRectangle() const { return clipSet_; }
    struct ClipRect {
        bool set;
        INT left, top, right, bottom;
    };
    ClipRect SaveClipRectangle() const { return {clipSet_, clipLeft_, clipTop_, clipRight_, clipBottom_}; }
    void RestoreClipRectangle(const ClipRect& r);

private:
    void Prepare();

    BandRaster& raster_;
    XPS_OutputWriterMaker maker_;
    bool setUp_ = false;
    bool grey_ = false;
    bool alphaLayer_ = false;
    BYTE ruleCode_ = 3;
    bool clipSet_ = false;
    INT clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    bool paintSet_ = false;
    UINT value_ = 0;
    BYTE solidAlpha_ = 255;
    double paintOpacity_ = 1.0;
    bool maskSet_ = false;
    double maskOpacity_ = 1.0;
    bool prepared_ = false;
    bool opaque_ = true;
    bool fastPaths_ = true;
    INT paintedRight_ = 0, paintedBottom_ = 0;
};

// The state of one band's playback.
struct PaintContext {
    explicit PaintContext(BandRaster& raster);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    BandRaster& raster;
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
