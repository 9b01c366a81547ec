/*
 * Paints rectangles of a band raster with a solid colour, a gradient or an image, optionally
 * through a mask. Paint and mask each have a slot that must be idle before a new source is set;
 * EndPaint and EndMask empty it again. FillSpan drives the work: it has Prepare combine the
 * opacities after a change, clips the rectangle, paints the mask if it is not solid, then the
 * paint. A solid colour or a plainly placed image can bypass the pixel writers when no clipping,
 * mask brush or special rule is in force.
 */
#include "xpsripfilter/pdl/pattern_creator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "xpsripfilter/pdl/pattern_steps.h"
#include "xpsripfilter/pdl/pdl_source_objects.h"
#include "xpsripfilter/pdl/emb_gradient_brushes.h"
#include "xpsripfilter/pdl/emb_image_brush.h"

namespace {

// Swaps the byte order of a colour word: 0x11223344 becomes 0x44332211.
UINT Reversed(UINT w) { return __builtin_bswap32(w); }

// Gradient brushes speak colour words with the first raster byte highest;
// the raster takes them in memory order.
class ReversedColourWriter : public XPS_OutputWriter {
public:
    explicit ReversedColourWriter(XPS_OutputWriter* writer) : writer_(writer) {}
    bool AppendMonoPixel(BYTE value, BYTE alpha) override { return writer_->AppendMonoPixel(value, alpha); }
    // Only colour words are turned round; grey and alpha values are single bytes and pass through
    // unchanged.
    bool AppendColorPixel(UINT value, BYTE alpha) override { return writer_->AppendColorPixel(Reversed(value), alpha); }
    bool AppendAlpha(BYTE alpha) override { return writer_->AppendAlpha(alpha); }

private:
    // Borrowed, so the wrapped writer must outlive this object.
    XPS_OutputWriter* writer_;
};

// Any word other than 1 or 2 falls back to 0.
UINT SpreadMethod(int32_t word) { return word == 1 || word == 2 ? static_cast<UINT>(word) : 0; }

AffineMatrix RecordMatrix(const double m[4], double tx, double ty) { return {m[0], m[1], m[2], m[3], tx, ty}; }

// The stop table of a gradient object; stops with their colour bytes packed
// first byte highest, kind device.
std::unique_ptr<zeprip_emb::EmbGradientStopTable> StopTable(const PdlGradientObject& g)
{
    std::unique_ptr<zeprip_emb::EmbGradientStopTable> table(new (std::nothrow) zeprip_emb::EmbGradientStopTable);
    if (!table) return nullptr;
    if (g.stopCount < 2) return table;  // never built: paints transparent
    auto* stops = new (std::nothrow) zeprip_emb::EmbGradientStop[static_cast<size_t>(g.stopCount)]();
    if (stops == nullptr) return nullptr;
    for (INT i = 0; i < g.stopCount; ++i) {
        const PdlGradientStop& s = g.stops[i];
        // Colour bytes 10, 20, 30, 40 in hex become 0x10203040.
        stops[i].word = UINT(s.colour[0]) << 24 | UINT(s.colour[1]) << 16 | UINT(s.colour[2]) << 8 | s.colour[3];
        stops[i].kind = zeprip_emb::kEmbDevice;
        stops[i].alpha = s.alpha;
        stops[i].offset = s.offset;
    }
    // The table keeps the array only if SetStops succeeds; otherwise it is still owned here and
    // has to be freed.
    if (!table->SetStops(static_cast<size_t>(g.stopCount), stops)) delete[] stops;
    return table;
}

// A value that is not a number fails both comparisons and counts as outside.
bool InUnitRange(double v) { return v >= 0.0 && v <= 1.0; }

// The source row of a banded image, or null beyond it.
const BYTE* ImageRow(const PdlBandedImage& image, INT row, INT bytesPerPixel)
{
    const PdlImageBand* band = image.colorBands;
    if (band == nullptr || band->rows <= 0 || row < 0 || row >= image.height) return nullptr;
    // The first band's height is taken as the height of every full band. With 16 rows per band,
    // row 37 is row 5 of the third band.
    const INT perBand = band->rows;
    for (INT skip = row / perBand; skip > 0 && band != nullptr; --skip) band = band->next;
    const INT inBand = row % perBand;
    // The last band may be shorter, or the list may end early; such rows count as absent.
    if (band == nullptr || band->data == nullptr || inBand >= band->rows) return nullptr;
    // Rows lie back to back without padding. Widening first keeps the offset from overflowing an
    // INT in a large band.
    return band->data + (static_cast<size_t>(inBand) * image.width) * bytesPerPixel;
}

// Walks a cyclic step table from destination offset `offset`: the source
// index and what is left of its run.
struct StepWalk {
    // Only a reference is kept, so the table must stay alive and unchanged during the walk.
    const StepTable& table;
    INT source = 0;
    size_t entry = 0;
    INT left = 0;

