/*
 * Builds images from brushes and polygon outlines: the outlines become PDL paths recorded in a
 * page editor, and the rendered page is read back as an ImageBuffer. BeginPath sets brush and
 * mask, then BeginGeometry, BeginFigure and LineTo add the outline, and the next BeginPath or
 * Rasterize draws it. Failures that no return value reports are latched in drawFailed_, which
 * makes Rasterize answer null rather than an image lacking content. The functions at the end run
 * this sequence through a component's FillIntoSurface, except RasterizePage, which has the
 * component render straight into a block of raster memory.
 */
#include "xpsripfilter/vector/pdl_surface.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/memory/memory.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/memory/page_raster_memory.h"
#include "xpsripfilter/pdl/pdl_clip.h"
#include "xpsripfilter/pdl/pdl_figure_division.h"
#include "xpsripfilter/pdl/pdl_objects.h"
#include "xpsripfilter/pdl/page_editor.h"
#include "xpsripfilter/pdl/petit_rasterise.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_surface.h"

namespace {

INT R(double v)
{
    const INT t = static_cast<INT>(v);
    return v - t >= 0.5 ? t + 1 : t;
}

void DeleteImage(ImageBuffer*& image) { ImageBuffer::Delete(&image); }

// Treats a plane without data like a missing plane, so callers need one null test.
const ImagePlane* Plane(const ImagePlane* p) { return p != nullptr && p->data != nullptr ? p : nullptr; }

// The record is an alpha byte followed by the four bytes of the colour word. The brush is given
// back complete or not at all.
SolidColorBrush* SolidBrush(const BYTE record[5])
{
    SolidColorBrush* brush = PdlNew<SolidColorBrush>();
    if (brush == nullptr) return nullptr;
    brush->color = PdlNew<ColorInfo>();
    if (brush->color == nullptr || !brush->color->Set(5, record, nullptr, 5, 0)) {
        PdlDelete(brush);
        return nullptr;
    }
    return brush;
}

// A copy of a plane in a PDL block, or null.
BYTE* CopyPlane(const ImagePlane& p)
{
    const unsigned long long size = static_cast<unsigned long long>(p.width) * p.height * p.bytesPerPixel;
    // PdlAlloc takes a 32-bit size, so the product is formed in 64 bits and refused here before
    // the cast could cut it.
    if (size == 0 || size > 0xFFFFFFFFull) return nullptr;
    BYTE* block = static_cast<BYTE*>(PdlAlloc(static_cast<UINT>(size), 0));
    if (block == nullptr) {
        ReportMemPoolGetError();
        return nullptr;
    }
    std::memcpy(block, p.data, static_cast<size_t>(size));
    return block;
}

// The fill brush of a brush image; null with *failed set when a block
// cannot be had, null alone when the image has nothing to paint with.
Brush* FillBrush(const ImageBuffer& image, bool mono, INT ix, INT iy, bool* failed)
{
    *failed = false;
    const ImagePlane* v = Plane(image.colorPlane);
    // The value plane decides the size; the alpha plane stands in only so that an alpha-only image
    // of one pixel still gives a solid brush.
    const ImagePlane* size = v != nullptr ? v : Plane(image.alphaPlane);
    if (size == nullptr) return nullptr;
    if (size->width == 1 && size->height == 1) {
        // Alpha is fixed at 255 because the image's own alpha is applied by MaskBrush; using it
        // here as well would apply it twice.
        BYTE record[5] = {255, 0, 0, 0, 0};
        if (v != nullptr) {
            if (mono || v->bytesPerPixel == 1) {
                // Grey sits in the last byte of the colour word, the place Rasterize also uses
                // when it widens grey: grey 64 gives the record 255, 0, 0, 0, 64.
                record[4] = v->data[0];
            } else {
                std::memcpy(record + 1, v->data, 4);
            }
        }
        Brush* solid = SolidBrush(record);
        *failed = solid == nullptr;
        return solid;
    }
    // A larger image with alpha alone has no colours to paint with; this is not a failure, so the
    // path just gets no fill.
    if (v == nullptr) return nullptr;
    *failed = true;
    PatternBrush* brush = PdlNew<PatternBrush>();
    if (brush == nullptr) return nullptr;
    brush->width = brush->tileWidth = v->width;
    brush->height = brush->tileHeight = v->height;
    brush->x = ix;
    brush->y = iy;
    brush->patternResX = brush->patternResY = 600;
    brush->colorFlag = v->bytesPerPixel == 4 ? 1 : 0;
    brush->extra1 = brush->colorFlag ? 2 : 0;
    brush->extra2 = brush->colorFlag ? 0x84 : 0x81;
    // The brush gets its own copy, so it does not depend on the image's plane staying alive.
    brush->colorPlane = CopyPlane(*v);
    if (brush->colorPlane == nullptr) {
        PdlDelete(brush);
        return nullptr;
    }
    *failed = false;
    return brush;
}

// The opacity-mask brush from the alpha planes of the brush and the mask
// and the opacity; *none when there is nothing to mask. Planes of different
// sizes are read within their own bounds (0 beyond them).
Brush* MaskBrush(const ImageBuffer* brush, const ImageBuffer* mask, double o, INT ix, INT iy, bool* none)
{
    *none = false;
    const ImagePlane* a = brush != nullptr ? Plane(brush->alphaPlane) : nullptr;
    const ImagePlane* m = mask != nullptr ? Plane(mask->alphaPlane) : nullptr;
    // Planes of one pixel are folded into the opacity, and the loop runs over the addresses of a
    // and m so that a folded plane drops out of the code below. An alpha of 51 turns opacity 1.0
    // into 0.2, and a pixel of 200 in the other plane then becomes 40.
    for (const ImagePlane** p : {&a, &m}) {
        if (*p != nullptr && (*p)->width == 1 && (*p)->height == 1) {
            o = o * (*p)->data[0] / 255;
            *p = nullptr;
        }
    }
    if (a == nullptr && m == nullptr) {
        // The exact comparison works for opaque input, since a one-pixel alpha of 255 multiplies
        // and divides by the same number and leaves 1.0.
        if (o == 1.0) {
            *none = true;
            return nullptr;
        }
        // The fraction is cut, not rounded: opacity 0.5 gives 127.
        const BYTE record[5] = {static_cast<BYTE>(std::clamp(static_cast<INT>(o * 255), 0, 255)), 0, 0, 0, 0};
        return SolidBrush(record);
    }
    const INT w = std::max(a != nullptr ? a->width : 0, m != nullptr ? m->width : 0);
    const INT h = std::max(a != nullptr ? a->height : 0, m != nullptr ? m->height : 0);
    const unsigned long long size = static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h);
    // Null with *none still false tells BeginPath that the mask was needed but could not be made.
    if (size == 0 || size > 0xFFFFFFFFull) return nullptr;
    BYTE* plane = static_cast<BYTE*>(PdlAlloc(static_cast<UINT>(size), kPdlZero));
    if (plane == nullptr) {
        ReportMemPoolGetError();
        return nullptr;
    }
    // Each plane is indexed by its own width, one byte per pixel, since the mask may be wider than
    // either of them.
    const auto at = [](const ImagePlane* p, INT x, INT y) -> INT {
        return x < p->width && y < p->height ? p->data[static_cast<size_t>(y) * p->width + x] : 0;
    };
    for (INT y = 0; y < h; ++y) {
        for (INT x = 0; x < w; ++x) {
            INT v;
            if (a != nullptr && m != nullptr) {
                // Dividing by 255 brings the product of two bytes back to byte range: 128 and 128
                // at opacity 1.0 give 64.
                v = static_cast<INT>(at(a, x, y) * at(m, x, y) * (o / 255));
            } else {
                const INT single = at(a != nullptr ? a : m, x, y);
                v = o == 1.0 ? single : static_cast<INT>(single * o);
            }
            plane[static_cast<size_t>(y) * w + x] = static_cast<BYTE>(std::clamp(v, 0, 255));
        }
    }
    PatternBrush* b = PdlNew<PatternBrush>();
    if (b == nullptr) {
        PdlFree(plane);
        return nullptr;
    }
    b->width = b->tileWidth = w;
    b->height = b->tileHeight = h;
    b->x = ix;
    b->y = iy;
    b->patternResX = b->patternResY = 600;
    b->colorFlag = 0;
    b->extra1 = 0;
    b->extra2 = 0x81;
    b->alphaPlane = plane;
    return b;
}

