// Components rendered into layers and composites rendered onto pages: the
// layer roads of a leaf (rectangle, coverage, separate pieces), its surface
// roads, the group layer of a composite, and fills composed over each other
// held against cairo without antialiasing.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/vector/bitmap_blend.h"
#include "xpsripfilter/vector/pdl_surface.h"
#include "xpsripfilter/vector/glyphs_brush.h"
#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/tests/gradient_test_support.h"
#include "xpsripfilter/vector/tests/image_brush_test_support.h"
#include "xpsripfilter/vector/solid_brush.h"
#include "xpsripfilter/vector/vector_polygon_composite.h"
#include "xpsripfilter/vector/vector_stroke_shapes.h"
#include "xpsripfilter/vector/vector_surface.h"
#include "vector_test_support.h"

namespace {

using namespace vectortest;
using zepvector::Vector_PolygonComponent;
using zepvector::Vector_PolygonComposite;
using zeprip::RIP_SolidColorBrush;

// A manager whose converted colours are given: index i paints words[i].
class FixedColours final : public wdkw::XPSDrvPPM {
public:
    FixedColours() : XPSDrvPPM(nullptr, zepxps::PageColorParams{}, zepxps::PageRenderParams{}) {}
    // An index outside the list, negative ones included, gives the word 0 instead of reading past
    // the vector.
    uint32_t GetColor(int index) override
    {
        return index >= 0 && static_cast<size_t>(index) < words.size() ? words[static_cast<size_t>(index)] : 0;
    }
    // The word is appended even if it is there already, so an index handed to a brush stays valid
    // for the life of the fixture.
    int Add(uint32_t word)
    {
        words.push_back(word);
        return static_cast<int>(words.size() - 1);
    }
    std::vector<uint32_t> words;
};

struct ImageDeleter {
    // Delete takes the address of a pointer; b is a copy local to this call, so whatever is
    // written there does not reach the unique_ptr.
    void operator()(ImageBuffer* b) const { ImageBuffer::Delete(&b); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

// A brush that cannot be prepared: nothing can be painted with it.
class BrokenBrush final : public zeprip::RIP_UnpaintedBrush {
public:
    // With Prepare failing, a render that needs this brush has to give up; the tests use it as
    // paint and as opacity mask to reach the error paths.
    bool Prepare(const AffineMatrix*) override { return false; }
    RIP_Brush* Clone() const override { return new BrokenBrush(*this); }
};

class RenderTest : public testing::Test {
public:
    // The draw calls and the pools are process-wide state, so each test sets up and takes down its
    // own. Images and components are locals of the test body and are gone before TearDown destroys
    // the pools they may have taken memory from.
    void SetUp() override
    {
        PdlSurface::InstallDrawCalls();
        InitBlendTable();
    }
    void TearDown() override
    {
        zepvector::SetPdlSurfaceDrawCalls(nullptr);
        DestroyAllMemPools();
    }

    // The brush keeps a pointer to the fixture's colour list and only an index into it, so it must
    // not outlive the fixture. The caller owns the result and normally hands it on to a component
    // as brush or mask.
    RIP_SolidColorBrush* Solid(uint32_t word, BYTE alpha = 255, double opacity = 1.0)
    {
        auto* b = new RIP_SolidColorBrush;
        b->manager = &colours;
        b->colorIndex = colours.Add(word);
        b->alpha = alpha;
        b->opacity = opacity;
        return b;
    }

    // A filled component of closed figures, mapped by the identity so that
    // its bounds are exact.
    Vector_MultiPolygons* Fill(std::vector<std::vector<FigurePoint>> figures, zeprip::RIP_Brush* brush,
                               int32_t rule = zepvector::kFillRuleNonZero, std::vector<bool> filled = {})
    {
        // An empty filled list means that every figure is filled; otherwise it needs one entry per
        // figure, since it is read by index. The margins of one that figures carry while they are
        // added would make each rectangle two pixels too wide, hence the identity transform. Null
        // is allowed as the brush: clips are built that way.
        Vector_MultiPolygons* c = Vector_MultiPolygons::Create(rule);
        for (size_t i = 0; i < figures.size(); ++i)
            Vector_MultiPolygons::AddPolygon(BuildFigure(figures[i], true, filled.empty() || filled[i]), c);
        c->TransformAndBounds(AffineMatrix::Identity());
        c->brush = brush;
        return c;
    }
    // Four corners without a repeated first point, as the figures made by Fill are closed.
    static std::vector<FigurePoint> Box(double x0, double y0, double x1, double y1)
    {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }

    FixedColours colours;
};

std::string AlphaMap(const ImageBuffer& b)
{
    // One character per pixel: '.' for 0, '#' for 255 and '+' for anything between. Each row ends
    // in a newline, so row y starts at (width + 1) * y, which the wedge comparison uses. The image
    // must have an alpha plane; an opaque layer without one cannot be mapped.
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

UINT Word(const ImageBuffer& b, INT x, INT y)
{
    UINT w;
    // memcpy reads the four channel bytes without asking for alignment. On a little-endian machine
    // the first byte is the lowest of the word: bytes 1, 2, 3, 4 read as 0x04030201. Only for
    // colour planes, as a grey one has one byte per pixel.
    std::memcpy(&w, b.colorPlane->data + (static_cast<size_t>(y) * b.colorPlane->width + x) * 4, 4);
    return w;
}

// A zeroed colour (or grey) page raster of w x h, as the page rasterizer
// hands it to the composite: no alpha plane.
Image Page(INT w, INT h, bool mono = false, BYTE fill = 0)
{
    const size_t n = static_cast<size_t>(w) * h * (mono ? 1 : 4);
    BYTE* data = new BYTE[n];
    // The byte goes into every channel: 0x0F gives the word 0x0F0F0F0F.
    std::memset(data, fill, n);
    return Image(mono ? ImageBuffer::CreateGray(data, nullptr, w, h) : ImageBuffer::CreateColor(data, nullptr, w, h));
}

// ---- leaf layers -------------------------------------------------------------------

TEST_F(RenderTest, RectangleIsTheExpandedBrushImageWithTheOpacityAppliedOnce)
{
    std::unique_ptr<Vector_MultiPolygons> c(Fill({Box(10.4, 20.2, 30.6, 25.7)}, Solid(0x04030201u)));
    c->opacity = 0.5;
    ImageBuffer* raw = nullptr;
    const ResultPair r = c->RenderToLayer(5, 7, false, &raw);
    // Owned before the first ASSERT, which leaves the test at once when it fails and would leak a
    // raw pointer.
    Image layer(raw);
    ASSERT_EQ(r.code, 0u);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->colorPlane->width, 21);  // R(30.6) - R(10.4)
    EXPECT_EQ(layer->colorPlane->height, 6);  // R(25.7) - R(20.2)
    // The sizes come from rounded edges, 31 - 10 = 21 and 26 - 20 = 6, but the position keeps its
    // fraction at float precision: about 5.4 and 13.2 after the origin (5, 7) is taken off.
    EXPECT_DOUBLE_EQ(layer->originX, static_cast<float>(10.4) - 5.0);
    EXPECT_DOUBLE_EQ(layer->originY, static_cast<float>(20.2) - 7.0);
    EXPECT_EQ(Word(*layer, 20, 5), 0x04030201u);
    ASSERT_NE(layer->alphaPlane, nullptr);
    // 255 * 0.5 = 127.5, cut to 127.
    EXPECT_EQ(layer->alphaPlane->data[0], 127);
    EXPECT_EQ(layer->alphaKind, AlphaGraded);
    EXPECT_EQ(c->opacity, 1.0) << "the opacity is not applied a second time";
}

TEST_F(RenderTest, LayerSizesAndCoverage)
{
    // Its x range of 10 to 10.2 rounds to 10 at both ends, a width of zero, which is the case the
    // first two entries are about.
    const std::vector<FigurePoint> sliver = {{10, 10}, {10.2, 20}, {10.1, 30}};
    struct Case {
        const char* name;
        std::vector<std::vector<FigurePoint>> figures;
        std::vector<bool> filled;
        bool thin;
        INT width;
        double x;  // layer position (origin 0)
        const char* alpha;  // first row for narrow layers, else the map
    } cases[] = {
        {"zero width gives one pixel", {sliver}, {}, false, 1, 10, nullptr},
        {"thin: two pixels from one to the left", {sliver}, {}, true, 2, 9, nullptr},
        {"an unfilled figure is not covered",
         {Box(0, 0, 3, 2), Box(4, 0, 6, 2)},
         {true, false},
         false,
         6,
         0,
         "###...\n###...\n"},
        {"even-odd across figures", {Box(0, 0, 4, 2), Box(1, 0, 3, 2)}, {}, false, 4, 0, "#..#\n#..#\n"},
    };
    // In the last case the inner box lies within the outer one, so columns 1 and 2 are covered
    // twice and even-odd leaves them out: #..#.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Vector_MultiPolygons> c(Fill(k.figures, Solid(0xFF000000u), zepvector::kFillRuleEvenOdd, k.filled));
        // Set by hand because the sliver is an ordinary figure, not a thin stroke body that would
        // raise the flag itself.
        c->thin = k.thin ? 1 : 0;
        ImageBuffer* raw = nullptr;
        ASSERT_EQ(c->RenderToLayer(0, 0, false, &raw).code, 0u);
        Image layer(raw);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->colorPlane->width, k.width);
        EXPECT_DOUBLE_EQ(layer->originX, k.x);
        EXPECT_EQ(layer->alphaKind, AlphaBinary);
        if (k.alpha != nullptr) { EXPECT_EQ(AlphaMap(*layer), k.alpha); }
    }
}

TEST_F(RenderTest, ClipsOfALeaf)
{
    const std::vector<FigurePoint> wedge = {{0, 0}, {8, 0}, {0, 4}};
    struct Case {
        const char* name;
        std::vector<std::vector<FigurePoint>> clips;
        bool covers;   // ClipCoversRect of the working rectangle (0, 0)-(6, 3)
        const char* alpha;  // null: the rectangle's own opaque image
    } cases[] = {
        {"one rectangle equal to it", {Box(0, 0, 6, 3)}, true, nullptr},
        {"one rectangle around it", {Box(-2, -1, 9, 5)}, true, nullptr},
        {"one rectangle inside it", {Box(1, 1, 5, 2)}, false, "......\n.####.\n......\n"},
        {"two rectangles", {Box(-2, -1, 9, 5), Box(-2, -1, 9, 5)}, false, "######\n######\n######\n"},
        {"a wedge", {wedge}, false, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Vector_MultiPolygons> c(Fill({Box(0, 0, 6, 3)}, Solid(0x0Au)));
        for (const auto& clip : k.clips) c->clips.PushBack(Fill({clip}, nullptr));
        // In the order maxX, maxY, minX, minY this is the working rectangle (0, 0)-(6, 3). A
        // single rectangular clip that contains it changes nothing and the plain opaque image is
        // kept; two clips do not get this shortcut even if each contains it, so the layer has an
        // alpha plane although all of it ends up covered.
        c->clipBounds = {6, 3, 0, 0};
        EXPECT_EQ(Vector_MultiPolygons::ClipCoversRect(c->clips, c->clipBounds), k.covers);
        ImageBuffer* raw = nullptr;
        ASSERT_EQ(c->RenderToLayer(0, 0, false, &raw).code, 0u);
        Image layer(raw);
        ASSERT_TRUE(layer);
        EXPECT_EQ(Word(*layer, 0, 0), 0x0Au);
        if (k.covers) {
            EXPECT_EQ(layer->alphaPlane, nullptr) << "the expanded brush image, opaque";
            EXPECT_EQ(layer->alphaKind, AlphaOpaque);
        } else if (k.alpha != nullptr) {
            EXPECT_EQ(AlphaMap(*layer), k.alpha);
        } else {
            // The wedge's coverage: its own layer, cut to the rectangle.
            std::unique_ptr<Vector_MultiPolygons> own(Fill({wedge}, Solid(0x0Au)));
            ImageBuffer* w = nullptr;
            ASSERT_EQ(own->RenderToLayer(0, 0, false, &w).code, 0u);
            Image wedgeLayer(w);
            const std::string full = AlphaMap(*wedgeLayer), cut = AlphaMap(*layer);
            // The wedge's own layer is 8 pixels wide and the clipped one 6, so with the newline
            // their rows start 9 and 7 characters apart. The first 6 columns of the 3 shared rows
            // must agree.
            for (int y = 0; y < 3; ++y) EXPECT_EQ(cut.substr(7 * y, 6), full.substr(9 * y, 6)) << y;
        }
    }
}

TEST_F(RenderTest, FailuresAndNothingToRender)
{
    std::unique_ptr<Vector_MultiPolygons> broken(Fill({{{0, 0}, {8, 0}, {4, 6}}}, new BrokenBrush));
    // A non-null start value, never dereferenced, shows that a failing render really writes null
    // to the pointer.
    ImageBuffer* layer = reinterpret_cast<ImageBuffer*>(1);
    EXPECT_EQ(broken->RenderToLayer(0, 0, false, &layer).code, kResultBrushImageFailed);
    EXPECT_EQ(layer, nullptr);

    std::unique_ptr<Vector_MultiPolygons> masked(Fill({Box(0, 0, 4, 4)}, Solid(0xFFu)));
    masked->opacityMask = new BrokenBrush;
    EXPECT_EQ(masked->RenderToLayer(0, 0, false, &layer).code, kResultBrushImageFailed);
    EXPECT_EQ(layer, nullptr);

    // Having nothing to draw is no failure: the code is 0 and only the missing layer tells.
    // AddToSurface reports the same case by returning false.
    std::unique_ptr<Vector_MultiPolygons> empty(Vector_MultiPolygons::Create(zepvector::kFillRuleNonZero));
    empty->brush = Solid(0xFFu);
    EXPECT_EQ(empty->RenderToLayer(0, 0, false, &layer).code, 0u);
    EXPECT_EQ(layer, nullptr);
    PdlSurface* s = PdlSurface::Create(4, 4, 0, 0);
    EXPECT_FALSE(empty->AddToSurface(s, false));
    PdlSurface::Release(&s);
}

TEST_F(RenderTest, SeparatePiecesPaintExactlyWhereSomePieceCovers)
{
    // 5001 squares of 2 x 2 on a grid of 3, some overlapping a neighbour.
    auto build = [&] {
        Vector_MultiPolygons* c = Vector_MultiPolygons::Create(zepvector::kFillRuleNonZero);
        // The squares fill 71 columns and, as 5000 / 71 is 70, 71 rows. Every seventh is moved
        // right by one, so it covers 3k + 1 to 3k + 3 and ends at the left edge of the next, which
        // closes the usual gap of one pixel between them.
        for (int i = 0; i < 5001; ++i) {
            const double x = 3 * (i % 71) + (i % 7 == 3 ? 1 : 0), y = 3 * (i / 71);
            Vector_MultiPolygons::AddPolygon(BuildFigure(Box(x, y, x + 2, y + 2), true), c);
        }
        c->TransformAndBounds(AffineMatrix::Identity());
        c->brush = Solid(0x11223344u);
        return c;
    };
    std::unique_ptr<Vector_MultiPolygons> pieces(build()), whole(build());
    // The flag is the only difference between the two components; the equal alpha maps below show
    // that drawing piece by piece gives the same union as filling all figures at once.
    pieces->separatePolygons = 1;
    ImageBuffer* raw = nullptr;
    ASSERT_EQ(pieces->RenderToLayer(0, 0, false, &raw).code, 0u);
    Image a(raw);
    ASSERT_EQ(whole->RenderToLayer(0, 0, false, &raw).code, 0u);
    Image b(raw);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->alphaPlane->width, b->alphaPlane->width);
    ASSERT_EQ(a->alphaPlane->height, b->alphaPlane->height);
    EXPECT_EQ(a->planesInPool9, 1);
    EXPECT_EQ(AlphaMap(*a), AlphaMap(*b));
    EXPECT_EQ(a->alphaPlane->data[0], 255);
    // The first square covers pixels 0 and 1 of the row and the next one starts at 3, so pixel 2
    // is a gap.
    EXPECT_EQ(a->alphaPlane->data[2], 0);
    EXPECT_EQ(Word(*a, 1, 1), 0x11223344u);
}

// ---- surfaces -------------------------------------------------------------------------

TEST_F(RenderTest, WithoutABrushOnlyTheGeometryIsAdded)
{
    PdlSurface* s = PdlSurface::Create(8, 4, 0, 0);
    // A path painted with a single pixel is already open on the surface. The clip has no brush, so
    // its box joins that path instead of starting one, and the pixels get these bytes as the word
    // 0x04030201.
    BYTE* v = new BYTE[4]{1, 2, 3, 4};
    ASSERT_TRUE(PdlSurface::BeginPath(s, ImageBuffer::CreateColor(v, nullptr, 1, 1), nullptr, false, false, 1.0, 0, 0));
    std::unique_ptr<Vector_MultiPolygons> clip(Fill({Box(2, 1, 5, 3)}, nullptr));
    EXPECT_TRUE(clip->AddToSurface(s, false));
    Image image(PdlSurface::Rasterize(s, false, false));
    PdlSurface::Release(&s);
    ASSERT_TRUE(image);
    EXPECT_EQ(AlphaMap(*image), "........\n..###...\n..###...\n........\n");
    EXPECT_EQ(Word(*image, 3, 2), 0x04030201u) << "painted by the path in effect";
}

// A brush of an image: pixel i of a fill holds colour word i, opaque.
class CountingBrush final : public zeprip::RIP_Brush {
public:
    ImageBuffer* RenderColorImage(double, double, double, double) override { return nullptr; }
    bool FillColor(double, double, double, double, XPS_OutputWriter* w) override
    {
        // The counter rises before the write, so the pixel at index n holds n + 1 and none holds
        // 0. The loop runs until the writer refuses a pixel, which is how it learns the size of
        // the fill.
        UINT i = 0;
        while (w->AppendColorPixel(++i, 255)) {
        }
        return true;
    }
    ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
    bool FillMono(double, double, double, double, XPS_OutputWriter*) override { return false; }
    ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
    bool FillAlpha(double, double, double, double, XPS_OutputWriter*) override { return false; }
    // The brush denies being uniform and returns no images, so FillColor is the only call here
    // that yields its numbered pixels.
    bool UniformColor(UINT*, BYTE*) override { return false; }
    bool UniformMono(BYTE*, BYTE*) override { return false; }
    bool UniformAlpha(BYTE*) override { return false; }
    bool IsUniform() override { return false; }
    bool Prepare(const AffineMatrix*) override { return true; }
    RIP_Brush* Clone() const override { return new CountingBrush(*this); }
    bool HasTransparency() const override { return false; }
    UINT ColorAt(double, double, BYTE* a) override { return *a = 255, 0u; }
};

TEST_F(RenderTest, ImagePaintOnATriangleIsARectangleTransparentOutsideIt)
{
    std::unique_ptr<Vector_MultiPolygons> c(Fill({{{0, 0}, {6, 0}, {0, 4}}}, new CountingBrush));
    PdlSurface* s = PdlSurface::Create(6, 4, 0, 0);
    ASSERT_TRUE(c->AddToSurface(s, false));
    EXPECT_EQ(c->brush, nullptr) << "the brush is used once";
    Image image(PdlSurface::Rasterize(s, false, false));
    PdlSurface::Release(&s);
    ASSERT_TRUE(image);
    // Covered exactly where the triangle's own coverage is.
    std::unique_ptr<Vector_MultiPolygons> same(Fill({{{0, 0}, {6, 0}, {0, 4}}}, Solid(0xFFu)));
    ImageBuffer* raw = nullptr;
    ASSERT_EQ(same->RenderToLayer(0, 0, false, &raw).code, 0u);
    Image coverage(raw);
    EXPECT_EQ(AlphaMap(*image), AlphaMap(*coverage));
    EXPECT_EQ(AlphaMap(*image).substr(0, 7), "######\n");
    EXPECT_EQ(image->alphaPlane->data[5 + 3 * 6], 0);
    // The brush is laid over the bounding rectangle of 6 x 4 row by row, with the pixels outside
    // the triangle counted too: (1, 1) has index 1 * 6 + 1 = 7 and so holds 8, (0, 3) has index 18
    // and holds 19.
    EXPECT_EQ(Word(*image, 1, 1), 8u) << "the image's pixel (1, 1)";
    EXPECT_EQ(Word(*image, 0, 3), 19u) << "the image's pixel (0, 3)";
}

TEST_F(RenderTest, SolidComponentsFlattenedIntoASurface)
{
    // A composite flattened into one image: an opaque square with an
    // opaque triangle over it.
    std::unique_ptr<Vector_PolygonComposite> group(Vector_PolygonComposite::Create());
    // The order of adding is the order of painting: the triangle comes second and wins where the
    // two overlap, as at (5, 0), while (0, 3) lies left of it and keeps the square's word.
    Vector_PolygonComposite::AddComponent(group.get(), Fill({Box(0, 0, 6, 4)}, Solid(0x000000FFu)));
    Vector_PolygonComposite::AddComponent(group.get(), Fill({{{2, 0}, {6, 0}, {6, 4}}}, Solid(0x0000FF00u)));
    Image image(group->RasterizeToImage(false));
    ASSERT_TRUE(image);
    EXPECT_EQ(group->components.Size(), 0u) << "children are consumed";
    EXPECT_EQ(AlphaMap(*image), "######\n######\n######\n######\n");
    EXPECT_EQ(Word(*image, 0, 3), 0x000000FFu);
    EXPECT_EQ(Word(*image, 5, 0), 0x0000FF00u);
}

TEST_F(RenderTest, GlyphComponentFlattenedMatchesTheGroupLayer)
{
    // A glyph drawn from a 16 x 3 mask at (3, 1) whose last byte holds only
    // 5 bits of the glyph, over an opaque background: flattening the group
    // gives the pixels of its group layer.
    static const BYTE kBits[6] = {0xF0, 0x0F, 0x81, 0x80, 0x3C, 0xF8};
    auto build = [&] {
        std::unique_ptr<Vector_PolygonComposite> group(Vector_PolygonComposite::Create());
        Vector_PolygonComposite::AddComponent(group.get(), Fill({Box(0, 0, 20, 5)}, Solid(0x000000AAu)));
        auto* glyph = new zeprip::RIP_GlyphsBrush;
        glyph->inner.reset(Solid(0x00BB0000u));
        glyph->mask = std::make_unique<zeprip::GlyphMaskRecord>(zeprip::GlyphMaskRecord{kBits, 16, 3, 3, 1, nullptr});
        Vector_MultiPolygons* c = Vector_MultiPolygons::Create(zepvector::kFillRuleNonZero);
        // The rectangle starts at x = 3 and is 13 wide, so columns 3 to 15 belong to the glyph.
        // The mask is 16 wide and would reach column 18; its last three columns must not show.
        Vector_MultiPolygons::AddPolygon(zepvector::Vector_PolygonRectangle::Create({3, 1}, 13, 3), c);
        c->brush = glyph;
        Vector_PolygonComposite::AddComponent(group.get(), c);
        return group;
    };
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "grey" : "colour");
        // Flattening consumes the children, so each road gets a freshly built group.
        std::unique_ptr<Vector_PolygonComposite> flat = build();
        Image image(flat->RasterizeToImage(mono));
        ASSERT_TRUE(image);
        std::unique_ptr<Vector_PolygonComposite> layered = build();
        ImageBuffer* raw = nullptr;
        ASSERT_EQ(layered->RenderToLayer(0, 0, mono, &raw).code, 0u);
        Image layer(raw);
        ASSERT_EQ(ImageBuffer::Width(image.get()), ImageBuffer::Width(layer.get()));
        ASSERT_EQ(ImageBuffer::Height(image.get()), ImageBuffer::Height(layer.get()));
        EXPECT_EQ(AlphaMap(*image), AlphaMap(*layer));
        const SIZE_T bpp = mono ? 1 : 4;
        const ImagePlane* got = image->colorPlane;
        const ImagePlane* want = layer->colorPlane;
        ASSERT_EQ(static_cast<SIZE_T>(got->bytesPerPixel), bpp);
        for (INT y = 0; y < want->height; ++y) {
            for (INT x = 0; x < want->width; ++x) {
                const size_t i = static_cast<size_t>(y) * want->width + x;
                // Both words start at zero and take only bpp bytes, so one comparison serves grey
                // and colour.
                UINT w = 0, g = 0;
                std::memcpy(&w, want->data + i * bpp, bpp);
                std::memcpy(&g, got->data + i * bpp, bpp);
                EXPECT_EQ(g, w) << x << "," << y;
            }
        }
        if (!mono) {
            EXPECT_EQ(Word(*image, 3, 1), 0x00BB0000u) << "a set bit";
            EXPECT_EQ(Word(*image, 7, 1), 0x000000AAu) << "a clear bit";
            EXPECT_EQ(Word(*image, 15, 3), 0x00BB0000u) << "the glyph's last column";
            EXPECT_EQ(Word(*image, 16, 3), 0x000000AAu) << "past the glyph";
        }
    }
}

