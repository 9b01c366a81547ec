// A leaf component drawn into a layer for the composite, or into the current
// path of a display-list surface. Coverage comes from the display list and
// is all-or-nothing; the brush image gives the values, and alpha is the
// coverage times brush alpha, opacity and mask.
#include <algorithm>
#include <cstring>
#include <new>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/vector/bitmap_blend.h"
#include "xpsripfilter/vector/pdl_surface.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_render_support.h"

namespace zepvector {
namespace {

struct Rect {
    double minX, minY, maxX, maxY;
};

struct ImageDeleter {
    void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

struct SurfaceDeleter {
    void operator()(PdlSurface* surface) const { PdlSurface::Release(&surface); }
};
using Surface = std::unique_ptr<PdlSurface, SurfaceDeleter>;

// The working rectangle: the clip bounds when clips are in effect.
Rect WorkingRect(const Vector_MultiPolygons& c)
{
    if (!c.clips.Empty()) return {c.clipBounds.minX, c.clipBounds.minY, c.clipBounds.maxX, c.clipBounds.maxY};
    return {c.minX, c.minY, c.maxX, c.maxY};
}

// The pixel span of [lo, hi]; a span of 0 becomes 1, or below 2 becomes 2
// with the low edge moved down one pixel when the component is thin.
INT CoverageSpan(double* lo, double hi, bool thin)
{
    INT n = PixelSpan(*lo, hi);
    if (thin) {
        if (static_cast<UINT>(n) < 2) {
            n = 2;
            *lo -= 1.0;
        }
    } else if (n == 0) {
        n = 1;
    }
    return n;
}

ImageBuffer* BrushImage(zeprip::RIP_Brush* brush, bool mono, const Rect& r)
{
    return mono ? zeprip::RenderBrushImageMono(brush, r.minX, r.minY, r.maxX, r.maxY)
                : zeprip::RenderBrushImageColor(brush, r.minX, r.minY, r.maxX, r.maxY);
}

// The 1 x 1 opaque white grey image that stands for bare coverage.
ImageBuffer* CoverageStandIn()
{
    BYTE* value = new (std::nothrow) BYTE[1]{255};
    if (value == nullptr) return nullptr;
    ImageBuffer* image = nullptr;
    try {
        image = ImageBuffer::CreateGray(value, nullptr, 1, 1);
    } catch (const std::bad_alloc&) {
        image = nullptr;
    }
    if (image == nullptr) {
        delete[] value;
        return nullptr;
    }
    image->alphaKind = AlphaOpaque;
    return image;
}

// The value rounded to single precision. Through a volatile: GCC 12 at -O2
// vectorises two neighbouring double-float-double round trips into a plain
// double subtraction and loses the rounding.
double SinglePrecision(double v)
{
    volatile float f = static_cast<float>(v);
    return f;
}

bool IsOnePixel(const ImageBuffer* image)
{
    return image != nullptr && ImageBuffer::Width(image) == 1 && ImageBuffer::Height(image) == 1;
}

// A brush image larger than this is painted and composed a band of rows at a
// time where the brush can paint bands, instead of in one piece.
constexpr SIZE_T kBandPixels = SIZE_T(1) << 20;

bool LargeBrushRect(const Rect& r)
{
    const INT w = zeprip::BrushPixelSpan(r.minX, r.maxX), h = zeprip::BrushPixelSpan(r.minY, r.maxY);
    // One column would make a one-pixel band read as uniform.
    return w >= 2 && h >= 2 && static_cast<SIZE_T>(w) * static_cast<SIZE_T>(h) > kBandPixels;
}

INT BandRows(INT width) { return static_cast<INT>(std::max<SIZE_T>(1, kBandPixels / static_cast<SIZE_T>(width))); }

// Rows [first, first + count) of a plane, as a buffer at the integer
// position (x, y + first): placed on the page as those rows of the whole.
struct RowsView {
    ImagePlane plane;
    ImageBuffer buffer{};

