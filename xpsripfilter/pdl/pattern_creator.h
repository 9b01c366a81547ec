// The painter of petit-page playback: spans (pixel rectangles) painted with
// the current paint source through the output writers, optionally under an
// opacity mask written by the mask source. Sources are solid colours, linear
// and radial gradients and images; gradients and images are painted by the
// pattern-tile brushes, opaque images placed without rotation, skew or tiling
// are copied directly.
#pragma once

#include <memory>

#include "xpsripfilter/pdl/buffer_write.h"
#include "xpsripfilter/pdl/dl_records.h"
#include "xpsripfilter/pdl/output_writers.h"

class PdlGradientObject;
class PdlImageSource;
namespace zeprip_emb {
class RIP_Brush;
}

struct BandRaster {
    BYTE* data = nullptr;
    INT width = 0;   // pixels
    INT height = 0;  // rows
    INT stride = 0;  // bytes per row
    INT bytesPerPixel = 1;  // 1 grey, 4 colour
    BYTE* alpha = nullptr;  // a petit page's alpha plane, width bytes per row
};

class PatternCreator {
public:
    explicit PatternCreator(BandRaster& raster);
    ~PatternCreator();
    PatternCreator(const PatternCreator&) = delete;
    PatternCreator& operator=(const PatternCreator&) = delete;

    // 1 on success (also when nothing is painted); -1 when the creator could
    // not be set up or a step table cannot be had; a writer's failure code
    // otherwise.
    INT FillSpan(INT left, INT top, INT right, INT bottom);
    void SetClipRectangle(INT column, INT row, INT width, INT height, BYTE flag);

    // Sources; each is refused (false) while its slot is in use, or when its
    // object is missing or its brush cannot be had. Colours are raster words
    // as they lie in memory.
    bool SetPaintSolid(const BYTE colour[4], BYTE alpha);
    bool SetSolidMask(BYTE alpha);
    bool SetLinear(bool mask, const dl::LinearSourceRecord& record, const PdlGradientObject* gradient);
    bool SetRadial(bool mask, const dl::RadialSourceRecord& record, const PdlGradientObject* gradient);
    bool SetImage(bool mask, const dl::ImageSourceRecord& record, const PdlImageSource* image);
    void EndPaint();
    void EndMask();
    bool PaintSet() const { return paint_.state != kIdle; }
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
    enum State : INT { kSolid = 0, kImage = 1, kLinear = 2, kRadial = 3, kIdle = 4 };
    struct Slot {
        INT state = kIdle;
        std::unique_ptr<zeprip_emb::RIP_Brush> brush;
        double opacity = 1.0;
        bool opaque = true;
        // False for an untiled image, whose brush writes transparent pixels
        // outside the image, which the direct writer would store.
        bool covers = true;
        const PdlBandedImage* image = nullptr;
    };
    // Where an opaque image placed 1:1 in direction lands on the page.
    struct Placement {
        INT left, top, sourceWidth, sourceHeight, width, height;
    };

    bool SetGradient(bool mask, zeprip_emb::RIP_Brush* brush, const PdlGradientObject* gradient);
    void EndSlot(Slot& slot);
    void Prepare();
    bool Opaque() const { return paint_.opaque && mask_.opaque && !alphaLayer_; }
    bool MaskIsSolid() const { return mask_.state == kIdle || mask_.state == kSolid; }
    INT PaintMask(INT left, INT top, INT right, INT bottom);
    INT PaintSolid(INT left, INT top, INT right, INT bottom);
    INT PaintBrush(INT left, INT top, INT right, INT bottom);
    INT CopyImage(INT left, INT top, INT right, INT bottom);

    BandRaster& raster_;
    XPS_OutputWriterMaker maker_;
    XPS_ImageReaderMaker readers_;
    bool setUp_ = false;
    bool grey_ = false;
    bool alphaLayer_ = false;
    BYTE ruleCode_ = 3;
    bool clipSet_ = false;
    INT clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    Slot paint_;
    Slot mask_;
    UINT value_ = 0;  // solid paint, memory order
    BYTE solidAlpha_ = 255;
    bool prepared_ = false;
    bool fastPaths_ = true;
    bool directCopy_ = false;
    Placement placement_ = {};
    INT paintedRight_ = 0, paintedBottom_ = 0;
};