// ---- composites -------------------------------------------------------------------------

// A component that reports a given status and counts its renderings.
class Probe final : public Vector_PolygonComponent {
public:
    // A box of 4 x 4 gives the group something to size its layer by. The counter lives outside the
    // probe, so it can still be read once the group has used the probe up.
    explicit Probe(uint32_t code, int* renders) : code(code), renders(renders) { minX = minY = 0, maxX = maxY = 4; }
    ImageBuffer* RasterizeToImage(bool) override { return nullptr; }
    bool FillIntoSurface(PdlSurface*, bool) override { return true; }
    ResultPair RenderOntoPage(double, double, ImageBuffer*, bool, zepxps::RasterRowMark*) override { return {0, 0}; }
    ResultPair RenderToLayer(double, double, bool, ImageBuffer** layer) override
    {
        ++*renders;
        *layer = nullptr;
        return {code, 0};
    }
    bool DumpMarkup(int, std::ostream&) override { return true; }
    bool AddToSurface(PdlSurface*, bool) override { return true; }
    uint32_t code;
    int* renders;
};

TEST_F(RenderTest, PageCompositeInDocumentOrder)
{
    Image page = Page(10, 3);
    std::unique_ptr<Vector_PolygonComposite> c(Vector_PolygonComposite::Create());
    Vector_PolygonComposite::AddComponent(c.get(), Fill({Box(0, 0, 6, 3)}, Solid(0x000000AAu)));
    // The extra point (3, 1) on the left edge leaves the covered area a rectangle but gives the
    // outline five different points, so this child is not listed as four plain corners. It covers
    // columns 3 to 8 over the first child.
    Vector_PolygonComposite::AddComponent(c.get(), Fill({{{3, 0}, {9, 0}, {9, 3}, {3, 3}, {3, 1}}}, Solid(0x0000BB00u)));
    Vector_PolygonComposite::AddComponent(c.get(), Fill({Box(5, 1, 10, 2)}, Solid(0x00CC0000u)));
    ASSERT_EQ(c->RenderOntoPage(0, 0, page.get(), false).code, 0u);
    EXPECT_EQ(c->components.Size(), 0u);
    // Where children overlap the later one stays: in the middle row the third replaces the second
    // from column 5 on and reaches the last column, while column 9 of the outer rows is never
    // painted.
    const UINT want[3][10] = {
        {0xAA, 0xAA, 0xAA, 0xBB00, 0xBB00, 0xBB00, 0xBB00, 0xBB00, 0xBB00, 0},
        {0xAA, 0xAA, 0xAA, 0xBB00, 0xBB00, 0xCC0000, 0xCC0000, 0xCC0000, 0xCC0000, 0xCC0000},
        {0xAA, 0xAA, 0xAA, 0xBB00, 0xBB00, 0xBB00, 0xBB00, 0xBB00, 0xBB00, 0},
    };
    for (INT y = 0; y < 3; ++y)
        for (INT x = 0; x < 10; ++x) EXPECT_EQ(Word(*page, x, y), want[y][x]) << x << "," << y;
}