    // Each entry says how many destination pixels its source pixel fills. With entries 2 and 1 and
    // offset 4, one period of 3 is skipped, leaving source 2 with one pixel of its run to go. The
    // table needs at least one positive entry, or the search would not end.
    StepWalk(const StepTable& t, long long offset) : table(t)
    {
        const size_t n = t.entries.size();
        // Whole periods first: each covers the table's destination count.
        long long period = 0;
        for (INT e : t.entries) period += e;
        if (period > 0 && offset >= period) {
            const long long periods = offset / period;
            source = static_cast<INT>(periods * static_cast<long long>(n));
            offset -= periods * period;
        }
        left = t.entries[0];
        while (offset >= left) {
            offset -= left;
            Next();
        }
        left -= static_cast<INT>(offset);
    }
    // The entry index wraps round with the table, while the source index keeps counting across
    // periods.
    void Next()
    {
        ++source;
        entry = (entry + 1) % table.entries.size();
        left = table.entries[entry];
    }
    // The source index of this destination pixel; then one pixel on.
    INT Take()
    {
        while (left == 0) Next();
        // Entries of 0 have been stepped over by now: they stand for source pixels that get no
        // destination when an image is shrunk.
        const INT s = source;
        if (--left == 0) Next();
        return s;
    }
};

}  // namespace

// Chooses a normal and an OR writer to suit the raster, grey or colour, with or without an alpha
// plane. A constructor cannot return an error, so any failure leaves setUp_ false and FillSpan
// then answers -1.
PatternCreator::PatternCreator(BandRaster& raster) : raster_(raster)
{
    grey_ = raster.bytesPerPixel != 4;
    alphaLayer_ = raster.alpha != nullptr;
    BufferWrite* normal;
    BufferWrite* orWriter;
    if (alphaLayer_) {
        normal = grey_ ? static_cast<BufferWrite*>(new (std::nothrow) PetitPageMonoBufferWrite)
                       : new (std::nothrow) PetitPageColorBufferWrite;
        orWriter = grey_ ? static_cast<BufferWrite*>(new (std::nothrow) ORPetitPageMonoBufferWrite)
                         : new (std::nothrow) ORPetitPageColorBufferWrite;
    } else {
        normal = grey_ ? static_cast<BufferWrite*>(new (std::nothrow) MonoBufferWrite) : new (std::nothrow) ColorBufferWrite;
        orWriter = grey_ ? static_cast<BufferWrite*>(new (std::nothrow) ORMonoBufferWrite)
                         : new (std::nothrow) ORColorBufferWrite;
    }
    if (normal == nullptr || orWriter == nullptr) {
        // Either pointer may be the null one, which delete ignores.
        delete normal;
        delete orWriter;
        return;
    }
    // The writers step through the plane by its width, so rows must follow
    // each other without gaps.
    if (maker_.Setup(raster.width, raster.height, normal, orWriter, grey_) != 1) return;
    if (raster.stride != raster.width * raster.bytesPerPixel) return;
    maker_.SetPlanes(raster.data, raster.alpha, nullptr, raster.width);
    setUp_ = true;
}

PatternCreator::~PatternCreator() = default;

void PatternCreator::SetClipMask(const BYTE* mask, INT) { maker_.SetPlanes(raster_.data, raster_.alpha, mask, raster_.width); }

// The direct routes are open only while clipping is off. CopyImage stores straight into the
// raster, so a clip mask would have no effect on it.
void PatternCreator::SetClipping(bool on)
{
    maker_.SetNoClip(!on);
    fastPaths_ = !on;
}

// Takes back a whole saved state, including whether a rectangle was set at all, whereas
// SetClipRectangle always switches clipping to a rectangle on.
void PatternCreator::RestoreClipRectangle(const ClipRect& r)
{
    clipSet_ = r.set;
    clipLeft_ = r.left;
    clipTop_ = r.top;
    clipRight_ = r.right;
    clipBottom_ = r.bottom;
}

