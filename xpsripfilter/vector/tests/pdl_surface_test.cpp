// Polygons drawn through a surface into image buffers, and the page raster.
#include <cstring>
#include <vector>

#include "xpsripfilter/pdl/tests/pdl_test_util.h"
#include "xpsripfilter/vector/pdl_surface.h"

namespace {

using namespace pdltest;

using PdlSurfaceTest = PdlTest;

// The word is copied in memory byte order, so the tests read a pixel back with memcpy and compare
// whole words. A negative alpha means no alpha plane at all, which differs from an alpha of 0.
// Both arrays are handed to the ImageBuffer and are not freed here.
ImageBuffer* Colour1x1(UINT word, int alpha = -1)
{
    BYTE* v = new BYTE[4];
    std::memcpy(v, &word, 4);
    BYTE* a = alpha >= 0 ? new BYTE[1]{static_cast<BYTE>(alpha)} : nullptr;
    return ImageBuffer::CreateColor(v, a, 1, 1);
}

// Draws the alpha plane as text, one character a pixel and one line a row, with '+' for anything
// between 0 and 255. The image must have an alpha plane, since the pointer is used unchecked;
// callers that aren't sure assert it first.
std::string Alpha(const ImageBuffer& b)
{
    std::string s;
    const ImagePlane* a = b.alphaPlane;
    for (INT y = 0; y < a->height; ++y) {
        for (INT x = 0; x < a->width; ++x) {
            const BYTE v = a->data[static_cast<size_t>(y) * a->width + x];
            s += v == 0 ? '.' : v == 255 ? '#' : '+';
        }
        s += '\n';
    }
    return s;
}

// Adds a rectangle to the path begun last, so BeginPath has to come first. Only three lines are
// drawn: the edge from (x0, y1) back to the start is left to the fill. Coordinates are those of
// the page, not relative to the surface's corner.
void Square(PdlSurface* s, double x0, double y0, double x1, double y1)
{
    PdlSurface::BeginGeometry(s, false);
    PdlSurface::BeginFigure(s, x0, y0);
    PdlSurface::LineTo(s, x1, y0);
    PdlSurface::LineTo(s, x1, y1);
    PdlSurface::LineTo(s, x0, y1);
}

// Halves round upwards, also below zero: 10.5 gives 11 and 0.5 gives 1, but -2.5 gives -2, where
// rounding away from zero would give -3. Release takes the address of the pointer and clears it. A
// width of 0 gives no surface.
TEST_F(PdlSurfaceTest, CreateRoundsTheRectangle)
{
    PdlSurface* s = PdlSurface::Create(10.5, 3.49, -2.5, 0.5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(), 11);
    EXPECT_EQ(s->Height(), 3);
    EXPECT_EQ(s->Left(), -2);
    EXPECT_EQ(s->Top(), 1);
    PdlSurface::Release(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(PdlSurface::Create(0, 3, 0, 0), nullptr);
}

// Two paths with different brushes end up in one layer. The surface's corner is at (10, 20), so
// the square from (11, 21) to (14, 23) fills columns 1 to 3 of rows 1 and 2, and the one from (15,
// 20) to (17, 21) fills columns 5 and 6 of row 0.
TEST_F(PdlSurfaceTest, SolidPolygonsBecomeAColourLayerWithAlpha)
{
    PdlSurface* s = PdlSurface::Create(8, 4, 10, 20);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(PdlSurface::BeginPath(s, Colour1x1(0x44332211u), nullptr, false, false, 1.0, 10, 20));
    Square(s, 11, 21, 14, 23);
    ASSERT_TRUE(PdlSurface::BeginPath(s, Colour1x1(0x88776655u), nullptr, false, false, 1.0, 10, 20));
    Square(s, 15, 20, 17, 21);
    ImageBuffer* image = PdlSurface::Rasterize(s, false, false);
    PdlSurface::Release(&s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->originX, 10);
    EXPECT_EQ(image->originY, 20);
    ASSERT_NE(image->alphaPlane, nullptr);
    EXPECT_EQ(Alpha(*image), ".....##.\n.###....\n.###....\n........\n");
    // Pixel (1, 1) of a raster 8 pixels wide with 4 bytes a pixel, inside the first square; the
    // read below takes pixel (5, 0), inside the second.
    UINT w;
    std::memcpy(&w, image->colorPlane->data + (8 * 1 + 1) * 4, 4);
    EXPECT_EQ(w, 0x44332211u);
    std::memcpy(&w, image->colorPlane->data + 5 * 4, 4);
    EXPECT_EQ(w, 0x88776655u);
    ImageBuffer::Delete(&image);
}

// The same empty surface gives two results: null when a layer with alpha is asked for, and a
// zeroed image when the second argument asks for an opaque one. The third argument selects one
// byte a pixel, so 4 x 2 pixels are 8 bytes.
TEST_F(PdlSurfaceTest, EmptySurfaces)
{
    PdlSurface* s = PdlSurface::Create(4, 2, 0, 0);
    EXPECT_EQ(PdlSurface::Rasterize(s, false, false), nullptr);  // no path begun
    PdlSurface::Release(&s);
    s = PdlSurface::Create(4, 2, 0, 0);
    ImageBuffer* image = PdlSurface::Rasterize(s, true, true);  // only the invisible unit square
    PdlSurface::Release(&s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->alphaPlane, nullptr);
    EXPECT_EQ(image->colorPlane->bytesPerPixel, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image->colorPlane->data[i], 0);
    ImageBuffer::Delete(&image);
}

}  // namespace

#include "xpsripfilter/vector/bitmap_blend.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_surface.h"

namespace {

// Opacity, brush alpha and mask alpha all end up in the alpha plane, while the colour words come
// out unchanged, that is, not multiplied by alpha.
TEST_F(PdlSurfaceTest, TranslucentBrushesKeepTheirAlpha)
{
    PdlSurface* s = PdlSurface::Create(4, 2, 0, 0);
    ASSERT_TRUE(PdlSurface::BeginPath(s, Colour1x1(0x01020304u), nullptr, false, false, 0.5, 0, 0));
    Square(s, 0, 0, 2, 2);
    // A brush image with a translucent alpha of its own, under a mask image.
    ASSERT_TRUE(PdlSurface::BeginPath(s, Colour1x1(0x0A0B0C0Du, 128), Colour1x1(0, 128), false, false, 1.0, 0, 0));
    Square(s, 2, 0, 4, 1);
    ImageBuffer* image = PdlSurface::Rasterize(s, false, false);
    PdlSurface::Release(&s);
    ASSERT_NE(image, nullptr);
    const BYTE* a = image->alphaPlane->data;
    // 0.5 x 255 is 127.5, which is cut and not rounded to 128. Index 5 is pixel (1, 1) of a row of
    // 4.
    EXPECT_EQ(a[0], 127);  // int(0.5 x 255)
    EXPECT_EQ(a[5], 127);
    EXPECT_EQ(a[2], 64);   // 128 x 128 / 255, folded into the opacity
    // Pixel (2, 1) lies just below the second square, which is one row high.
    EXPECT_EQ(a[6], 0);
    UINT w;
    std::memcpy(&w, image->colorPlane->data, 4);
    EXPECT_EQ(w, 0x01020304u);
    std::memcpy(&w, image->colorPlane->data + 8, 4);
    EXPECT_EQ(w, 0x0A0B0C0Du);
    ImageBuffer::Delete(&image);
}

// A w x h colour image, pixel (x, y) = word(x, y), with an alpha plane when
// alpha(x, y) is given.
template <class Word>
ImageBuffer* Picture(INT w, INT h, Word word, INT (*alpha)(INT, INT) = nullptr)
{
    // The arrays pass to the image at the end, as in Colour1x1. Pixels are stored row by row
    // without padding, so pixel (x, y) is word y * w + x.
    BYTE* v = new BYTE[static_cast<size_t>(w) * h * 4];
    BYTE* a = alpha != nullptr ? new BYTE[static_cast<size_t>(w) * h] : nullptr;
    for (INT y = 0; y < h; ++y) {
        for (INT x = 0; x < w; ++x) {
            const UINT c = word(x, y);
            std::memcpy(v + 4 * (y * w + x), &c, 4);
            if (a != nullptr) a[y * w + x] = static_cast<BYTE>(alpha(x, y));
        }
    }
    return ImageBuffer::CreateColor(v, a, w, h);
}

// Four equal bytes a pixel, different for each pixel of a 4 x 2 image. The largest value, at (3,
// 1), is 0x20 + 0x90 + 0x08 = 0xB8; a larger image could pass 0xFF and carry into the next byte.
UINT Ramp(INT x, INT y) { return (0x20u + 0x30u * x + 0x08u * y) * 0x01010101u; }
// Opaque in columns 0 and 1 and 128 from column 2 on, so a lost or shifted alpha plane shows up in
// the comparison.
INT HalfRight(INT x, INT) { return x < 2 ? 255 : 128; }

// A brush image larger than one pixel is painted once at its own position, neither repeated nor
// stretched. With the surface at (10, 20) and the brush at (11, 21), pixel (1, 1) shows brush
// pixel (0, 0), and the part of the path outside the image stays transparent.
TEST_F(PdlSurfaceTest, PatternedBrushesPaintTheirImage)
{
    for (bool withMask : {false, true}) {
        PdlSurface* s = PdlSurface::Create(6, 3, 10, 20);
        // The brush image at (11, 21); the path covers more than the image.
        ImageBuffer* brush = Picture(4, 2, Ramp, withMask ? HalfRight : nullptr);
        ASSERT_TRUE(PdlSurface::BeginPath(s, brush, nullptr, false, false, 1.0, 11, 21));
        Square(s, 10, 20, 16, 23);
        ImageBuffer* image = PdlSurface::Rasterize(s, false, false);
        PdlSurface::Release(&s);
        ASSERT_NE(image, nullptr) << withMask;
        for (INT y = 0; y < 3; ++y) {
            for (INT x = 0; x < 6; ++x) {
                // The 4 x 2 brush covers columns 1 to 4 and rows 1 and 2 of the 6 x 3 surface.
                // Outside it only alpha is checked, since the colour under a zero alpha has no
                // meaning here.
                const bool inside = x >= 1 && x < 5 && y >= 1;
                UINT w;
                std::memcpy(&w, image->colorPlane->data + 4 * (y * 6 + x), 4);
                const BYTE a = image->alphaPlane->data[y * 6 + x];
                if (!inside) {
                    EXPECT_EQ(a, 0) << x << "," << y;
                    continue;
                }
                EXPECT_EQ(w, Ramp(x - 1, y - 1)) << x << "," << y;
                EXPECT_EQ(a, withMask ? HalfRight(x - 1, y - 1) : 255) << x << "," << y;
            }
        }
        ImageBuffer::Delete(&image);
    }
}

// Every allocation of a patterned, masked path failing in turn: the picture
// is either whole or missing, never missing its pattern or its mask.
TEST_F(PdlSurfaceTest, PatternedPathsAreWholeOrMissingWhenMemoryRunsOut)
{
    int failures = 0;
    for (int skip = 0; skip < 400; ++skip) {
        PdlSurface* s = PdlSurface::Create(6, 3, 0, 0);
        if (s == nullptr) continue;
        // Failures are armed after Create, so the surface itself exists, but before Picture, whose
        // image is then made while they are armed. Each turn moves the failing allocation one
        // further along.
        SetPdlAllocFailure(skip, 1);
        ImageBuffer* image = nullptr;
        if (PdlSurface::BeginPath(s, Picture(4, 2, Ramp, HalfRight), nullptr, false, false, 1.0, 1, 1)) {
            Square(s, 0, 0, 6, 3);
            image = PdlSurface::Rasterize(s, false, false);
        }
        // Failures are switched off before Release and the checks, so they touch nothing but the
        // drawing itself.
        SetPdlAllocFailure(0, 0);
        PdlSurface::Release(&s);
        // A null picture may come from BeginPath or from Rasterize; both count as a clean refusal.
        // Any picture that does come back is compared in full.
        if (image == nullptr) {
            ++failures;
            continue;
        }
        for (INT y = 0; y < 3; ++y) {
            for (INT x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x < 5 && y >= 1;
                UINT w;
                std::memcpy(&w, image->colorPlane->data + 4 * (y * 6 + x), 4);
                const BYTE a = image->alphaPlane->data[y * 6 + x];
                EXPECT_EQ(a, inside ? HalfRight(x - 1, y - 1) : 0) << skip << ": " << x << "," << y;
                if (inside) { EXPECT_EQ(w, Ramp(x - 1, y - 1)) << skip << ": " << x << "," << y; }
            }
        }
        ImageBuffer::Delete(&image);
        if (skip > 0 && failures == 0) break;  // past the last allocation
    }
    // Shows that the injected failures really reached the drawing code; without this the test
    // would pass even if no allocation had ever failed.
    EXPECT_GT(failures, 5);
}

// The brush sits at x = 1 on a surface 3 pixels wide, so column 0 is inside the path but outside
// the image. The bytes {10, 20, 30, 40} therefore come out as 0, 10, 20 and 0, 30, 40, with alpha
// 0 in the first column.
TEST_F(PdlSurfaceTest, GreyPatternsAndOpaqueSurfaces)
{
    // A grey brush image on a mono surface, and a colour one on an opaque
    // surface (copied directly, no alpha plane).
    BYTE* grey = new BYTE[4]{10, 20, 30, 40};
    PdlSurface* s = PdlSurface::Create(3, 2, 0, 0);
    ASSERT_TRUE(PdlSurface::BeginPath(s, ImageBuffer::CreateGray(grey, nullptr, 2, 2), nullptr, false, true, 1.0, 1, 0));
    Square(s, 0, 0, 3, 2);
    ImageBuffer* image = PdlSurface::Rasterize(s, false, true);
    PdlSurface::Release(&s);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->colorPlane->bytesPerPixel, 1);
    EXPECT_EQ(std::vector<BYTE>(image->colorPlane->data, image->colorPlane->data + 6),
              (std::vector<BYTE>{0, 10, 20, 0, 30, 40}));
    EXPECT_EQ(Alpha(*image), ".##\n.##\n");
    ImageBuffer::Delete(&image);