// Draws nothing; notes the mark of finished rows and the page as they are
// when its turn comes.
class MarkSpy final : public Vector_PolygonComponent {
public:
    MarkSpy(zepxps::RasterRowMark* mark, const ImageBuffer* page, std::vector<std::pair<LONG, std::vector<BYTE>>>* seen)
        : mark(mark), page(page), seen(seen)
    {
    }
    ImageBuffer* RasterizeToImage(bool) override { return nullptr; }
    bool FillIntoSurface(PdlSurface*, bool) override { return true; }
    ResultPair RenderOntoPage(double, double, ImageBuffer*, bool, zepxps::RasterRowMark*) override { return {0, 0}; }
    ResultPair RenderToLayer(double, double, bool, ImageBuffer** layer) override
    {
        const ImagePlane& p = *page->colorPlane;
        // WaitFor(0) asks for no rows at all and is used to read the mark's present value. The
        // page is copied, not referenced, because later children go on changing it; four bytes per
        // pixel limits the spy to colour pages.
        seen->emplace_back(mark->WaitFor(0), std::vector<BYTE>(p.data, p.data + size_t(p.width) * p.height * 4));
        *layer = nullptr;
        return {0, 0};
    }
    bool DumpMarkup(int, std::ostream&) override { return true; }
    bool AddToSurface(PdlSurface*, bool) override { return true; }
    zepxps::RasterRowMark* mark;
    const ImageBuffer* page;
    std::vector<std::pair<LONG, std::vector<BYTE>>>* seen;
};