void DrawGeometry(PdlSurface* s, bool evenOdd) { PdlSurface::BeginGeometry(s, evenOdd); }
void DrawFigure(PdlSurface* s, double x, double y) { PdlSurface::BeginFigure(s, x, y); }
void DrawLine(PdlSurface* s, double x, double y) { PdlSurface::LineTo(s, x, y); }
// Static storage keeps the table valid after InstallDrawCalls has handed out its address.
constexpr zepvector::PdlSurfaceDrawCalls kSurfaceCalls = {DrawGeometry, DrawFigure, DrawLine};

}  // namespace

void PdlSurface::InstallDrawCalls() { zepvector::SetPdlSurfaceDrawCalls(&kSurfaceCalls); }

// The size and the origin are rounded to whole pixels once, here. Later points are rounded on
// their own and then have left_ and top_ subtracted.
PdlSurface* PdlSurface::Create(double width, double height, double left, double top)
{
    PdlSurface* s = PdlNew<PdlSurface>();
    if (s == nullptr) return nullptr;
    s->width_ = R(width);
    s->height_ = R(height);
    s->left_ = R(left);
    s->top_ = R(top);
    s->editor_ = new (std::nothrow) PetitPageEditor;
    // The steps run in this order and stop at the first failure; a surface that is not fully set
    // up is never handed out.
    const bool ready = s->editor_ != nullptr && s->editor_->StartPage() &&
                       s->editor_->SetPageSize(s->width_, s->height_) && s->editor_->BeginRecording(600, 600) &&
                       ClipCoordinator::ResetClip(*s->editor_) == 1 && s->editor_->ResetSourcePattern();
    if (!ready) {
        PdlDelete(s);
        return nullptr;
    }
    return s;
}