void PatternCreator::SelectRule(BYTE code)
{
    if (code == ruleCode_) return;
    // Only 0x57 selects the OR writer; any other code is treated as 3, the plain rule.
    ruleCode_ = code == 0x57 ? 0x57 : 3;
    maker_.SetSelector(ruleCode_ == 0x57 ? 1 : 0);
}

void PatternCreator::SetClipRectangle(INT column, INT row, INT width, INT height, BYTE)
{
    clipSet_ = true;
    clipLeft_ = column;
    clipTop_ = row;
    // A negative size becomes an empty rectangle, through which FillSpan paints nothing.
    clipRight_ = column + std::max(width, 0);
    clipBottom_ = row + std::max(height, 0);
}

// ---- sources -------------------------------------------------------------------

bool PatternCreator::SetPaintSolid(const BYTE colour[4], BYTE alpha)
{
    // A slot in use is refused, not replaced, so EndPaint has to come before the next paint.
    if (paint_.state != kIdle) return false;
    // The four bytes are kept in memory order, the order the raster stores them in.
    std::memcpy(&value_, colour, 4);
    paint_.state = kSolid;
    paint_.opacity = alpha / 255.0;
    paint_.opaque = alpha == 255;
    // Opacities of paint and mask are combined in Prepare, so any new source has to trigger it
    // again before the next span.
    prepared_ = false;
    return true;
}

// A solid mask has no brush; its opacity is later multiplied into the paint by Prepare.
bool PatternCreator::SetSolidMask(BYTE alpha)
{
    if (mask_.state != kIdle) return false;
    mask_.state = kSolid;
    mask_.opacity = alpha / 255.0;
    mask_.opaque = alpha == 255;
    prepared_ = false;
    return true;
}

bool PatternCreator::SetGradient(bool mask, zeprip_emb::RIP_Brush* brush, const PdlGradientObject* gradient)
{
    // Ownership is taken at once, so the brush is freed on the uniform path, where only its colour
    // is needed.
    std::unique_ptr<zeprip_emb::RIP_Brush> owned(brush);
    Slot& slot = mask ? mask_ : paint_;
    const bool translucentStop =
        std::any_of(gradient->stops, gradient->stops + gradient->stopCount, [](const PdlGradientStop& s) {
            return s.alpha != 0xFF;
        });
    // A gradient mask varies the paint's alpha, so it never counts as opaque unless it proves
    // uniform below.
    slot.opaque = !translucentStop && !mask;
    slot.opacity = 1.0;
    prepared_ = false;
    // A gradient that is the same everywhere is reduced to a solid source, which spares evaluating
    // the brush for each pixel.
    if (brush->IsUniform()) {
        brush->Prepare(brush->deviceMatrix);
        BYTE alpha = 0;
        bool uniform;
        if (mask) {
            uniform = brush->UniformAlpha(&alpha);
        } else if (grey_) {
            BYTE ink = 0;
            uniform = brush->UniformMono(&ink, &alpha);
            // Grey sits in the top byte of the value, where PaintSolid reads it with a shift by
            // 24.
            value_ = UINT(ink) << 24;
        } else {
            UINT word = 0;
            uniform = brush->UniformColor(&word, &alpha);
            // The brush delivers its first raster byte highest, so the word is swapped before it
            // can be stored as it is.
            value_ = Reversed(word);
        }
        if (uniform) {
            // Replaces the linear or radial state the caller has just set. The slot then has no
            // brush, which Prepare and FillSpan expect of a solid one.
            slot.state = kSolid;
            slot.opacity = alpha / 255.0;
            slot.opaque = slot.opaque && alpha == 255;
            // The opaque flag was forced to false for masks above; a uniform mask is judged by its
            // alpha alone.
            if (mask) slot.opaque = alpha == 255;
            return true;
        }
        // The brush could not give one colour after all, so whatever it left in the value is
        // dropped and the brush itself is used.
        if (!mask) value_ = 0;
    }
    slot.brush = std::move(owned);
    return true;
}