// Rows above the mark are final: no later child changes them, a clip's
// bounds above its shape holding the mark back as well as the shape; the
// mark reaches the first row the children still to draw may touch.
TEST_F(RenderTest, PageCompositeMarksTheRowsNoLaterChildTouches)
{
    constexpr INT kWidth = 12, kHeight = 40;
    Image page = Page(kWidth, kHeight);
    zepxps::RasterRowMark mark;
    std::vector<std::pair<LONG, std::vector<BYTE>>> seen;
    std::unique_ptr<Vector_PolygonComposite> c(Vector_PolygonComposite::Create());
    // The spies keep plain pointers to the mark, the page and the list, which are declared before
    // the composite and so outlive it.
    const auto spy = [&] { Vector_PolygonComposite::AddComponent(c.get(), new MarkSpy(&mark, page.get(), &seen)); };
    Vector_PolygonComposite::AddComponent(c.get(), Fill({Box(0, 2.5, 12, 8)}, Solid(0x11u)));
    spy();
    Vector_PolygonComposite::AddComponent(c.get(), Fill({Box(0, 20.3, 12, 30)}, Solid(0x2200u)));
    spy();
    Vector_MultiPolygons* clipped = Fill({Box(0, 33, 12, 39)}, Solid(0x330000u));
    clipped->clips.PushBack(Fill({Box(0, 12, 12, 39)}, nullptr));
    clipped->clipBounds = {12, 39, 0, 12};
    Vector_PolygonComposite::AddComponent(c.get(), clipped);
    spy();
    Vector_PolygonComposite::AddComponent(c.get(), Fill({Box(3, 25, 9, 27)}, Solid(0x44000000u)));
    spy();
    ASSERT_EQ(c->RenderOntoPage(0, 0, page.get(), false, &mark).code, 0u);

    ASSERT_EQ(seen.size(), 4u);
    // The mark stays two rows above the first row the remaining children may touch. At the first
    // two spies that is 12, from the clip bounds of the child that starts at 33, giving 10; at the
    // third only the box at 25 is left, giving 23; at the last nothing is left.
    const LONG want[] = {10, 10, 23, zepxps::RasterRowMark::kAllRows};
    const ImagePlane& final_page = *page->colorPlane;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, want[i]) << "spy " << i;
        // kAllRows may lie beyond the page, so it is limited to the page height before the rows
        // are compared. Each snapshot must match the finished page above its mark.
        const size_t rows = static_cast<size_t>(std::min<LONG>(seen[i].first, kHeight));
        EXPECT_EQ(std::memcmp(seen[i].second.data(), final_page.data, rows * kWidth * 4), 0) << "spy " << i;
    }
}