    RowsView(const ImagePlane& whole, INT first, INT count, double x, double y)
        : plane{whole.width, count, whole.bytesPerPixel,
                whole.data + static_cast<SIZE_T>(first) * whole.width * whole.bytesPerPixel}
    {
        buffer.colorPlane = &plane;
        buffer.originX = x;
        buffer.originY = y + first;
    }
    RowsView(const RowsView&) = delete;
    RowsView& operator=(const RowsView&) = delete;
};

// The brush's image of the rectangle placed at (x, y) and composed, a band
// of rows at a time, with the opacity taken into its alpha. `refused` when
// the brush gives no first band: nothing is painted, the whole image is
// the caller's.
template <class Compose>
ResultPair ComposeBrushBands(zeprip::RIP_Brush* brush, double opacity, const Rect& brushRect, double x, double y,
                             bool mono, Compose compose, bool* refused)
{
    const Rect& b = brushRect;
    const INT w = zeprip::BrushPixelSpan(b.minX, b.maxX), h = zeprip::BrushPixelSpan(b.minY, b.maxY);
    const double left = RoundPosition(x), top = RoundPosition(y);
    const INT rows = BandRows(w);
    for (INT first = 0; first < h; first += rows) {
        const INT n = std::min(rows, h - first);
        Image band(zeprip::RenderBrushRows(brush, mono, b.minX, b.minY, b.maxX, b.maxY, first, n));
        if (!band) {
            *refused = first == 0;
            return {kResultBrushImageFailed, 0};
        }
        if (opacity != 1.0 && !MultiplyAlphaByOpacity(*band, opacity)) return {kResultOutOfMemory, 0};
        band->originX = left;
        band->originY = top + first;
        compose(*band);
    }
    return {0, 0};
}

// Rows [first, first + count) of a whole paint image, over its planes; a
// 1 x 1 paint stands for every row. Only for a paint that PaintCoverage
// reads alike in bands (PaintRowsFit).
struct PaintRows {
    ImagePlane value{}, alpha{};
    ImageBuffer buffer{};