    s = PdlSurface::Create(3, 2, 0, 0);
    ASSERT_TRUE(PdlSurface::BeginPath(s, Picture(2, 2, Ramp), nullptr, false, false, 1.0, 1, 0));
    Square(s, 0, 0, 3, 2);
    image = PdlSurface::Rasterize(s, true, false);
    PdlSurface::Release(&s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->alphaPlane, nullptr);
    for (INT y = 0; y < 2; ++y) {
        for (INT x = 0; x < 3; ++x) {
            UINT w;
            std::memcpy(&w, image->colorPlane->data + 4 * (y * 3 + x), 4);
            // With no alpha plane to mark the uncovered column, its colour must be a defined
            // value: zero.
            EXPECT_EQ(w, x == 0 ? 0u : Ramp(x - 1, y)) << x << "," << y;
        }
    }
    ImageBuffer::Delete(&image);
}

// A component that draws one square through a surface with a brush image
// and an opacity, and composes the layer onto the page by its alpha.
class SquareComponent : public zepvector::Vector_PolygonComponent {
public:
    using MakeBrush = ImageBuffer* (*)();
    // The brush is a function and not an image because each fill passes a new image to BeginPath,
    // and one component may be filled several times. The bounds are set to the square itself.
    SquareComponent(double x0, double y0, double x1, double y1, MakeBrush brush, double opacity, INT kind)
        : x0(x0), y0(y0), x1(x1), y1(y1), brush(brush), opacity(opacity), kind(kind)
    {
        minX = x0, minY = y0, maxX = x1, maxY = y1;
    }
    ImageBuffer* RasterizeToImage(bool mono) override { return RasterizePolygonComposite(*this, mono); }
    bool FillIntoSurface(PdlSurface* surface, bool) override
    {
        // The brush is anchored at the square's own corner, so its pixel (0, 0) falls on (x0, y0)
        // wherever the square stands.
        if (!PdlSurface::BeginPath(surface, brush(), nullptr, false, false, opacity, x0, y0)) return false;
        // The geometry goes through the shared table of draw calls and not straight to PdlSurface
        // as in Square. A test that fills this component has to run InstallDrawCalls first.
        const zepvector::PdlSurfaceDrawCalls& calls = zepvector::SurfaceDrawCalls();
        calls.beginGeometry(surface, false);
        calls.beginFigure(surface, x0, y0);
        calls.lineTo(surface, x1, y0);
        calls.lineTo(surface, x1, y1);
        calls.lineTo(surface, x0, y1);
        return true;
    }
    // Makes a layer, composes it and deletes it again, so nothing is kept between calls. A missing
    // layer is reported as code 1, which MixedPage passes on.
    ResultPair RenderOntoPage(double, double, ImageBuffer* page, bool mono, zepxps::RasterRowMark*) override
    {
        ImageBuffer* layer = RasterizeToImage(mono);
        if (layer == nullptr) return {1, 0};
        // The kind must be set before composing, as it tells the composer whether the layer's
        // alpha is only on or off, or has values in between.
        layer->alphaKind = kind;
        ComposeLayerOntoPage(*page, *layer);
        ImageBuffer::Delete(&layer);
        return {0, 0};
    }
    ResultPair RenderToLayer(double, double, bool, ImageBuffer**) override { return {0, 0}; }
    bool DumpMarkup(int, std::ostream&) override { return true; }
    bool AddToSurface(PdlSurface* surface, bool mono) override { return FillIntoSurface(surface, mono); }