// Deletes what the surface still holds. Parts handed on to a geometry or a path have had their
// member cleared by then, so they are not deleted twice.
PdlSurface::~PdlSurface()
{
    if (raster_ != nullptr) {
        FreePdlRaster(raster_);
        delete raster_;
    }
    delete editor_;
    if (path_ != nullptr) PdlDelete(path_);
    if (figure_ != nullptr) PdlDelete(figure_);
    if (geometry_ != nullptr) PdlDelete(geometry_);
    if (division_ != nullptr) PdlDelete(division_);
    for (ImageBuffer*& image : images_) DeleteImage(image);
}

void PdlSurface::Release(PdlSurface** slot)
{
    if (slot == nullptr) return;
    // The marker stands for a failed allocation and is no object: it is reported, not deleted, and
    // stays in the slot.
    if (*slot == kMemPoolFailureMarker) {
        ReportNullPointerFree();
        return;
    }
    if (*slot != nullptr) PdlDelete(*slot);
    *slot = nullptr;
}

// The surface owns the image from here until its destructor. An image may come in repeatedly, as
// when BeginGeometry passes lastBrush_ again, and a second entry would delete it twice.
void PdlSurface::Adopt(ImageBuffer* image)
{
    if (image == nullptr || std::find(images_.begin(), images_.end(), image) != images_.end()) return;
    images_.push_back(image);
}

void PdlSurface::CloseFigure()
{
    if (figure_ == nullptr) return;
    // On 1 the geometry owns the figure. Otherwise, or with no geometry to take it, the figure is
    // deleted and the draw counts as failed.
    if (geometry_ != nullptr && geometry_->AddFigure(figure_) == 1) {
        figure_ = nullptr;
        return;
    }
    PdlDelete(figure_);
    figure_ = nullptr;
    drawFailed_ = true;
}

// Draws the current path into the editor; false when the draw failed.
bool PdlSurface::DrawPending()
{
    // Without a path nothing is touched: an open geometry or figure stays where it is.
    if (path_ == nullptr) return true;
    // Must come before the geometry is moved into the path, or the last figure would be missing
    // from it.
    CloseFigure();
    if (path_->geometry == nullptr) {
        path_->geometry = geometry_;
        geometry_ = nullptr;
    }
    if (division_ == nullptr) division_ = PdlNew<PDLFigureDivision>();
    if (division_ == nullptr) return false;
    Path* path = path_;
    // The surface gives the path up before the draw and does not delete it afterwards, whatever
    // the result.
    path_ = nullptr;
    const INT r = division_->Draw(path, editor_);
    PdlDelete(division_);
    division_ = nullptr;
    return r == 1 || r == 2;
}