bool PatternCreator::SetLinear(bool mask, const dl::LinearSourceRecord& r, const PdlGradientObject* gradient)
{
    Slot& slot = mask ? mask_ : paint_;
    if (slot.state != kIdle || gradient == nullptr) return false;
    auto* brush = new (std::nothrow) zeprip_emb::RIP_LinearGradientBrush;
    if (brush == nullptr) return false;
    brush->table = StopTable(*gradient);
    if (!brush->table) {
        delete brush;
        return false;
    }
    brush->startX = r.startX;
    brush->startY = r.startY;
    brush->endX = r.endX;
    brush->endY = r.endY;
    brush->brushMatrix = RecordMatrix(r.matrix, r.tx, r.ty);
    brush->spreadMethod = SpreadMethod(r.words[0]);
    // Display-list colours are device colours already.
    brush->interpolationMode = 2;
    // The state has to be set before SetGradient runs, which may change it to solid. Setting it
    // afterwards would leave a gradient state without a brush.
    slot.state = kLinear;
    return SetGradient(mask, brush, gradient);
}

// Works as SetLinear does, with centre, gradient origin and radii in place of the end points.
bool PatternCreator::SetRadial(bool mask, const dl::RadialSourceRecord& r, const PdlGradientObject* gradient)
{
    Slot& slot = mask ? mask_ : paint_;
    if (slot.state != kIdle || gradient == nullptr) return false;
    auto* brush = new (std::nothrow) zeprip_emb::RIP_RadialGradientBrush;
    if (brush == nullptr) return false;
    brush->table = StopTable(*gradient);
    if (!brush->table) {
        delete brush;
        return false;
    }
    brush->centreX = r.centreX;
    brush->centreY = r.centreY;
    brush->gradientOriginX = r.originX;
    brush->gradientOriginY = r.originY;
    brush->radiusX = r.radiusX;
    brush->radiusY = r.radiusY;
    brush->brushMatrix = RecordMatrix(r.matrix, r.tx, r.ty);
    brush->spreadMethod = SpreadMethod(r.words[0]);
    brush->interpolationMode = 2;
    slot.state = kRadial;
    return SetGradient(mask, brush, gradient);
}

// Sets an image as paint or mask. The slot only points into the given object, so that object must
// stay alive until the slot is ended.
bool PatternCreator::SetImage(bool mask, const dl::ImageSourceRecord& r, const PdlImageSource* image)
{
    Slot& slot = mask ? mask_ : paint_;
    if (slot.state != kIdle || image == nullptr) return false;
    auto* brush = new (std::nothrow) zeprip_emb::RIP_ImageBrush;
    if (brush == nullptr) return false;
    brush->frame.viewboxX = r.values[0];
    brush->frame.viewboxY = r.values[1];
    // A negative width or height leaves the brush's default viewbox size in place; the viewport
    // size below is handled alike.
    if (r.values[2] >= 0 && r.values[3] >= 0) {
        brush->frame.viewboxWidth = r.values[2];
        brush->frame.viewboxHeight = r.values[3];
    }
    brush->viewportX = r.positionX;
    brush->viewportY = r.positionY;
    if (r.values2[0] >= 0 && r.values2[1] >= 0) {
        brush->viewportWidth = r.values2[0];
        brush->viewportHeight = r.values2[1];
    }
    brush->brushMatrix = RecordMatrix(r.matrix, r.tx, r.ty);
    brush->frame.tileMode = r.word0 >= 1 && r.word0 <= 4 ? static_cast<UINT>(r.word0) : 0;
    // An image that is not tiled may leave part of a span unpainted, so PaintBrush must not use
    // the direct writer for it.
    slot.covers = brush->frame.tileMode != 0;
    slot.brush.reset(brush);
    slot.state = kImage;
    slot.image = &image->image;
    slot.opacity = image->opacity;
    const bool alphaBands = image->image.alphaBands != nullptr;
    // A mask image shapes the paint's alpha, so the paint is never stored
    // as it is under one.
    slot.opaque = !mask && image->opacity == 1.0 && !alphaBands;
    (mask ? readers_.maskImage : readers_.paintImage) = &image->image;
    prepared_ = false;
    if (mask) return true;
    const AffineMatrix& m = brush->brushMatrix;
    // The plain copy is possible only without rotation, scaling matrix, tiling, viewbox offset,
    // alpha bands or reduced opacity. Stretching from viewbox to viewport is still allowed, as
    // CopyImage repeats or drops whole pixels.
    directCopy_ = m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && brush->frame.tileMode == 0 && !alphaBands &&
                  brush->frame.viewboxX == 0 && brush->frame.viewboxY == 0 && image->opacity == 1.0;
    if (directCopy_) {
        // Converting a double beyond the INT range is undefined, so the value is clamped first.
        const auto whole = [](double v) { return static_cast<INT>(std::clamp(v, -2e9, 2e9)); };
        // Rounded down, not toward zero: in a lower band the translation is
        // negative, and an image starting above the band must not slip a row.
        const auto nearest = [&](double v) { return whole(std::floor(v + 0.5)); };
        placement_ = Placement{nearest(m.dx + brush->viewportX),   nearest(m.dy + brush->viewportY),
                               whole(brush->frame.viewboxWidth),    whole(brush->frame.viewboxHeight),
                               whole(brush->viewportWidth),         whole(brush->viewportHeight)};
    }
    return true;
}

