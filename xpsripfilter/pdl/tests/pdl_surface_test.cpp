// Polygons drawn through a surface into image buffers, and the page raster.
#include <cstring>

#include "pdl_test_util.h"
#include "xpsripfilter/pdl/pdl_surface.h"

namespace {

using namespace pdltest;

using PdlSurfaceTest = PdlTest;

ImageBuffer* Colour1x1(UINT word, int alpha = -1)
{
    BYTE* v = new BYTE[4];
    std::memcpy(v, &word, 4);
    BYTE* a = alpha >= 0 ? new BYTE[1]{static_cast<BYTE>(alpha)} : nullptr;
    return ImageBuffer::CreateColor(v, a, 1, 1);
}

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

void Square(PdlSurface* s, double x0, double y0, double x1, double y1)
{
    PdlSurface::BeginGeometry(s, false);
    PdlSurface::BeginFigure(s, x0, y0);
    PdlSurface::LineTo(s, x1, y0);
    PdlSurface::LineTo(s, x1, y1);
    PdlSurface::LineTo(s, x0, y1);
}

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
    UINT w;
    std::memcpy(&w, image->colorPlane->data + (8 * 1 + 1) * 4, 4);
    EXPECT_EQ(w, 0x44332211u);
    std::memcpy(&w, image->colorPlane->data + 5 * 4, 4);
    EXPECT_EQ(w, 0x88776655u);
    ImageBuffer::Delete(&image);
}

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

#include "xpsripfilter/pdl/bitmap_blend.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_surface.h"

namespace {

TEST_F(PdlSurfaceTest, TranslucentBrushesFailTheSurfaceInsteadOfVanishing)
{
    PdlSurface* s = PdlSurface::Create(4, 2, 0, 0);
    ASSERT_TRUE(PdlSurface::BeginPath(s, Colour1x1(0x01020304u), nullptr, false, false, 0.5, 0, 0));
    Square(s, 0, 0, 2, 2);
    EXPECT_EQ(PdlSurface::Rasterize(s, false, false), nullptr);
    PdlSurface::Release(&s);
}

// A component that draws one square through a surface and composes the
// layer onto the page with the given opacity and kind.
class SquareComponent : public zepvector::Vector_PolygonComponent {
public:
    SquareComponent(double x0, double y0, double x1, double y1, UINT colour, double layerOpacity)
        : x0(x0), y0(y0), x1(x1), y1(y1), colour(colour), layerOpacity(layerOpacity)
    {
        minX = x0, minY = y0, maxX = x1, maxY = y1;
    }
    ImageBuffer* RasterizeToImage(bool mono) override { return RasterizePolygonComposite(*this, mono); }
    bool FillIntoSurface(PdlSurface* surface, bool) override
    {
        if (!PdlSurface::BeginPath(surface, Colour1x1(colour), nullptr, false, false, 1.0, x0, y0)) return false;
        const zepvector::PdlSurfaceDrawCalls& calls = zepvector::SurfaceDrawCalls();
        calls.beginGeometry(surface, false);
        calls.beginFigure(surface, x0, y0);
        calls.lineTo(surface, x1, y0);
        calls.lineTo(surface, x1, y1);
        calls.lineTo(surface, x0, y1);
        return true;
    }
    ResultPair RenderOntoPage(double, double, ImageBuffer* page, bool mono) override
    {
        ImageBuffer* layer = RasterizeToImage(mono);
        if (layer == nullptr) return {1, 0};
        layer->alphaKind = AlphaBinary;
        if (layerOpacity != 1.0) MultiplyAlphaByOpacity(*layer, layerOpacity);
        ComposeLayerOntoPage(*page, *layer);
        ImageBuffer::Delete(&layer);
        return {0, 0};
    }
    ResultPair RenderToLayer(double, double, bool, ImageBuffer**) override { return {0, 0}; }
    bool DumpMarkup(int, std::ostream&) override { return true; }
    bool AddToSurface(PdlSurface* surface, bool mono) override { return FillIntoSurface(surface, mono); }

    double x0, y0, x1, y1;
    UINT colour;
    double layerOpacity;
};

class TwoLayers : public zepvector::Vector_PolygonComponent {
public:
    SquareComponent solid{0, 0, 3, 2, 0x40404040u, 1.0};
    SquareComponent glass{2, 1, 4, 3, 0xC0C0C0C0u, 0.5};
    TwoLayers() { minX = 0, minY = 0, maxX = 4, maxY = 3; }
    ImageBuffer* RasterizeToImage(bool) override { return nullptr; }
    bool FillIntoSurface(PdlSurface*, bool) override { return true; }
    ResultPair RenderOntoPage(double x, double y, ImageBuffer* page, bool mono) override
    {
        solid.RenderOntoPage(x, y, page, mono);
        return glass.RenderOntoPage(x, y, page, mono);
    }
    ResultPair RenderToLayer(double, double, bool, ImageBuffer**) override { return {0, 0}; }
    bool DumpMarkup(int, std::ostream&) override { return true; }
    bool AddToSurface(PdlSurface*, bool) override { return true; }
};

TEST_F(PdlSurfaceTest, PageOfAnOpaqueAndATranslucentLayer)
{
    PdlSurface::InstallDrawCalls();
    InitBlendTable();
    TwoLayers page;
    INT x = -1, y = -1;
    ImageBuffer* raster = nullptr;
    // 4 x 3 pixels at 96 dpi of a page 4 x 3 units.
    const ResultPair r = RasterizePage(page, &x, &y, false, false, &raster, 4, 3, 96, 96);
    ASSERT_EQ(r.code, 0u);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(raster->planesNotOwned, 1);
    const BYTE* p = raster->colorPlane->data;
    const BYTE over = static_cast<BYTE>(127 * 0xC0 / 255 + 128 * 0x40 / 255);
    const BYTE alone = static_cast<BYTE>(127 * 0xC0 / 255);
    const BYTE want[12] = {0x40, 0x40, 0x40, 0, 0x40, 0x40, over, alone, 0, 0, alone, alone};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p[4 * i], want[i]) << i;
    BYTE* block = raster->colorPlane->data;
    ImageBuffer::Delete(&raster);

    // A smaller page reuses the block; with the bounds flag the raster is the
    // composite's bounds cut at the page width.
    TwoLayers again;
    ASSERT_EQ(RasterizePage(again, &x, &y, false, true, &raster, 3.5, 9, 96, 96).code, 0u);
    EXPECT_EQ(raster->colorPlane->data, block);
    EXPECT_EQ(raster->colorPlane->width, 3);
    EXPECT_EQ(raster->colorPlane->height, 3);
    ImageBuffer::Delete(&raster);
    zepvector::SetPdlSurfaceDrawCalls(nullptr);
}

}  // namespace