// A leaf of one colour paints the page straight: the same bytes as its layer
// composed onto the page, for rectangles (the expanded brush image) and other
// shapes (painted coverage), over a page that is not blank, partly off it.
TEST_F(RenderTest, OneColourLeavesPaintThePageAsTheirLayersWould)
{
    const std::vector<FigurePoint> wedge = {{-3, 2}, {12, -1}, {4, 9}};
    struct Case {
        const char* name;
        std::vector<FigurePoint> figure;
        BYTE alpha;
        double brushOpacity, opacity;
        bool clipped;  // a clip inside the figure: coverage, not the rectangle
    } cases[] = {
        {"opaque rectangle", Box(1.4, 0.6, 7.5, 4.2), 255, 1.0, 1.0, false},
        {"rectangle over the page edges", Box(-2.6, -1.2, 14.7, 3.5), 255, 1.0, 1.0, false},
        {"rectangle of brush alpha", Box(0.5, 1.5, 9.4, 6.6), 128, 1.0, 1.0, false},
        {"rectangle at half opacity", Box(2, 1, 6, 7), 255, 1.0, 0.5, false},
        {"rectangle of brush opacity", Box(2, 1, 6, 7), 200, 0.3, 1.0, false},
        {"invisible rectangle", Box(2, 1, 6, 7), 0, 1.0, 1.0, false},
        {"opaque wedge", wedge, 255, 1.0, 1.0, false},
        {"wedge of brush alpha", wedge, 77, 1.0, 1.0, false},
        {"wedge at a third opacity", wedge, 255, 1.0, 0.33, false},
        {"clipped rectangle", Box(-1, -1, 9, 7), 255, 1.0, 1.0, true},
        {"clipped rectangle of alpha", Box(-1, -1, 9, 7), 150, 1.0, 0.8, true},
    };
    for (const bool mono : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (mono ? " (grey)" : " (colour)"));
            // Built anew for each road, because rendering changes a leaf: RenderToLayer sets its
            // opacity back to 1, for example.
            const auto leaf = [&] {
                Vector_MultiPolygons* c = Fill({k.figure}, Solid(0x5A3C1E0Fu, k.alpha, k.brushOpacity));
                c->opacity = k.opacity;
                if (k.clipped) {
                    c->clips.PushBack(Fill({Box(1, 2, 7, 5)}, nullptr));
                    // The clip bounds are the figure's own box, which the clip of (1, 2)-(7, 5)
                    // does not contain, so the leaf has to go through coverage.
                    c->clipBounds = {c->maxX, c->maxY, c->minX, c->minY};
                }
                return std::unique_ptr<Vector_MultiPolygons>(c);
            };
            Image want = Page(11, 8, mono), got = Page(11, 8, mono);
            const size_t bytes = static_cast<size_t>(11) * 8 * (mono ? 1 : 4);
            // Both pages start with the same uneven bytes, 11, 48, 85 and so on modulo 256, so a
            // wrong blend or a pixel touched by mistake shows up, which a blank page could hide.
            for (size_t i = 0; i < bytes; ++i) want->colorPlane->data[i] = got->colorPlane->data[i] = BYTE(i * 37 + 11);

            ImageBuffer* raw = nullptr;
            // Fractions in the origin make both roads round the position; a difference in rounding
            // would shift one picture by a pixel.
            ASSERT_EQ(leaf()->RenderToLayer(-0.4, 0.7, mono, &raw).code, 0u);
            Image layer(raw);
            ASSERT_TRUE(layer);
            Vector_PolygonComponent::ComposeByKind(*want, *layer);
            ASSERT_EQ(leaf()->DrawOntoPage(-0.4, 0.7, mono, *got).code, 0u);
            // Byte for byte, without tolerance: the direct road has to repeat the rounding of the
            // layer road too.
            EXPECT_EQ(std::memcmp(want->colorPlane->data, got->colorPlane->data, bytes), 0);
        }
    }
}