// Returns a slot to its idle defaults. Prepare may have multiplied a solid mask's opacity into the
// paint brush, so both brushes go back to 1.0; otherwise an ended mask would go on dimming the
// paint.
void PatternCreator::EndSlot(Slot& slot)
{
    slot.brush.reset();
    slot.state = kIdle;
    slot.opacity = 1.0;
    slot.opaque = true;
    slot.covers = true;
    slot.image = nullptr;
    prepared_ = false;
    solidAlpha_ = 255;
    // The other slot's brush keeps its own opacity until it is prepared again.
    if (paint_.brush) paint_.brush->opacity = 1.0;
    if (mask_.brush) mask_.brush->opacity = 1.0;
}

void PatternCreator::EndPaint()
{
    EndSlot(paint_);
    value_ = 0;
    directCopy_ = false;
    // The reader maker's pointer leads into the image the slot borrowed, so it is cleared along
    // with the slot.
    readers_.paintImage = nullptr;
}

void PatternCreator::EndMask()
{
    EndSlot(mask_);
    readers_.maskImage = nullptr;
}

// Settles where each opacity is applied. A mask brush carries its own; a solid mask is folded into
// the paint, either into its brush or into solidAlpha_.
void PatternCreator::Prepare()
{
    const auto apply = [](zeprip_emb::RIP_Brush* b, double o) {
        // An opacity outside 0 to 1 is ignored and leaves the brush as it was.
        if (b != nullptr && InUnitRange(o)) b->opacity = o;
    };
    const bool maskBrush = mask_.brush != nullptr;
    if (paint_.state != kSolid) {
        apply(paint_.brush.get(), paint_.opacity);
        if (maskBrush) {
            apply(mask_.brush.get(), mask_.opacity);
        } else if (mask_.state == kSolid) {
            // Overwrites the opacity set just above with the product, so a paint of 0.5 under a
            // mask of 0.5 is drawn at 0.25.
            apply(paint_.brush.get(), mask_.opacity * paint_.opacity);
        }
    } else {
        double alpha = paint_.opacity;
        if (maskBrush) {
            apply(mask_.brush.get(), mask_.opacity);
        } else if (mask_.state == kSolid) {
            alpha *= mask_.opacity;
        }
        // The product is cut down, not rounded: alpha 128 for both paint and mask gives 64.25 and
        // so 64.
        solidAlpha_ = static_cast<BYTE>(std::clamp(static_cast<INT>(alpha * 255), 0, 255));
    }
    prepared_ = true;
}

// ---- spans ---------------------------------------------------------------------