// Starts a new path after drawing the previous one. Once past the first check the surface owns
// brush and mask, even if false is returned later; before it they stay with the caller.
bool PdlSurface::BeginPath(PdlSurface* s, ImageBuffer* brush, ImageBuffer* mask, bool rule, bool mono,
                           double opacity, double x, double y)
{
    if (s == nullptr || s->editor_ == nullptr) return false;
    s->Adopt(brush);
    s->Adopt(mask);
    s->lastBrush_ = brush;
    s->lastX_ = x;
    s->lastY_ = y;
    if (!s->DrawPending()) s->drawFailed_ = true;
    Path* path = PdlNew<Path>();
    if (path == nullptr) return false;
    path->rule = rule ? PdlNew<RenderingRule>(0x57, 1, 1) : PdlNew<RenderingRule>(3, 0, 1);
    path->transform = PdlNew<Transform>();
    if (path->rule == nullptr || path->transform == nullptr) {
        PdlDelete(path);
        return false;
    }
    // Both values are rounded before the subtraction: x 12.5 on a surface at left 10 gives 3.
    const INT ix = R(x) - s->left_, iy = R(y) - s->top_;
    if (brush != nullptr) {
        bool failed;
        path->fill = FillBrush(*brush, mono, ix, iy, &failed);
        // A brush that cannot be had would leave the path unpainted.
        if (failed) s->drawFailed_ = true;
    }
    bool none;
    Brush* maskBrush = MaskBrush(brush, mask, opacity, ix, iy, &none);
    if (!none) {
        if (maskBrush == nullptr) s->drawFailed_ = true;  // transparency could not be had
        path->opacityMask = maskBrush;
    }
    s->path_ = path;
    return true;
}

void PdlSurface::BeginGeometry(PdlSurface* s, bool evenOdd)
{
    if (s == nullptr || s->editor_ == nullptr) return;
    // A geometry still open (no path begun since) is drawn with the last
    // brush, and the new geometry goes to a path of that brush.
    if (s->geometry_ != nullptr) BeginPath(s, s->lastBrush_, nullptr, false, true, 1.0, s->lastX_, s->lastY_);
    Geometry* g = PdlNew<Geometry>();
    if (g == nullptr) {
        s->drawFailed_ = true;
        return;
    }
    g->fillRule = evenOdd ? Geometry::kEvenOdd : Geometry::kNonZero;
    g->coordResX = g->coordResY = g->deviceResX = g->deviceResY = 600;
    // The old geometry is still here when no path was waiting to take it, as DrawPending then
    // leaves it alone.
    if (s->geometry_ != nullptr) PdlDelete(s->geometry_);
    s->geometry_ = g;
}

// Closes the previous figure into the geometry first, so BeginGeometry has to come before a second
// figure is begun or the first one is lost and the draw fails.
void PdlSurface::BeginFigure(PdlSurface* s, double x, double y)
{
    if (s == nullptr || s->editor_ == nullptr) return;
    s->CloseFigure();
    Figure* f = PdlNew<Figure>();
    if (f == nullptr) {
        s->drawFailed_ = true;
        return;
    }
    f->filled = 1;
    f->closed = 1;
    f->startX = R(x) - s->left_;
    f->startY = R(y) - s->top_;
    s->figure_ = f;
}

// The answer is true even on failure, which shows only in drawFailed_. Without an open figure the
// line is ignored.
bool PdlSurface::LineTo(PdlSurface* s, double x, double y)
{
    if (s == nullptr || s->figure_ == nullptr) return true;
    Line* line = PdlNew<Line>();
    if (line == nullptr) {
        s->drawFailed_ = true;
        return true;
    }
    line->stroked = 1;
    line->absolute = 1;
    line->endX = R(x) - s->left_;
    line->endY = R(y) - s->top_;
    if (s->figure_->AddSegment(line) != 1) {
        PdlDelete(line);
        s->drawFailed_ = true;
    }
    return true;
}