// Fills over more than a million pixels paint the page or a group layer a
// band of rows at a time (gradients and image brushes from their own bands,
// one colour expanded by bands, any other paint from the rows of its image);
// page and group layer end as their whole layer composed onto them leaves
// them.
TEST_F(RenderTest, LargeFillsPaintThePageAsTheirLayersWould)
{
    constexpr INT kW = 1500, kH = 800;
    const std::vector<FigurePoint> wedge = {{-30.5, 20.2}, {1490.3, -10.6}, {700.7, 812.4}};
    gradienttest::IdentityColours stops;
    // Only the outer stops take the alpha; the middle one stays opaque, so a value such as 120
    // gives a fill whose alpha varies between 120 and 255 along the gradient.
    const auto gradient = [&](bool radial, int spread, uint8_t alpha) -> zeprip::RIP_Brush* {
        zeprip::RIP_GradientBrush* b = nullptr;
        if (radial) {
            auto* r = new zeprip::RIP_RadialGradientBrush;
            r->center = {700, 380};
            r->gradient_origin = {620, 300};
            r->radius_x = 500;
            r->radius_y = 260;
            b = r;
        } else {
            auto* l = new zeprip::RIP_LinearGradientBrush;
            l->start_point = {100, 50};
            l->end_point = {1300, 700};
            b = l;
        }
        b->spread_method = spread;
        b->stops = gradienttest::MakeTable(
            &stops, {{0, gradienttest::Rgb(250, 10, 40), alpha}, {0.5, gradienttest::Rgb(0, 200, 90), 255},
                     {1, gradienttest::Rgb(30, 60, 255), alpha}},
            0, spread);
        return b;
    };
    // Painted per pixel (a rotated image without alpha): no bands of its own.
    const auto perPixel = [&](bool mono) -> zeprip::RIP_Brush* {
        // 0.64 + 0.36 = 1, so the matrix turns without scaling. The image has to match the page
        // format, one byte per pixel for grey and four for colour.
        const double c = 0.8, s = 0.6;
        const imagebrushtest::BrushSpec spec = {0, 0, 40, 30, 0, 0, 1600, 1200, zeprip::kTileNone, {c, s, -s, c, 500, -300}};
        return imagebrushtest::MakeBrush(spec, imagebrushtest::MakeImage(40, 30, imagebrushtest::DistinctPixel, false, 96,
                                                                         mono ? 1 : 4))
            .release();
    };
    enum Paint { kLinear, kRadial, kSolid, kPerPixel };
    struct Case {
        const char* name;
        std::vector<FigurePoint> figure;
        Paint paint;
        int spread;
        uint8_t alpha;
        double opacity;
        bool clipped, masked;
    } cases[] = {
        {"opaque rectangle", Box(-5.6, 3.4, 1450.5, 795.5), kLinear, zeprip::kSpreadPad, 255, 1.0, false, false},
        {"rectangle over the page edges at half opacity", Box(-20.4, -30.6, 1520.5, 830.2), kRadial,
         zeprip::kSpreadReflect, 255, 0.5, false, false},
        {"rectangle of stop alpha", Box(10, 10, 1490, 790), kLinear, zeprip::kSpreadRepeat, 120, 1.0, false, false},
        {"opaque wedge", wedge, kRadial, zeprip::kSpreadPad, 255, 1.0, false, false},
        {"wedge of stop alpha at 0.7", wedge, kLinear, zeprip::kSpreadReflect, 90, 0.7, false, false},
        {"clipped rectangle", Box(-10, -10, 1510, 810), kRadial, zeprip::kSpreadRepeat, 255, 1.0, true, false},
        {"masked wedge", wedge, kLinear, zeprip::kSpreadPad, 255, 0.9, false, true},
        {"one colour rectangle at 0.8", Box(-5.6, 3.4, 1450.5, 795.5), kSolid, 0, 200, 0.8, false, false},
        {"one colour under a mask", Box(-5.6, 3.4, 1450.5, 795.5), kSolid, 0, 200, 0.8, false, true},
        {"one colour wedge under a mask", wedge, kSolid, 0, 255, 1.0, false, true},
        {"per-pixel image wedge", wedge, kPerPixel, 0, 255, 1.0, false, false},
        {"per-pixel image, clipped and masked", Box(-10, -10, 1510, 810), kPerPixel, 0, 255, 0.6, true, true},
    };
    for (const bool mono : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (mono ? " (grey)" : " (colour)"));
            const auto leaf = [&] {
                zeprip::RIP_Brush* brush = k.paint == kSolid      ? Solid(0x5A3C1E0Fu, k.alpha)
                                           : k.paint == kPerPixel ? perPixel(mono)
                                                                  : gradient(k.paint == kRadial, k.spread, k.alpha);
                Vector_MultiPolygons* c = Fill({k.figure}, brush);
                c->opacity = k.opacity;
                if (k.clipped) {
                    c->clips.PushBack(Fill({Box(100.5, 50.5, 1400.5, 700.5)}, nullptr));
                    c->clipBounds = {c->maxX, c->maxY, c->minX, c->minY};
                }
                if (k.masked) c->opacityMask = gradient(true, zeprip::kSpreadReflect, 60);
                return std::unique_ptr<Vector_MultiPolygons>(c);
            };
            Image want = Page(kW, kH, mono), got = Page(kW, kH, mono);
            const size_t bytes = static_cast<size_t>(kW) * kH * (mono ? 1 : 4);
            for (size_t i = 0; i < bytes; ++i) want->colorPlane->data[i] = got->colorPlane->data[i] = BYTE(i * 37 + 11);

            ImageBuffer* raw = nullptr;
            ASSERT_EQ(leaf()->RenderToLayer(-0.4, 0.7, mono, &raw).code, 0u);
            Image layer(raw);
            ASSERT_TRUE(layer);
            // Guards the purpose of the test: only above 2^20 = 1048576 pixels are bands used. The
            // smallest figure here is about 1456 x 792, some 1.15 million; a smaller one would
            // leave the band code untested without failing.
            ASSERT_GT(static_cast<size_t>(ImageBuffer::Width(layer.get())) * ImageBuffer::Height(layer.get()),
                      size_t(1) << 20);
            Vector_PolygonComponent::ComposeByKind(*want, *layer);
            ASSERT_EQ(leaf()->DrawOntoPage(-0.4, 0.7, mono, *got).code, 0u);
            EXPECT_EQ(std::memcmp(want->colorPlane->data, got->colorPlane->data, bytes), 0);

            // The same onto a group layer of some content, values and alpha.
            Image wantGroup(ImageBuffer::CreateCleared(kW, kH, mono ? 1 : 4, true));
            Image gotGroup(ImageBuffer::CreateCleared(kW, kH, mono ? 1 : 4, true));
            ASSERT_TRUE(wantGroup && gotGroup);
            for (ImageBuffer* g : {wantGroup.get(), gotGroup.get()}) {
                // The group sits at an offset of its own, so the leaf's position has to be taken
                // relative to it.
                g->originX = 3, g->originY = -2;
                for (size_t i = 0; i < bytes; ++i) g->colorPlane->data[i] = BYTE(i * 29 + 5);
                // Every third pixel is fully transparent and the rest hold i * 7 modulo 256, such
                // as 7 at i = 1 and 255 at i = 73, so composing meets empty, partial and full
                // alpha.
                for (size_t i = 0; i < static_cast<size_t>(kW) * kH; ++i) g->alphaPlane->data[i] = BYTE(i % 3 ? i * 7 : 0);
            }
            // The layer composed onto the page above is used again here, which works as long as
            // composing leaves its source unchanged.
            Vector_PolygonComponent::ComposeOntoGroupByKind(*wantGroup, *layer);
            ASSERT_EQ(leaf()->DrawOntoLayer(-0.4, 0.7, mono, *gotGroup).code, 0u);
            EXPECT_EQ(std::memcmp(wantGroup->colorPlane->data, gotGroup->colorPlane->data, bytes), 0);
            EXPECT_EQ(std::memcmp(wantGroup->alphaPlane->data, gotGroup->alphaPlane->data, static_cast<size_t>(kW) * kH),
                      0);
        }
    }
}