    static bool Fit(const ImageBuffer& paint)
    {
        const ImagePlane* v = paint.colorPlane;
        const ImagePlane* a = paint.alphaPlane != nullptr && paint.alphaPlane->data != nullptr ? paint.alphaPlane : nullptr;
        if (v == nullptr || v->data == nullptr) return false;
        if (v->width == 1 && v->height == 1) return a == nullptr || (a->width == 1 && a->height == 1);
        // A band of a one-column paint would read as one colour.
        return v->width >= 2 && (a == nullptr || (a->width == v->width && a->height == v->height));
    }
    // Null past the paint's last row.
    const ImageBuffer* Take(const ImageBuffer& paint, INT first, INT count)
    {
        const ImagePlane* v = paint.colorPlane;
        if (v->width == 1 && v->height == 1) return &paint;
        if (first >= v->height) return nullptr;
        const INT n = std::min(count, v->height - first);
        value = {v->width, n, v->bytesPerPixel, v->data + static_cast<SIZE_T>(first) * v->width * v->bytesPerPixel};
        buffer.colorPlane = &value;
        buffer.alphaPlane = nullptr;
        if (const ImagePlane* a = paint.alphaPlane; a != nullptr && a->data != nullptr) {
            alpha = {a->width, n, 1, a->data + static_cast<SIZE_T>(first) * a->width};
            buffer.alphaPlane = &alpha;
        }
        buffer.alphaKind = paint.alphaKind;
        return &buffer;
    }
};

// PaintCoverage(coverage, paint, mask, opacity) placed at (x, y) and
// composed, a band of rows at a time. paintRows(first, count) gives the
// paint's rows from `first` (at most `count`), null past its last row;
// `refused` when it gives no first band: nothing is painted.
template <class Rows, class Compose>
ResultPair PaintCoverageBands(Rows paintRows, double opacity, const ImageBuffer& coverage, const ImageBuffer* mask,
                              double x, double y, INT paintWidth, Compose compose, bool* refused)
{
    const ImagePlane* cv = coverage.colorPlane;
    if (cv == nullptr || cv->data == nullptr || cv->width <= 0 || cv->height <= 0) return {kResultOutOfMemory, 0};
    const ImagePlane* ma = mask != nullptr && mask->alphaPlane != nullptr && mask->alphaPlane->data != nullptr
                               ? mask->alphaPlane
                               : nullptr;
    const bool wholeMask = ma != nullptr && ma->width == 1 && ma->height == 1;
    const double left = RoundPosition(x), top = RoundPosition(y);
    const INT rows = BandRows(std::max(cv->width, paintWidth));
    // Of the first band, which always has paint and mask rows: every band's.
    INT bytes = 0;
    bool binary = false;
    for (INT first = 0; first < cv->height; first += rows) {
        const INT n = std::min(rows, cv->height - first);
        bool past = first > 0 && ma != nullptr && !wholeMask && first >= ma->height;
        const ImageBuffer* band = past ? nullptr : paintRows(first, n, &past);
        past = past && first > 0;
        Image painted;
        if (past) {
            // Rows past the paint or the mask: PaintCoverage gives them alpha
            // 0 (whatever their values), which a group layer still takes.
            painted.reset(ImageBuffer::CreateCleared(cv->width, n, bytes, true));
            if (!painted) return {kResultOutOfMemory, 0};
        } else {
            if (band == nullptr) {
                *refused = first == 0;
                return {kResultBrushImageFailed, 0};
            }
            const RowsView covered(*cv, first, n, left, top);
            ImagePlane maskRows{};
            ImageBuffer maskBand{};
            const ImageBuffer* bandMask = mask;
            if (ma != nullptr && !wholeMask) {
                maskRows = {ma->width, std::min(n, ma->height - first), 1,
                            ma->data + static_cast<SIZE_T>(first) * static_cast<SIZE_T>(ma->width)};
                maskBand.alphaPlane = &maskRows;
                bandMask = &maskBand;
            }
            if (first == 0) {
                bytes = ImageBuffer::BytesPerPixel(band);
                binary = !mask && opacity == 1.0 && (band->alphaKind == AlphaOpaque || band->alphaKind == AlphaBinary);
            }
            painted.reset(PaintCoverage(covered.buffer, *band, bandMask, opacity));
            if (!painted) return {kResultOutOfMemory, 0};
        }
        painted->alphaKind = binary ? AlphaBinary : AlphaGraded;
        painted->originX = left;
        painted->originY = top + first;
        compose(*painted);
    }
    return {0, 0};
}

void FreePool9(void* p)
{
    if (p != nullptr) MemPoolFree(p, PeekMemPool(kPoolImagePlanes));
}

void AddFilledPolygons(const Vector_MultiPolygons& c, PdlSurface* surface)
{
    for (Vector_Polygon* polygon : c.polygons)
        if (polygon->filled != 0) polygon->AddToSurface(surface, false);
}

// A rectangle figure at the rounded corner (x, y) of w x h pixels.
void AddRectangleFigure(PdlSurface* surface, double x, double y, INT w, INT h)
{
    const INT x0 = RoundPosition(x), y0 = RoundPosition(y);
    PdlSurface::BeginFigure(surface, x, y);
    PdlSurface::LineTo(surface, static_cast<double>(x0) + w, y0);
    PdlSurface::LineTo(surface, static_cast<double>(x0) + w, static_cast<double>(y0) + h);
    PdlSurface::LineTo(surface, x0, static_cast<double>(y0) + h);
}

// Each outline piece on its own, painted with the opaque paint into one
// layer: the edge list of one huge geometry is never built.
ResultPair RenderSeparatePolygons(const Vector_MultiPolygons& c, double originX, double originY, bool mono,
                                  ImageBuffer** layer)
{
    const INT w = PixelSpan(c.minX, c.maxX), h = PixelSpan(c.minY, c.maxY);
    if (w <= 0 || h <= 0) return {0, 0};
    const SIZE_T pixels = static_cast<SIZE_T>(w) * static_cast<SIZE_T>(h);
    const SIZE_T bpp = mono ? 1 : 4;
    if (pixels > (~static_cast<SIZE_T>(0)) / 8) return {kResultOutOfMemory, 0};
    BYTE* value = static_cast<BYTE*>(AllocPool9(pixels * bpp));
    BYTE* alpha = value != nullptr ? static_cast<BYTE*>(AllocPool9(pixels)) : nullptr;
    ImageBuffer* made = nullptr;
    if (alpha != nullptr) {
        std::memset(alpha, 0, pixels);
        try {
            made = mono ? ImageBuffer::CreateGray(value, alpha, w, h) : ImageBuffer::CreateColor(value, alpha, w, h);
        } catch (const std::bad_alloc&) {
            made = nullptr;
        }
    }
    if (made == nullptr) {
        FreePool9(value);
        FreePool9(alpha);
        return {kResultOutOfMemory, 0};
    }
    made->planesInPool9 = 1;
    Image out(made);
    out->originX = RoundPosition(c.minX) - originX;
    out->originY = RoundPosition(c.minY) - originY;

    Image paint(mono ? zeprip::RenderBrushImageMono(c.brush, 0, 0, 1, 1)
                     : zeprip::RenderBrushImageColor(c.brush, 0, 0, 1, 1));
    if (!paint) return {kResultBrushImageFailed, 0};

    for (Vector_Polygon* polygon : c.polygons) {
        if (!polygon->HasGeometry()) continue;
        double x = polygon->bounds.minX, y = polygon->bounds.minY;
        const INT pw = CoverageSpan(&x, polygon->bounds.maxX, c.thin != 0);
        const INT ph = CoverageSpan(&y, polygon->bounds.maxY, c.thin != 0);
        const double left = RoundPosition(x), top = RoundPosition(y);
        Surface surface(PdlSurface::Create(pw, ph, left, top));
        if (!surface) return {kResultOutOfMemory, 0};
        if (!PdlSurface::BeginPath(surface.get(), CreateUnitMaskImage(mono), nullptr, false, true, 1.0, left, top))
            return {kResultOutOfMemory, 0};
        PdlSurface::BeginGeometry(surface.get(), c.fillRule == kFillRuleEvenOdd);
        polygon->AddToSurface(surface.get(), false);
        Image piece(PdlSurface::Rasterize(surface.get(), true, true));
        if (!piece) return {kResultCoverageFailed, 0};
        piece->originX = left - originX;
        piece->originY = top - originY;
        piece->alphaKind = AlphaBinary;
        if (out->colorPlane->bytesPerPixel == 4) {
            FillMaskedColor(*out, *piece, *paint);
        } else {
            FillMaskedMono(*out, *piece, *paint);
        }
    }
    *layer = out.release();
    return {0, 0};
}

}  // namespace

bool AttachClipGeometries(const PoolPtrVector<Vector_PolygonComponent>& clips, PdlSurface* target, bool mono)
{
    for (Vector_PolygonComponent* clip : clips) {
        Surface clipSurface(PdlSurface::Create(1, 1, target->Left(), target->Top()));
        if (!clipSurface) return false;
        clip->AddToSurface(clipSurface.get(), mono);
        PdlSurface::AppendGeometryToPath(clipSurface.get(), target);
    }
    return true;
}

bool Vector_MultiPolygons::ClipCoversRect(const PoolPtrVector<Vector_PolygonComponent>& clips, const BoundsRect& rect)
{
    if (clips.Size() != 1) return false;
    const auto* clip = dynamic_cast<const Vector_MultiPolygons*>(clips[0]);
    if (clip == nullptr || clip->polygons.Size() != 1) return false;
    const Vector_Polygon* polygon = clip->polygons[0];
    if (!polygon->IsAxisRectangle()) return false;
    const int relation = CompareBounds(polygon->bounds, rect);
    return relation == 1 || relation == 3;
}

ResultPair Vector_MultiPolygons::RenderToLayer(double originX, double originY, bool mono, ImageBuffer** layer)
{
    return Render(originX, originY, mono, nullptr, nullptr, layer);
}

ResultPair Vector_MultiPolygons::DrawOntoPage(double originX, double originY, bool mono, ImageBuffer& page)
{
    ImageBuffer* raw = nullptr;
    const ResultPair status = Render(originX, originY, mono, &page, nullptr, &raw);
    Image layer(raw);
    if (status.code == 0 && layer) ComposeByKind(page, *layer);
    return status;
}

ResultPair Vector_MultiPolygons::DrawOntoLayer(double originX, double originY, bool mono, ImageBuffer& group)
{
    ImageBuffer* raw = nullptr;
    const ResultPair status = Render(originX, originY, mono, nullptr, &group, &raw);
    Image layer(raw);
    if (status.code == 0 && layer) ComposeOntoGroupByKind(group, *layer);
    return status;
}

ResultPair Vector_MultiPolygons::Render(double originX, double originY, bool mono, ImageBuffer* page,
                                        ImageBuffer* group, ImageBuffer** layer)
{
    *layer = nullptr;
    if (polygons.Empty()) return {0, 0};
    if (separatePolygons != 0 && clips.Empty()) return RenderSeparatePolygons(*this, originX, originY, mono, layer);
    separatePolygons = 0;
    Rect r = WorkingRect(*this);

    // A large brush goes on in bands of rows, each painted and composed
    // before the next: no brush image or painted layer of the whole
    // rectangle.
    const Rect brushRect = r;
    // Bands go onto the page, or onto the group layer the composite
    // composes its children onto, as the whole layer would.
    const bool bandsTarget = (page != nullptr || group != nullptr) && watermark == 0;
    const auto compose = [&](const ImageBuffer& band) {
        if (page != nullptr) {
            ComposeByKind(*page, band);
        } else {
            ComposeOntoGroupByKind(*group, band);
        }
    };
    bool banded = bandsTarget && brush != nullptr && LargeBrushRect(r) && zeprip::BrushPaintsRowBands(brush, mono);
    Image paint;
    if (brush != nullptr) {
        if (!banded) {
            paint.reset(BrushImage(brush, mono, r));
            if (!paint) return {kResultBrushImageFailed, 0};
        }
        if (watermark != 0) {
            opacity = 1.0;
            if (paint->alphaPlane != nullptr && paint->alphaPlane->data != nullptr) paint->alphaPlane->data[0] = 255;
        }
    } else {
        paint.reset(CoverageStandIn());
        if (!paint) return {kResultOutOfMemory, 0};
    }

    const BoundsRect rBounds{r.maxX, r.maxY, r.minX, r.minY};
    if (polygons.Size() == 1 && polygons[0]->IsAxisRectangle() && (clips.Empty() || ClipCoversRect(clips, rBounds)) &&
        opacityMask == nullptr) {
        if (banded) {
            bool refused = false;
            const ResultPair status = ComposeBrushBands(
                brush, opacity, brushRect, SinglePrecision(r.minX) - originX, SinglePrecision(r.minY) - originY,
                mono, compose, &refused);
            if (!refused) {
                if (status.code == 0) opacity = 1.0;
                return status;
            }
            banded = false;
            paint.reset(BrushImage(brush, mono, r));
            if (!paint) return {kResultBrushImageFailed, 0};
        }
        if (IsOnePixel(paint.get())) {
            INT w = PixelSpan(r.minX, r.maxX), h = PixelSpan(r.minY, r.maxY);
            if (w == 0) w = 1;
            if (h == 0) h = 1;
            if (page != nullptr && watermark == 0) {
                const double x = SinglePrecision(r.minX) - originX, y = SinglePrecision(r.minY) - originY;
                if (!ComposeUniformRectOntoPage(*page, *paint, w, h, opacity, x, y)) return {kResultOutOfMemory, 0};
                opacity = 1.0;
                return {0, 0};
            }
            if (bandsTarget && static_cast<SIZE_T>(w) * static_cast<SIZE_T>(h) > kBandPixels) {
                // The expanded image's rows are all alike: a band of them at a time.
                const double left = RoundPosition(SinglePrecision(r.minX) - originX);
                const double top = RoundPosition(SinglePrecision(r.minY) - originY);
                const INT rows = BandRows(w);
                for (INT first = 0; first < h; first += rows) {
                    Image band(ExpandUniformImage(*paint, w, std::min(rows, h - first), opacity));
                    if (!band) return {kResultOutOfMemory, 0};
                    band->originX = left;
                    band->originY = top + first;
                    compose(*band);
                }
                opacity = 1.0;
                return {0, 0};
            }
            paint.reset(ExpandUniformImage(*paint, w, h, opacity));
            if (!paint) return {kResultOutOfMemory, 0};
        } else if (opacity != 1.0 && !MultiplyAlphaByOpacity(*paint, opacity)) {
            return {kResultOutOfMemory, 0};
        }
        paint->originX = SinglePrecision(r.minX) - originX;
        paint->originY = SinglePrecision(r.minY) - originY;
        paint->orComposite = watermark;
        opacity = 1.0;
        *layer = paint.release();
        return {0, 0};
    }

    const INT w = CoverageSpan(&r.minX, r.maxX, thin != 0);
    const INT h = CoverageSpan(&r.minY, r.maxY, thin != 0);
    Surface surface(PdlSurface::Create(w, h, r.minX, r.minY));
    if (!surface) return {kResultOutOfMemory, 0};
    if (!PdlSurface::BeginPath(surface.get(), CreateUnitMaskImage(true), nullptr, false, true, 1.0, r.minX, r.minY))
        return {kResultOutOfMemory, 0};
    if (!AttachClipGeometries(clips, surface.get(), true)) return {kResultOutOfMemory, 0};
    PdlSurface::BeginGeometry(surface.get(), fillRule == kFillRuleEvenOdd);
    AddFilledPolygons(*this, surface.get());
    Image coverage(PdlSurface::Rasterize(surface.get(), true, true));
    surface.reset();
    if (!coverage) return {kResultCoverageFailed, 0};

    if (brush == nullptr) {
        coverage->originX = r.minX - originX;
        coverage->originY = r.minY - originY;
        *layer = coverage.release();
        return {0, 0};
    }

    Image mask;
    if (opacityMask != nullptr) {
        mask.reset(zeprip::RenderBrushImageAlpha(opacityMask, r.minX, r.minY, r.maxX, r.maxY));
        if (!mask) return {kResultBrushImageFailed, 0};
        mask->originX = r.minX - originX;
        mask->originY = r.minY - originY;
    }
    if (banded) {
        const ImagePlane* ma = mask ? mask->alphaPlane : nullptr;
        bool refused = true;
        // A band of a one-column mask would read as one value.
        if (ma == nullptr || ma->data == nullptr || ma->width >= 2 || ma->height == 1) {
            refused = false;
            const Rect& b = brushRect;
            const INT bh = zeprip::BrushPixelSpan(b.minY, b.maxY);
            Image band;
            const auto brushRows = [&](INT first, INT n, bool* past) -> const ImageBuffer* {
                *past = first >= bh;
                if (*past) return nullptr;
                band.reset(zeprip::RenderBrushRows(brush, mono, b.minX, b.minY, b.maxX, b.maxY, first,
                                                   std::min(n, bh - first)));
                return band.get();
            };
            const ResultPair status =
                PaintCoverageBands(brushRows, opacity, *coverage, mask.get(), r.minX - originX, r.minY - originY,
                                   zeprip::BrushPixelSpan(b.minX, b.maxX), compose, &refused);
            if (!refused) return status;
        }
        banded = false;
        paint.reset(BrushImage(brush, mono, brushRect));
        if (!paint) return {kResultBrushImageFailed, 0};
    }
    const bool binary =
        !mask && opacity == 1.0 && (paint->alphaKind == AlphaOpaque || paint->alphaKind == AlphaBinary);
    if (page != nullptr && watermark == 0 && !mask && IsOnePixel(paint.get())) {
        if (!PaintUniformCoverageOntoPage(*page, *coverage, *paint, opacity, binary, r.minX - originX, r.minY - originY))
            return {kResultOutOfMemory, 0};
        return {0, 0};
    }
    // A large coverage is painted from the paint's rows a band at a time,
    // without a painted layer of the whole.
    const ImagePlane* cv = coverage->colorPlane;
    if (bandsTarget && cv != nullptr &&
        static_cast<SIZE_T>(cv->width) * static_cast<SIZE_T>(cv->height) > kBandPixels && PaintRows::Fit(*paint)) {
        PaintRows view;
        const auto paintRows = [&](INT first, INT n, bool* past) {
            const ImageBuffer* rows = view.Take(*paint, first, n);
            *past = rows == nullptr;
            return rows;
        };
        bool refused = false;
        return PaintCoverageBands(paintRows, opacity, *coverage, mask.get(), r.minX - originX, r.minY - originY,
                                  ImageBuffer::Width(paint.get()), compose, &refused);
    }
    ImageBuffer* painted = PaintCoverage(*coverage, *paint, mask.get(), opacity);
    if (painted == nullptr) return {kResultOutOfMemory, 0};
    if (binary) painted->alphaKind = AlphaBinary;
    painted->originX = r.minX - originX;
    painted->originY = r.minY - originY;
    painted->orComposite = watermark;
    *layer = painted;
    return {0, 0};
}

bool Vector_MultiPolygons::AddToSurface(PdlSurface* target, bool mono)
{
    if (polygons.Empty()) return false;
    Rect r = WorkingRect(*this);
    const bool evenOdd = fillRule == kFillRuleEvenOdd;

    if (brush == nullptr) {
        if (!AttachClipGeometries(clips, target, mono)) return false;
        PdlSurface::BeginGeometry(target, evenOdd);
        AddFilledPolygons(*this, target);
        return true;
    }

    Image paint(BrushImage(brush, mono, r));
    DeleteComponentBrush(brush);
    brush = nullptr;
    // Without a paint image there is nothing to draw.
    if (!paint) return false;
    Image mask;
    if (opacityMask != nullptr) mask.reset(zeprip::RenderBrushImageAlpha(opacityMask, r.minX, r.minY, r.maxX, r.maxY));

    if (IsOnePixel(paint.get()) && (!mask || IsOnePixel(mask.get()))) {
        PdlSurface::BeginPathFlagged(target, paint.release(), mask.release(), watermark, mono, opacity, r.minX, r.minY);
        if (!AttachClipGeometries(clips, target, mono)) return false;
        PdlSurface::BeginGeometry(target, evenOdd);
        AddFilledPolygons(*this, target);
        return true;
    }

    if (polygons.Size() == 1 && polygons[0]->IsAxisRectangle()) {
        const ImageBuffer* sized = IsOnePixel(paint.get()) ? mask.get() : paint.get();
        const INT w = ImageBuffer::Width(sized), h = ImageBuffer::Height(sized);
        PdlSurface::BeginPathFlagged(target, paint.release(), mask.release(), watermark, mono, opacity, r.minX, r.minY);
        if (!AttachClipGeometries(clips, target, mono)) return false;
        PdlSurface::BeginGeometry(target, true);
        AddRectangleFigure(target, r.minX, r.minY, w, h);
        return true;
    }

    // Any other shape: the figure's coverage cuts the alpha of the image that
    // is painted as a rectangle.
    const INT w = CoverageSpan(&r.minX, r.maxX, thin != 0);
    const INT h = CoverageSpan(&r.minY, r.maxY, thin != 0);
    Surface scratch(PdlSurface::Create(w, h, r.minX, r.minY));
    if (!scratch) return false;
    PdlSurface::BeginPathFlagged(scratch.get(), CreateUnitMaskImage(mono), nullptr, 0, mono, 1.0, r.minX, r.minY);
    PdlSurface::BeginGeometry(scratch.get(), evenOdd);
    AddFilledPolygons(*this, scratch.get());
    if (!AttachClipGeometries(clips, scratch.get(), mono)) return false;
    Image coverage(PdlSurface::Rasterize(scratch.get(), false, mono));
    scratch.reset();
    if (!coverage) return false;
    IntersectMaskPlanes(IsOnePixel(paint.get()) && mask ? *mask : *paint, *coverage);
    const INT cw = ImageBuffer::Width(coverage.get()), ch = ImageBuffer::Height(coverage.get());
    PdlSurface::BeginPath(target, paint.release(), mask.release(), watermark != 0, mono, opacity, r.minX, r.minY);
    PdlSurface::BeginGeometry(target, true);
    AddRectangleFigure(target, r.minX, r.minY, cw, ch);
    return true;
}

void DeleteComponentBrush(zeprip::RIP_Brush* brush) { delete brush; }

}  // namespace zepvector