// Adds a copy of the source's outline to the target's current path as a clip; the source keeps its
// own. The target needs a BeginPath beforehand, otherwise nothing happens.
bool PdlSurface::AppendGeometryToPath(PdlSurface* source, PdlSurface* target)
{
    if (source == nullptr || target == nullptr || source->geometry_ == nullptr || target->path_ == nullptr) return true;
    // An open figure is not yet part of the geometry and would be missing from the clone.
    source->CloseFigure();
    Geometry* clone = source->geometry_->Clone();
    if (clone == nullptr || target->path_->AddClipGeometry(clone) != 1) {
        if (clone != nullptr) PdlDelete(clone);
        target->drawFailed_ = true;
    }
    return true;
}

// Draws what is pending and reads the page back. The editor is used up by this, so after
// rasterising the surface takes no more drawing and a second call gives null.
ImageBuffer* PdlSurface::Rasterize(PdlSurface* s, bool opaque, bool mono)
{
    if (s == nullptr || s->editor_ == nullptr) return nullptr;
    // Keeps what the caller asked for, as mono may be forced on below. A colour caller with
    // nothing to draw gets a grey page that is widened to colour at the end.
    const bool wantMono = mono;
    // An opaque surface with nothing complete to draw still gives a page:
    // an empty grey one (the editor renders a page without records).
    if (opaque && (s->path_ == nullptr || s->geometry_ == nullptr || s->figure_ == nullptr)) mono = true;
    if (s->path_ == nullptr && !opaque) return nullptr;
    if (!s->DrawPending() || s->drawFailed_) return nullptr;
    if (!s->editor_->RenderPage()) return nullptr;
    const INT mode = mono ? 1 : 3;
    PdlRasterHolder* raster = nullptr;
    const INT r = opaque ? PetitPage::Rasterize(*s->editor_, mode, &raster)
                         : PetitPage::RasterizeWithAlpha(*s->editor_, mode, &raster);
    delete s->editor_;
    s->editor_ = nullptr;
    if (r != 0 || raster == nullptr) return nullptr;
    // On success the raster is left to the image; only on failure is it freed here.
    ImageBuffer* image = ImageBuffer::CreateFromPlanes(raster);
    if (image == nullptr) {
        FreePdlRaster(raster);
        delete raster;
        return nullptr;
    }
    image->originX = s->left_;
    image->originY = s->top_;
    const INT bpp = ImageBuffer::BytesPerPixel(image);
    if (wantMono && bpp == 4) {
        ImageBuffer::Delete(&image);
        return nullptr;
    }
    if (!wantMono && bpp == 1) {
        // Grey goes into the colour word's top byte.
        const ImagePlane* g = image->colorPlane;
        const ImagePlane* a = image->alphaPlane;
        const size_t n = static_cast<size_t>(g->width) * g->height;
        // Zeroed, because only the fourth byte of each pixel is written below: grey 0x80 becomes
        // the bytes 00 00 00 80.
        std::unique_ptr<BYTE[]> colour(new (std::nothrow) BYTE[n * 4]());
        std::unique_ptr<BYTE[]> alpha(a != nullptr ? new (std::nothrow) BYTE[n] : nullptr);
        ImageBuffer* c = nullptr;
        // If either block could not be had, c stays null, the grey image is still deleted and the
        // caller gets null.
        if (colour && (a == nullptr || alpha)) {
            for (size_t i = 0; i < n; ++i) colour[4 * i + 3] = g->data[i];
            if (a != nullptr) std::memcpy(alpha.get(), a->data, n);
            c = ImageBuffer::CreateColor(colour.get(), alpha.get(), g->width, g->height);
        }
        if (c != nullptr) {
            // The new image has taken over both arrays, so the smart pointers must let go of them.
            colour.release();
            alpha.release();
            c->originX = image->originX;
            c->originY = image->originY;
            c->alphaKind = image->alphaKind;
        }
        ImageBuffer::Delete(&image);
        return c;
    }
    return image;
}

// ---- pages ---------------------------------------------------------------------------