INT PatternCreator::FillSpan(INT left, INT top, INT right, INT bottom)
{
    if (!setUp_) return -1;
    if (paint_.state == kIdle) return 1;  // nothing to paint with
    if (!prepared_) Prepare();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, raster_.width);
    bottom = std::min(bottom, raster_.height);
    if (clipSet_) {
        left = std::max(left, clipLeft_);
        top = std::max(top, clipTop_);
        right = std::min(right, clipRight_);
        bottom = std::min(bottom, clipBottom_);
    }
    // This must come before the extent and the writers are touched, as a rectangle clipped to
    // nothing may have its sides crossed.
    if (left >= right || top >= bottom) return 1;
    // A translucent colour painted where nothing was painted before, without
    // alpha plane, mask brush or OR rule, is stored premultiplied.
    if ((left > paintedRight_ || top > paintedBottom_) && paint_.state == kSolid && !alphaLayer_ && ruleCode_ == 3 &&
        MaskIsSolid() && solidAlpha_ != 255) {
        BYTE b[4];
        std::memcpy(b, &value_, 4);
        // Each byte is scaled by (alpha + 1) / 256, so 200 at alpha 127 becomes 200 * 128 / 256 =
        // 100.
        for (BYTE& x : b) x = static_cast<BYTE>((x * (solidAlpha_ + 1u)) >> 8);
        std::memcpy(&value_, b, 4);
        // The alpha now sits in the colour itself. Leaving the old value here would apply it a
        // second time; 255 also opens the direct routes in PaintSolid.
        solidAlpha_ = 255;
        paint_.opaque = mask_.opaque = true;
    }
    // The extent is the furthest right and bottom reached so far. It must grow only after the test
    // above, or a span would count itself as already painted.
    paintedRight_ = std::max(paintedRight_, right);
    paintedBottom_ = std::max(paintedBottom_, bottom);
    // The writers fetched below work on the rectangle set here, so it has to be set before either
    // painting step.
    maker_.SetRectangle(left, top, right, bottom);
    if (!MaskIsSolid()) {
        // The mask goes first, because the paint writer is then asked for with the mask in force.
        const INT r = PaintMask(left, top, right, bottom);
        if (r != 1) return r;
    }
    return paint_.state == kSolid ? PaintSolid(left, top, right, bottom) : PaintBrush(left, top, right, bottom);
}

INT PatternCreator::PaintMask(INT left, INT top, INT right, INT bottom)
{
    XPS_OutputWriterEmb* writer = nullptr;
    const INT got = maker_.GetWriter(false, true, XPS_OutputWriterMaker::kOpacityMask, &writer);
    if (got != 1) return got;
    XPS_ImageReaderEmb* reader = nullptr;
    // Only an image mask needs a reader; a gradient computes its alpha itself and is run with a
    // null one.
    if (mask_.state == kImage) {
        const INT r = readers_.GetReader(XPS_ImageReaderMaker::kAlpha, &reader);
        if (r != 1) return r;
        reader->Attach(mask_.image);
    }
    zeprip_emb::FillEmbTileAlpha(mask_.brush.get(), reader, left, top, right, bottom, writer);
    if (reader != nullptr) reader->Clear();
    return 1;
}

INT PatternCreator::PaintSolid(INT left, INT top, INT right, INT bottom)
{
    // Full alpha, no mask brush, no clipping and the plain rule leave nothing to decide per pixel,
    // so the whole rectangle is filled at once.
    if (solidAlpha_ == 255 && MaskIsSolid() && fastPaths_ && ruleCode_ == 3) {
        maker_.FillRectangle(grey_ ? value_ >> 24 : value_);
        return 1;
    }
    // The direct writer stores values as they are, which the OR rule must not.
    XPS_OutputWriterEmb* writer = nullptr;
    const INT got = maker_.GetWriter(Opaque() && ruleCode_ == 3, MaskIsSolid(), XPS_OutputWriterMaker::kRectangle, &writer);
    if (got != 1) return got;
    // A grey playback takes the colour's top byte as its value.
    const UINT value = grey_ ? value_ >> 24 : value_;
    // The writer moves through the rectangle on its own, so only the number of pixels counts. The
    // product is taken in 64 bits.
    const long long pixels = static_cast<long long>(right - left) * (bottom - top);
    for (long long i = 0; i < pixels; ++i) writer->AppendColorPixel(value, solidAlpha_);
    return 1;
}