TEST_F(RenderTest, GroupOpacityActsOnceOnTheUnion)
{
    // A path of opacity 0.5 whose stroke overlaps its fill: one alpha where
    // either covers, so the overlap prints like the rest.
    Image page = Page(8, 2);
    std::unique_ptr<Vector_PolygonComposite> root(Vector_PolygonComposite::Create());
    Vector_PolygonComposite* group = Vector_PolygonComposite::Create();
    Vector_PolygonComposite::AddComponent(group, Fill({Box(0, 0, 5, 2)}, Solid(0xC8u)));
    // Columns 3 and 4 are covered by both children. If each were blended at half on its own, they
    // would end near 149; as a group they get the same 99 as the rest.
    Vector_PolygonComposite::AddComponent(group, Fill({{{3, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 1}}}, Solid(0xC8u)));
    group->opacity = 0.5;
    Vector_PolygonComposite::AddComponent(root.get(), group);
    ASSERT_EQ(root->RenderOntoPage(0, 0, page.get(), false).code, 0u);
    // 200 * 127 / 255 = 99 in whole numbers, the opacity 0.5 having become the alpha 127.
    const UINT half = 0xC8 * 127 / 255;
    for (INT x = 0; x < 8; ++x) EXPECT_EQ(Word(*page, x, 1), half) << x;
}

TEST_F(RenderTest, WatermarkLayersAreOredIntoThePage)
{
    for (const bool mark : {false, true}) {
        Image page = Page(4, 1, false, 0x0F);
        std::unique_ptr<Vector_PolygonComposite> c(Vector_PolygonComposite::Create());
        // Alpha 128 tells the two roads apart. Blending gives 240 * 128 / 255 + 15 * 127 / 255,
        // about 127.9 and cut to 0x7F; OR joins 0xF0 and 0x0F to 0xFF and disregards the alpha.
        Vector_MultiPolygons* leaf = Fill({Box(0, 0, 2, 1)}, Solid(0xF0F0F0F0u, 128));
        leaf->watermark = mark ? 1 : 0;
        Vector_PolygonComposite::AddComponent(c.get(), leaf);
        ASSERT_EQ(c->RenderOntoPage(0, 0, page.get(), false).code, 0u);
        if (mark) {
            EXPECT_EQ(Word(*page, 0, 0), 0xFFFFFFFFu) << "OR, with the alpha made full";
        } else {
            EXPECT_EQ(Word(*page, 0, 0), 0x7F7F7F7Fu) << "blended";
        }
        EXPECT_EQ(Word(*page, 3, 0), 0x0F0F0F0Fu);
    }
}

TEST_F(RenderTest, GroupLayers)
{
    int renders = 0;
    struct Case {
        const char* name;
        // A plain function pointer, so the builders cannot capture anything and get the fixture,
        // the group and the counter as arguments.
        void (*build)(RenderTest&, Vector_PolygonComposite&, int*);
        uint32_t code;
        INT width, height;
        const char* alpha;
        int renders;
    } cases[] = {
        {"bounds of one point: a 1 x 1 layer",
         [](RenderTest&, Vector_PolygonComposite& g, int*) { g.minX = g.maxX = 5.2, g.minY = g.maxY = 3.7; },
         0, 1, 1, ".\n", 0},
        {"a failing child stops the group; later children are not rendered",
         [](RenderTest&, Vector_PolygonComposite& g, int* n) {
             Vector_PolygonComposite::AddComponent(&g, new Probe(0, n));
             Vector_PolygonComposite::AddComponent(&g, new Probe(kResultBrushImageFailed, n));
             Vector_PolygonComposite::AddComponent(&g, new Probe(0, n));
         },
         kResultBrushImageFailed, 0, 0, nullptr, 2},
        {"a clip clears the alpha outside its coverage",
         [](RenderTest& t, Vector_PolygonComposite& g, int*) {
             Vector_PolygonComposite::AddComponent(&g, t.Fill({Box(0, 0, 6, 2)}, t.Solid(0xFFu)));
             g.clips.PushBack(t.Fill({{{1, 0}, {4, 0}, {4, 2}, {1, 2}, {1, 1}}}, nullptr));
         },
         0, 6, 2, ".###..\n.###..\n", 0},
        {"a mask brush that cannot be rendered",
         [](RenderTest& t, Vector_PolygonComposite& g, int*) {
             Vector_PolygonComposite::AddComponent(&g, t.Fill({Box(0, 0, 6, 2)}, t.Solid(0xFFu)));
             g.opacityMask = new BrokenBrush;
         },
         kResultBrushImageFailed, 0, 0, nullptr, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        renders = 0;
        std::unique_ptr<Vector_PolygonComposite> g(Vector_PolygonComposite::Create());
        k.build(*this, *g, &renders);
        ImageBuffer* raw = nullptr;
        const ResultPair r = g->RenderToLayer(0, 0, false, &raw);
        Image layer(raw);
        EXPECT_EQ(r.code, k.code);
        EXPECT_EQ(renders, k.renders);
        if (k.code != 0) {
            // A failing group may not leave a half-made layer behind, so there is nothing more to
            // compare in this case.
            EXPECT_FALSE(layer);
            continue;
        }
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->alphaKind, AlphaGraded);
        EXPECT_EQ(layer->alphaPlane->width, k.width);
        EXPECT_EQ(layer->alphaPlane->height, k.height);
        EXPECT_EQ(AlphaMap(*layer), k.alpha);
    }
}

TEST_F(RenderTest, MaskedGroupAlphaIsMaskTimesOpacity)
{
    std::unique_ptr<Vector_PolygonComposite> g(Vector_PolygonComposite::Create());
    Vector_PolygonComposite::AddComponent(g.get(), Fill({Box(0, 0, 3, 1)}, Solid(0xFFu)));
    g->opacityMask = Solid(0, 128);
    // Opacity and mask are multiplied before the single cut: 63 would be the result of cutting
    // 127.5 to 127 first and then taking 127 * 128 / 255.
    g->opacity = 0.5;
    ImageBuffer* raw = nullptr;
    ASSERT_EQ(g->RenderToLayer(0, 0, false, &raw).code, 0u);
    Image layer(raw);
        // A uniform mask folds into the opacity: trunc(255 x 0.5 x 128 / 255).
    EXPECT_EQ(layer->alphaPlane->data[1], 64);
}