ResultPair RasterizeComponentAtResolution(zepvector::Vector_PolygonComponent& component, INT* outX, INT* outY,
                                          bool mono, ImageBuffer** image, double width, double height, double dpiX,
                                          double dpiY, double left, double top)
{
    *outX = *outY = 0;
    *image = nullptr;
    // Sizes come in units of 1/96 inch: a width of 48 at 600 dpi gives 300 pixels. left and top
    // are passed on unscaled.
    const double w = width * dpiX / 96, h = height * dpiY / 96;
    PdlSurface* s = PdlSurface::Create(w, h, left, top);
    // A surface of pixels that cannot be had loses content: the page fails.
    if (s == nullptr) return R(w) >= 1 && R(h) >= 1 ? ResultPair{kResultPageRasterFailed, 0} : ResultPair{0, 0};
    // A null *image together with {0, 0} means that the component filled nothing or that Rasterize
    // gave no image, so callers must test the pointer.
    if (component.FillIntoSurface(s, mono)) *image = PdlSurface::Rasterize(s, false, mono);
    PdlSurface::Release(&s);
    return {0, 0};
}

ImageBuffer* RasterizePolygonComposite(zepvector::Vector_PolygonComponent& composite, bool mono)
{
    PdlSurface* s = PdlSurface::Create(composite.maxX - composite.minX, composite.maxY - composite.minY,
                                       composite.minX, composite.minY);
    if (s == nullptr) return nullptr;
    // Release comes after Rasterize because the surface owns the brushes and the recorded page.
    ImageBuffer* image = composite.FillIntoSurface(s, mono) ? PdlSurface::Rasterize(s, false, mono) : nullptr;
    PdlSurface::Release(&s);
    return image;
}

namespace {

// The raster of callers that keep none of their own: kept for the process.
PageRasterMemory gPageRaster;

}  // namespace

// Renders the component onto a cleared raster, either cut to its bounds or the size of the whole
// page. The image points into the raster block, so it must be finished with before that block is
// reserved again.
ResultPair RasterizePage(zepvector::Vector_PolygonComponent& c, INT* outX, INT* outY, bool mono, bool boundsFlag,
                         ImageBuffer** image, double width, double height, double resolutionX, double resolutionY,
                         PageRasterMemory* memory, zepxps::RasterRowMark* finished,
                         const std::function<void(BYTE* raster)>* started)
{
    *image = nullptr;
    // The start is cut down and the end rounded, both kept within the page: minX 10.7 and maxX
    // 50.6 on a page 100 wide give 10 and 51, so 41 pixels.
    const INT x0 = static_cast<INT>(std::max(0.0, c.minX)), y0 = static_cast<INT>(std::max(0.0, c.minY));
    const INT x1 = width < c.maxX ? static_cast<INT>(width) : static_cast<INT>(c.maxX + 0.5);
    const INT y1 = height < c.maxY ? static_cast<INT>(height) : static_cast<INT>(c.maxY + 0.5);
    INT w, h;
    if (boundsFlag) {
        w = x1 - x0;
        h = y1 - y0;
        *outX = x0;
        *outY = y0;
    } else {
        w = R(width * resolutionX / 96);
        h = R(height * resolutionY / 96);
        *outX = *outY = 0;
    }
    // An empty or inverted rectangle counts as 0 bytes and fails below, before a negative size
    // could turn into a huge unsigned one.
    const unsigned long long bytes =
        w > 0 && h > 0 ? static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) * (mono ? 1 : 4) : 0;
    // Calls without memory of their own share one block, so the page of one must be finished with
    // before the next such call.
    PageRasterMemory& block = memory != nullptr ? *memory : gPageRaster;
    if (!(bytes > 0 && bytes < (1ull << 40)) || !block.ReserveCleared(static_cast<size_t>(bytes)))
        return {kResultPageRasterFailed, 0};
    BYTE* raster = block.Data();
    ImageBuffer* page = mono ? ImageBuffer::CreateGray(raster, nullptr, w, h) : ImageBuffer::CreateColor(raster, nullptr, w, h);
    if (page == nullptr) return {kResultPageRasterFailed, 0};
    // Deleting the page must leave the raster alone, since it belongs to the block.
    page->planesNotOwned = 1;
    // Runs after the raster is cleared and before the first row is rendered, and only when the
    // caller also passes a row mark.
    if (finished != nullptr && started != nullptr && *started) (*started)(raster);
    const ResultPair result = c.RenderOntoPage(*outX, *outY, page, mono, finished);
    page->originX = *outX;
    page->originY = *outY;
    *image = page;
    // The page is handed out even when rendering reports a failure, so the caller has an image to
    // delete either way.
    return result;
}