INT PatternCreator::PaintBrush(INT left, INT top, INT right, INT bottom)
{
    // The copy stores what the pixel writer would store for an opaque pixel
    // (with alpha 255 on an alpha plane), so it serves alpha layers too.
    if (paint_.state == kImage && paint_.opaque && mask_.opaque && MaskIsSolid() && fastPaths_ && directCopy_ &&
        ruleCode_ == 3) {
        return CopyImage(left, top, right, bottom);
    }
    XPS_OutputWriterEmb* writer = nullptr;
    // The direct writer is right only if every pixel of the span gets an opaque value, which an
    // image without tiling does not promise.
    const bool direct = Opaque() && ruleCode_ == 3 && paint_.covers;
    const INT got = maker_.GetWriter(direct, MaskIsSolid(), XPS_OutputWriterMaker::kRectangle, &writer);
    if (got != 1) return got;
    zeprip_emb::RIP_Brush* brush = paint_.brush.get();
    if (paint_.state == kImage) {
        XPS_ImageReaderEmb* reader = nullptr;
        // The reader has to suit how the image stores its pixels, so its kind is taken from the
        // image and not from the raster.
        const INT r = readers_.GetReader(XPS_ImageReaderMaker::PaintKind(*paint_.image), &reader);
        if (r != 1) return r;
        reader->Attach(paint_.image);
        if (grey_) {
            zeprip_emb::FillEmbTileMono(brush, reader, left, top, right, bottom, writer);
        } else {
            zeprip_emb::FillEmbTileColor(brush, reader, left, top, right, bottom, writer);
        }
        reader->Clear();
        return 1;
    }
    if (grey_) {
        zeprip_emb::FillEmbTileMono(brush, nullptr, left, top, right, bottom, writer);
    } else {
        // Only gradients need the byte swap; image pixels go through the plain writer above.
        ReversedColourWriter reversed(writer);
        zeprip_emb::FillEmbTileColor(brush, nullptr, left, top, right, bottom, &reversed);
    }
    return 1;
}

// The viewbox stretched onto the viewport by whole-pixel repetition, stored
// without pixel writer or alpha.
INT PatternCreator::CopyImage(INT left, INT top, INT right, INT bottom)
{
    const Placement& p = placement_;
    // The sums are taken in 64 bits, since a placement clamped to two thousand million plus its
    // size can exceed an INT.
    const long long x0 = std::max<long long>(left, p.left), x1 = std::min<long long>(right, 0LL + p.left + p.width);
    const long long y0 = std::max<long long>(top, p.top), y1 = std::min<long long>(bottom, 0LL + p.top + p.height);
    if (x0 >= x1 || y0 >= y1 || p.sourceWidth < 1 || p.sourceHeight < 1) return 1;
    // The tables say how often each source column or row is repeated to fill the viewport.
    const StepTable* columns = GetStepTable(p.sourceWidth, p.width);
    const StepTable* rows = columns != nullptr ? GetStepTable(p.sourceHeight, p.height) : nullptr;
    if (rows == nullptr || columns == nullptr) return -1;
    // The rows table may have pushed the columns table out of a full cache.
    const StepTable columnTable = *columns;
    const PdlBandedImage& image = *paint_.image;
    const INT sourceBpp = image.kind == 1 ? 1 : 4, bpp = raster_.bytesPerPixel;
    // The rows table is used in place, which holds because no further table is fetched before the
    // loop ends. The walk starts inside the image when the span does.
    StepWalk rowWalk(*rows, y0 - p.top);
    for (long long y = y0; y < y1; ++y) {
        const BYTE* src = ImageRow(image, rowWalk.Take(), sourceBpp);
        // The walk has already moved on by one row, so skipping an absent source row leaves the
        // raster as it was and the rows below stay aligned.
        if (src == nullptr) continue;
        BYTE* dst = raster_.data + static_cast<size_t>(y) * raster_.stride;
        BYTE* alpha = raster_.alpha != nullptr ? raster_.alpha + static_cast<size_t>(y) * raster_.width : nullptr;
        // Every row begins a new walk at the same column, so all rows repeat the same pixels.
        StepWalk columnWalk(columnTable, x0 - p.left);
        for (long long x = x0; x < x1; ++x) {
            const INT s = columnWalk.Take();
            // The viewbox can be wider than the image. Columns beyond it keep what the raster
            // holds, and the test follows Take so that the walk stays in step.
            if (s >= image.width) continue;
            if (alpha != nullptr) alpha[x] = 255;
            const BYTE* from = src + static_cast<size_t>(s) * sourceBpp;
            BYTE* to = dst + static_cast<size_t>(x) * bpp;
            if (bpp == sourceBpp) {
                std::memcpy(to, from, static_cast<size_t>(bpp));
            } else if (bpp == 4) {
                // Grey goes into the colour word's top byte.
                to[0] = to[1] = to[2] = 0;
                to[3] = from[0];
            } else {
                // A colour pixel on a grey raster gives only its fourth byte, the same one that
                // carries grey in the opposite case above.
                to[0] = from[3];
            }
        }
    }
    return 1;
}