TEST_F(RenderTest, CompositeMarkupDump)
{
    std::unique_ptr<Vector_PolygonComposite> g(Vector_PolygonComposite::Create());
    Vector_PolygonComposite::AddComponent(g.get(), Fill({Box(0, 0, 3, 1)}, Solid(0xFFu)));
    g->clips.PushBack(Fill({Box(0, 0, 2, 1)}, nullptr));
    g->opacityMask = Solid(0, 128);
    g->opacity = 0.25;
    std::ostringstream out;
    EXPECT_TRUE(g->DumpMarkup(0, out));
    const std::string dump = out.str();
    // Each search begins behind the previous match, so the list checks the order of the pieces
    // too, and a text listed three times has to occur three times. The clip belongs to the outer
    // Canvas, opacity and mask to the one inside it.
    size_t at = 0;
    for (const char* piece : {"<!--Canvas's #Clip: 1 -->", "<Canvas>", "<Canvas.Clip>", "PathGeometry", "</Canvas.Clip>",
                              "<!--Canvas's Clip -->", "<Canvas Opacity=\"0.25\">", "<Canvas.OpacityMask>",
                              "<SolidColorBrush", "</Canvas.OpacityMask>", "<!--Path's #Clip: 0 -->", "<Path ",
                              "</Canvas>", "<!--Canvas's Clip -->", "</Canvas>", "<!--Canvas's Clip -->"}) {
        const size_t found = dump.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after " << at << " in\n" << dump;
        at = found + std::strlen(piece);
    }
}

// ---- against cairo ----------------------------------------------------------------------

struct OracleShape {
    std::vector<FigurePoint> points;
    int32_t rule;
    // Colours as light, 255 being white; the page side turns them into inks. They are not
    // premultiplied: cairo_set_source_rgba takes the plain colour and the alpha separately.
    BYTE r, g, b, alpha;
};

// Cairo's picture of the shapes filled over white, OVER, without antialiasing.
std::vector<uint32_t> CairoPicture(const std::vector<OracleShape>& shapes, int size)
{
    // RGB24 keeps each pixel in a 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue
    // in 0 to 7; the top byte is unused.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // White light stands for a page without ink, the counterpart of the zeroed page raster.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const OracleShape& s : shapes) {
        cairo_new_path(cr);
        cairo_move_to(cr, s.points[0].x, s.points[0].y);
        for (size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].x, s.points[i].y);
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, s.rule == zepvector::kFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0, s.alpha / 255.0);
        cairo_fill(cr);
    }
    // Cairo may hold back drawing, so the surface is flushed before its memory is read.
    cairo_surface_flush(surface);
    std::vector<uint32_t> out(static_cast<size_t>(size) * size);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row since cairo's stride may be longer than the 4 * size bytes of the picture.
    for (int y = 0; y < size; ++y) std::memcpy(&out[static_cast<size_t>(y) * size], data + y * stride, 4 * size);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

TEST_F(RenderTest, FillsComposedOverEachOtherMatchCairo)
{
    constexpr int kSize = 128;
    // A fixed seed repeats the same shapes on every run with one standard library; the
    // distributions may turn the same engine output into other numbers in another.
    std::mt19937 random(7);
    auto coordinate = [&] { return static_cast<double>(std::uniform_int_distribution<int>(0, kSize)(random)); };
    auto byte = [&] { return static_cast<BYTE>(std::uniform_int_distribution<int>(0, 255)(random)); };
    std::vector<OracleShape> shapes;
    for (int i = 0; i < 16; ++i) {
        OracleShape s;
        const int n = 3 + i % 5;  // triangles to self-crossing heptagons
        for (int k = 0; k < n; ++k) s.points.push_back({coordinate(), coordinate()});
        s.rule = i % 2 == 0 ? zepvector::kFillRuleEvenOdd : zepvector::kFillRuleNonZero;
        s.r = byte(), s.g = byte(), s.b = byte();
        // Every third shape is opaque and wipes out what lies below it; the others take a random
        // alpha, so rounding builds up over several layers.
        s.alpha = i % 3 == 0 ? 255 : byte();
        shapes.push_back(s);
    }
    const std::vector<uint32_t> expected = CairoPicture(shapes, kSize);
    auto at = [&](int x, int y) { return expected[static_cast<size_t>(y) * kSize + x]; };
    // The display list decides boundary pixels by its own rule, not by the
    // pixel centre: pixels next to a colour change in cairo's picture are
    // boundary pixels and not compared.
    auto boundary = [&](int x, int y) {
        // The 3 x 3 neighbourhood is clamped at the picture's edge, so there a pixel is compared
        // with itself or its neighbours instead of one outside the array.
        for (int b = -1; b <= 1; ++b)
            for (int a = -1; a <= 1; ++a) {
                const int u = std::clamp(x + a, 0, kSize - 1), v = std::clamp(y + b, 0, kSize - 1);
                if (at(u, v) != at(x, y)) return true;
            }
        return false;
    };

    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "grey page" : "colour page");
        Image page = Page(kSize, kSize, mono);
        std::unique_ptr<Vector_PolygonComposite> c(Vector_PolygonComposite::Create());
        for (const OracleShape& s : shapes) {
            // Complementary inks; a grey page paints their mean as K.
            const UINT word = mono ? static_cast<UINT>((255 - s.b + 255 - s.g + 255 - s.r) / 3) << 24
                                   : static_cast<UINT>(255 - s.r) | static_cast<UINT>(255 - s.g) << 8 |
                                         static_cast<UINT>(255 - s.b) << 16;
            // Pure red, 255, 0, 0, becomes the inks 0, 255, 255, the word 0x00FFFF00; on a grey
            // page it becomes (255 + 255 + 0) / 3 = 170 in the top byte.
            Vector_PolygonComposite::AddComponent(c.get(), Fill({s.points}, Solid(word, s.alpha), s.rule));
        }
        ASSERT_EQ(c->RenderOntoPage(0, 0, page.get(), mono).code, 0u);
        // Inner pixels within three levels of cairo's: the two round each
        // blend differently, over up to sixteen layers. At most 0.1% differ
        // more: the tips of acute corners, which the two rules end a pixel
        // or two apart.
        int compared = 0, far = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (boundary(x, y)) continue;
                ++compared;
                const uint32_t rgb = at(x, y);
                const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
                int worst = 0;
                if (mono) {
                    const BYTE k = page->colorPlane->data[static_cast<size_t>(y) * kSize + x];
                    // Blending is linear, so the mean of cairo's three blended inks matches the
                    // blend of the means, up to rounding.
                    worst = std::abs(k - (255 - r + 255 - g + 255 - b) / 3);
                } else {
                    const UINT w = Word(*page, x, y);
                    const int ink[3] = {255 - r, 255 - g, 255 - b};
                    for (int p = 0; p < 3; ++p)
                        worst = std::max(worst, std::abs(static_cast<int>(w >> (8 * p) & 0xFF) - ink[p]));
                    // The fourth ink is not part of any colour word here and has to stay near
                    // zero.
                    worst = std::max(worst, static_cast<int>(w >> 24));
                }
                if (worst > 3) ++far;
            }
        }
        // Without this a picture full of boundaries would pass with hardly a pixel compared: more
        // than 8192 of the 16384 must be inner pixels.
        EXPECT_GT(compared, kSize * kSize / 2);
        // Whole numbers instead of a ratio: with 10000 pixels compared, up to 10 may be off by
        // more than three levels.
        EXPECT_LE(far * 1000, compared) << far << " of " << compared << " inner pixels";
    }
}

}  // namespace