    double x0, y0, x1, y1;
    MakeBrush brush;
    double opacity;
    INT kind;
};

ImageBuffer* SolidBrush() { return Colour1x1(0x40404040u); }
ImageBuffer* GlassBrush() { return Colour1x1(0xC0C0C0C0u); }
// A horizontal gradient of 4 x 2 pixels, translucent on its right half.
UINT Gradient(INT x, INT) { return (0x10u + 0x40u * x) * 0x01010101u; }
ImageBuffer* GradientBrush() { return Picture(4, 2, Gradient, HalfRight); }
// A 2 x 2 image of four colours.
UINT Checks(INT x, INT y) { return 0x11223344u * (1 + x + 2 * y); }
ImageBuffer* ImageBrush() { return Picture(2, 2, Checks); }

// Solid, patterned (a gradient with alpha and an image) and translucent
// layers, composed onto an 8 x 4 page in this order.
class MixedPage : public zepvector::Vector_PolygonComponent {
public:
    // The gradient overlaps the solid square in columns 2 to 4 and falls on the empty page in
    // column 5. The image touches no other layer. The glass covers parts of both earlier squares:
    // pixel (4, 2) receives solid, gradient and glass in turn.
    SquareComponent solid{0, 0, 5, 3, SolidBrush, 1.0, AlphaBinary};
    SquareComponent gradient{2, 1, 6, 3, GradientBrush, 1.0, AlphaGraded};
    SquareComponent image{6, 0, 8, 2, ImageBrush, 1.0, AlphaBinary};
    SquareComponent glass{4, 2, 8, 4, GlassBrush, 0.5, AlphaGraded};
    MixedPage() { minX = 0, minY = 0, maxX = 8, maxY = 4; }
    ImageBuffer* RasterizeToImage(bool) override { return nullptr; }
    bool FillIntoSurface(PdlSurface*, bool) override { return true; }
    ResultPair RenderOntoPage(double x, double y, ImageBuffer* page, bool mono, zepxps::RasterRowMark*) override
    {
        // The order is part of the result, because each layer is blended over what the earlier
        // ones left. The first failure ends the page.
        for (SquareComponent* c : {&solid, &gradient, &image, &glass}) {
            const ResultPair r = c->RenderOntoPage(x, y, page, mono, nullptr);
            if (r.code != 0) return r;
        }
        return {0, 0};
    }
    ResultPair RenderToLayer(double, double, bool, ImageBuffer**) override { return {0, 0}; }
    bool DumpMarkup(int, std::ostream&) override { return true; }
    bool AddToSurface(PdlSurface*, bool) override { return true; }
};

// The resolution sets the size of the surface but doesn't scale the component: the square is 3
// units wide and covers 3 pixels, although 4 units give 8 pixels at 192 dpi.
TEST_F(PdlSurfaceTest, ComponentAtResolution)
{
    PdlSurface::InstallDrawCalls();
    // 4 x 2 units at 192 dpi: a surface of 8 x 4 pixels at (1, 0), of which
    // the square covers the first 3 x 2.
    SquareComponent square(1, 0, 4, 2, SolidBrush, 1.0, AlphaBinary);
    INT x = -1, y = -1;
    ImageBuffer* image = nullptr;
    const ResultPair r = RasterizeComponentAtResolution(square, &x, &y, false, &image, 4, 2, 192, 192, 1, 0);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(x, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->colorPlane->width, 8);
    EXPECT_EQ(image->colorPlane->height, 4);
    EXPECT_EQ(Alpha(*image), "###.....\n###.....\n........\n........\n");
    ImageBuffer::Delete(&image);
    // An empty size gives no picture and no failure.
    EXPECT_EQ(RasterizeComponentAtResolution(square, &x, &y, false, &image, 0, 2, 96, 96, 0, 0).code, 0u);
    EXPECT_EQ(image, nullptr);
    // The table is shared by the whole process, so the test takes its calls out again and leaves
    // nothing installed for the next one.
    zepvector::SetPdlSurfaceDrawCalls(nullptr);
}

// The two products are divided and cut separately, which can lose one step against a single
// division. For source 0x90, alpha 128 and under 0x40 this gives 72 + 31 = 103, where dividing the
// sum would give 104.
BYTE Over(BYTE source, BYTE alpha, BYTE under)
{
    return static_cast<BYTE>(alpha * source / 255 + (255 - alpha) * under / 255);
}

TEST_F(PdlSurfaceTest, PageOfSolidPatternedAndTranslucentLayers)
{
    PdlSurface::InstallDrawCalls();
    InitBlendTable();
    MixedPage page;
    INT x = -1, y = -1;
    ImageBuffer* raster = nullptr;
    const ResultPair r = RasterizePage(page, &x, &y, false, false, &raster, 8, 4, 96, 96);
    ASSERT_EQ(r.code, 0u);
    ASSERT_NE(raster, nullptr);
    // The raster only borrows its pixels, so deleting the image leaves the block alive for the
    // next page; the reuse check further down relies on this.
    EXPECT_EQ(raster->planesNotOwned, 1);
    // Every byte of every word is alike here; the expected page byte by byte.
    BYTE want[4][8] = {};
    for (INT py = 0; py < 3; ++py) {
        for (INT px = 0; px < 5; ++px) want[py][px] = 0x40;
    }
    for (INT py = 1; py < 3; ++py) {
        for (INT px = 2; px < 6; ++px) {
            const BYTE g = static_cast<BYTE>(Gradient(px - 2, 0));
            // Alpha is 255 in columns 2 and 3, where the gradient replaces the solid colour, and
            // 128 in columns 4 and 5, where it mixes with what lies below.
            want[py][px] = Over(g, static_cast<BYTE>(HalfRight(px - 2, 0)), want[py][px]);
        }
    }
    for (INT py = 0; py < 2; ++py) {
        for (INT px = 6; px < 8; ++px) want[py][px] = static_cast<BYTE>(Checks(px - 6, py));
    }
    for (INT py = 2; py < 4; ++py) {
        // The glass has opacity 0.5, hence alpha 127. At pixel (4, 2) the gradient left 103, so
        // the result is 95 + 51 = 146.
        for (INT px = 4; px < 8; ++px) want[py][px] = Over(0xC0, 127, want[py][px]);
    }
    const BYTE* p = raster->colorPlane->data;
    for (INT py = 0; py < 4; ++py) {
        for (INT px = 0; px < 8; ++px) {
            const UINT expected = want[py][px] * 0x01010101u;
            UINT got;
            std::memcpy(&got, p + 4 * (py * 8 + px), 4);
            // The image's words have unequal bytes, and at (1, 1) the factor 4 even carries
            // between them (0x4488CD10), so they are compared whole and not through the byte
            // table.
            if (px >= 6 && py < 2) {
                EXPECT_EQ(got, Checks(px - 6, py)) << px << "," << py;
            } else {
                EXPECT_EQ(got, expected) << px << "," << py;
            }
        }
    }
    // Kept across Delete only to compare addresses with the next raster.
    BYTE* block = raster->colorPlane->data;
    ImageBuffer::Delete(&raster);

    // A smaller page reuses the block; with the bounds flag the raster is the
    // composite's bounds cut at the page width.
    MixedPage again;
    // The page is 3.5 x 9 but the composite's bounds are 8 x 4: the width is cut to 3 whole
    // pixels, while the height stays 4 and does not grow to 9.
    ASSERT_EQ(RasterizePage(again, &x, &y, false, true, &raster, 3.5, 9, 96, 96).code, 0u);
    EXPECT_EQ(raster->colorPlane->data, block);
    EXPECT_EQ(raster->colorPlane->width, 3);
    EXPECT_EQ(raster->colorPlane->height, 4);
    ImageBuffer::Delete(&raster);
    zepvector::SetPdlSurfaceDrawCalls(nullptr);
}

}  // namespace
