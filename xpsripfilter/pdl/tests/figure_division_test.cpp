// Paths drawn through the figure division: result codes, the rectangle fast
// path, wireframe building, clipping, and end-to-end coverage against the
// coverage rule.
#include <cmath>
#include <limits>

#include "scan_oracle.h"
#include "xpsripfilter/pdl/pdl_figure_division.h"
#include "xpsripfilter/pdl/pdl_stroke.h"

namespace {

using namespace pdltest;

using FigureDivisionTest = PdlTest;

// An editor recording a page, with no source set yet.
struct Page {
    PetitPageEditor editor;
    // The order matters: the size and the band rows are set before recording begins, and the
    // source pattern is reset last because drawing without one is refused.
    Page(INT w, INT h, INT bandRows = 0)
    {
        EXPECT_TRUE(editor.StartPage());
        EXPECT_TRUE(editor.SetPageSize(w, h));
        editor.SetBandRows(bandRows);
        EXPECT_TRUE(editor.BeginRecording(600, 600));
        EXPECT_TRUE(editor.ResetSourcePattern());
    }
    // Renders and paints every band; the painted pixels.
    std::vector<char> Pixels()
    {
        std::vector<char> on;
        // Rendering moves the editor out of its recording state and a second RenderPage fails, so
        // Pixels can be called once per page, after the last Draw.
        EXPECT_TRUE(editor.RenderPage());
        Layers& layers = *editor.Page()->layers;
        const INT w = editor.PageWidth(), h = editor.PageHeight();
        // One raster takes the whole page; the bands are painted into views of it, so a seam
        // between bands would show up in the pixels.
        Raster raster(w, h, 1);
        for (INT b = 0; b < layers.BandCount(); ++b) {
            LayerRecord& band = *layers.Band(b);
            BandRaster view = raster.band;
            // Band b starts b * rowsPerBand rows down: with 7 rows per band, band 2 starts at row
            // 14. The cast makes the product size_t arithmetic.
            view.data = raster.band.data + static_cast<size_t>(b) * layers.rowsPerBand * raster.band.stride;
            view.height = band.rows;
            band.cursorState = 0;
            EXPECT_TRUE(PaintBand(band, view));
        }
        for (INT y = 0; y < h; ++y) {
            // Appended row by row, so pixel (x, y) is found at y * w + x. A nonzero byte counts as
            // painted, whatever its value.
            for (INT x = 0; x < w; ++x) on.push_back(*raster.At(x, y) != 0);
        }
        return on;
    }
};

Brush* SolidBrush(BYTE alpha = 255)
{
    auto* b = PdlNew<SolidColorBrush>();
    b->color = PdlNew<ColorInfo>();
    // The alpha comes first and the four colour bytes follow it.
    const BYTE bytes[5] = {alpha, 0x11, 0x22, 0x33, 0x44};
    b->color->Set(5, bytes, nullptr, 5, 0);
    return b;
}

// The first point becomes the start and the others become lines, so a square has three segments
// and the edge back is left to the closed flag. The polygon needs at least one point, since p[0]
// is read unconditionally.
Figure* Polygon(const Poly& p)
{
    Figure* f = PdlNew<Figure>();
    f->startX = p[0].x;
    f->startY = p[0].y;
    f->closed = 1;
    for (size_t k = 1; k < p.size(); ++k) {
        Line* l = PdlNew<Line>();
        l->endX = p[k].x;
        l->endY = p[k].y;
        f->AddSegment(l);
    }
    return f;
}

Geometry* GeometryOf(std::initializer_list<Poly> polys, INT rule = Geometry::kNonZero)
{
    Geometry* g = PdlNew<Geometry>();
    g->fillRule = rule;
    for (const Poly& p : polys) g->AddFigure(Polygon(p));
    return g;
}

// The result has a fill and a rendering rule but no stroke. Tests that need a part missing delete
// it and clear the pointer.
Path* FilledPath(Geometry* g)
{
    Path* p = PdlNew<Path>();
    p->geometry = g;
    p->fill = SolidBrush();
    p->rule = PdlNew<RenderingRule>(0x57, 1, 1);
    return p;
}

// Looks at band 0 of the current layers only, so it suits pages whose shapes are recorded there.
std::vector<Rec> AllRecords(PetitPageEditor& e) { return Records(*e.CurrentLayers()->Band(0)); }

// The polygon in engine units (coordinates at 600 per inch: 16 units each).
Poly Units(const Poly& p)
{
    Poly u;
    for (const Pt& q : p) u.push_back({q.x * 16, q.y * 16});
    return u;
}

// The codes seen here: 2 when there is nothing to draw (no path, no geometry, no brush to use), 0
// when the rendering rule is missing or not accepted, and -3 when the division is told to abort.
TEST_F(FigureDivisionTest, ResultCodesOfDraw)
{
    Page page(20, 20);
    PDLFigureDivision division;
    EXPECT_EQ(division.Draw(nullptr, &page.editor), 2);
    Path* noRule = FilledPath(GeometryOf({{{0, 0}, {5, 0}, {0, 5}}}));
    PdlDelete(noRule->rule);
    noRule->rule = nullptr;
    EXPECT_EQ(division.Draw(noRule, &page.editor), 0);
    Path* noGeometry = FilledPath(nullptr);
    EXPECT_EQ(division.Draw(noGeometry, &page.editor), 2);
    Path* strokeOnly = FilledPath(GeometryOf({{{0, 0}, {5, 0}, {0, 5}}}));
    PdlDelete(strokeOnly->fill);
    strokeOnly->fill = nullptr;
    strokeOnly->stroke = PdlNew<Stroke>();  // no brush
    EXPECT_EQ(division.Draw(strokeOnly, &page.editor), 2);
    Path* badRule = FilledPath(GeometryOf({{{0, 0}, {5, 0}, {0, 5}}}));
    PdlDelete(badRule->rule);
    badRule->rule = PdlNew<RenderingRule>(3, 2, 1);
    EXPECT_EQ(division.Draw(badRule, &page.editor), 0);
    // Set after the other cases because they share this division object. The path itself is one
    // that could be drawn, so the code comes from the flag alone.
    division.abort = 1;
    EXPECT_EQ(division.Draw(FilledPath(GeometryOf({{{0, 0}, {5, 0}, {0, 5}}})), &page.editor), -3);
}

TEST_F(FigureDivisionTest, AxisAlignedSquareTakesTheRectangleFastPath)
{
    Page page(20, 20);
    PDLFigureDivision division;
    ASSERT_EQ(division.Draw(FilledPath(GeometryOf({{{2, 3}, {12, 3}, {12, 13}, {2, 13}}})), &page.editor), 1);
    // The range 0x10 to 0x3F takes in the shape records and leaves out the state records, so one
    // entry means that the square was not split into spans or triangles.
    const std::vector<Rec> shapes = OfOpcode(AllRecords(page.editor), 0x10, 0x3F);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].opcode, dl::kRect);
    const std::vector<char> on = page.Pixels();
    long long n = 0;
    for (char c : on) n += c;
    EXPECT_EQ(n, 100);
    // The near edges are painted and the far ones are not: columns 2 to 11 and rows 3 to 12, hence
    // 10 * 10 = 100 pixels. The index is row * 20 + column.
    EXPECT_TRUE(on[3 * 20 + 2] && on[12 * 20 + 11] && !on[13 * 20 + 11] && !on[3 * 20 + 12]);
}

TEST_F(FigureDivisionTest, FilledFiguresFollowTheCoverageRuleEndToEnd)
{
    const Poly star = {{25, 2}, {39.1, 45.3}, {2.2, 18.4}, {47.8, 18.4}, {10.9, 45.3}};
    const Poly tri = {{3.3, 4.1}, {46.2, 9.7}, {20.5, 48.8}};
    // The star crosses itself, so its middle is a hole under the even-odd rule and filled under
    // the nonzero rule. The same points thus check that the rule reaches the scan conversion.
    for (const auto& [poly, rule] : {std::pair{star, Geometry::kEvenOdd}, std::pair{star, Geometry::kNonZero},
                                     std::pair{tri, Geometry::kNonZero}}) {
        // Bands of 9 rows do not divide 50, so the figures are cut at several band edges on the
        // way.
        Page page(50, 50, 9);
        PDLFigureDivision division;
        ASSERT_EQ(division.Draw(FilledPath(GeometryOf({poly}, rule)), &page.editor), 1);
        const Expectation e = CoverageRule({Units(poly)}, rule == Geometry::kEvenOdd, 50, 50);
        const std::vector<char> on = page.Pixels();
        int bad = 0;
        // Pixels that the coverage rule marks as doubtful are left out of the count; elsewhere a
        // single difference fails the test.
        for (size_t i = 0; i < on.size(); ++i) bad += on[i] != e.inside[i] && !e.doubt[i];
        EXPECT_EQ(bad, 0);
    }
}

TEST_F(FigureDivisionTest, WireframeDropsPointsCloserThanHalfAUnitToTheLastWritten)
{
    // Ten points 0.3 units apart (coordinates at 9600 per inch are units):
    // a point is kept whenever it lies half a unit from the last one kept.
    Figure* f = PdlNew<Figure>();
    for (int k = 1; k <= 10; ++k) {
        Line* l = PdlNew<Line>();
        l->endX = 0.3 * k;
        f->AddSegment(l);
    }
    Geometry* g = PdlNew<Geometry>();
    // The geometry has the same resolution as the wireframe, so coordinates pass through with a
    // scale of 1 and the 0.3 steps stay 0.3 units.
    g->coordResX = g->coordResY = 9600;
    g->AddFigure(f);
    PDLWireframe wire(9600, 9600);
    double* v = nullptr;
    UINT count = 0;
    ASSERT_EQ(wire.Build(*g, nullptr, &v, &count), 1);
    ASSERT_NE(v, nullptr);
    // F, rule, runs, filled, closed, n, stroked, curve, points...
    EXPECT_EQ(v[0], 1);
    // Unlike Polygon, this figure does not set its closed flag, so the way back to the start
    // cannot join the stroked lines and becomes a run of its own.
    EXPECT_EQ(v[2], 2);  // the polyline and the closing run back to the start
    const UINT n = static_cast<UINT>(v[5]);
    std::vector<double> xs;
    // The first run's points start at v[8], as x and y in turn, so x of point k is at 8 + 2 * k.
    for (UINT k = 0; k < n; ++k) xs.push_back(v[8 + 2 * k]);
    // 0.3 is too close to 0, 0.6 is kept, 0.9 is only 0.3 from 0.6, 1.2 is kept, and so on to 3.0.
    // The values are written as products because the comparison is exact: 0.3 * 6 is not the same
    // double as 1.8.
    EXPECT_EQ(xs, (std::vector<double>{0, 0.3 * 2, 0.3 * 4, 0.3 * 6, 0.3 * 8, 0.3 * 10}));
    // Build hands the array over to the caller, who frees it with PdlFree.
    PdlFree(v);
    PdlDelete(g);
}

TEST_F(FigureDivisionTest, ClosingPointOnlyWhenTheLastPointDiffers)
{
    PDLWireframe wire(9600, 9600);
    // The first polygon already ends on its start and gets no extra point; the second has three
    // points and gains one. Both end up with four points in one run.
    for (const auto& [poly, runs, points] : {std::tuple{Poly{{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 1, 4},
                                             std::tuple{Poly{{0, 0}, {100, 0}, {100, 100}}, 1, 4}}) {
        Geometry* g = GeometryOf({poly});
        g->coordResX = g->coordResY = 9600;
        // The figure's closed flag is the stroked flag of the closing edge:
        // the lines are stroked, so the closing point joins their run.
        double* v = nullptr;
        UINT count = 0;
        ASSERT_EQ(wire.Build(*g, nullptr, &v, &count), 1);
        EXPECT_EQ(v[2], runs);
        EXPECT_EQ(v[5], points);
        // With four points the last one is at v[14] and v[15], and it has to be the start (0, 0).
        EXPECT_EQ(v[8 + 2 * (points - 1)], 0);
        EXPECT_EQ(v[9 + 2 * (points - 1)], 0);
        PdlFree(v);
        PdlDelete(g);
    }
}

TEST_F(FigureDivisionTest, BadCoordinatesAreRefusedOrClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Page page(20, 20);
    PDLFigureDivision division;
    // A coordinate that is not finite fails the whole draw with -1, instead of being converted to
    // some integer.
    EXPECT_EQ(division.Draw(FilledPath(GeometryOf({{{0, 0}, {nan, 5}, {3, 9}}})), &page.editor), -1);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(division.Draw(FilledPath(GeometryOf({{{0, 0}, {inf, 5}, {3, 9}}})), &page.editor), -1);
    // Far beyond the 32-bit unit range: clamped, the page is covered.
    Page big(8, 8);
    PDLFigureDivision d2;
    // These corners are finite, so they are clamped and the draw succeeds. The clamped figure
    // still surrounds the 8 x 8 page, which gives 64 pixels.
    ASSERT_EQ(d2.Draw(FilledPath(GeometryOf({{{-1e12, -1e12}, {1e12, -1e12}, {1e11, 1e12}, {-1e12, 1e12}}})),
                      &big.editor),
              1);
    long long n = 0;
    for (char c : big.Pixels()) n += c;
    EXPECT_EQ(n, 64);
}

Geometry* RectangleClip(double l, double t, double w, double h)
{
    // Three lines: the closing edge is implicit.
    Geometry* g = PdlNew<Geometry>();
    Figure* f = PdlNew<Figure>();
    f->startX = l;
    f->startY = t;
    // The remaining corners in order round the rectangle. The closed flag is not set, so the clip
    // code has to accept a figure whose last edge is missing.
    for (auto [x, y] : {std::pair{l + w, t}, std::pair{l + w, t + h}, std::pair{l, t + h}}) {
        Line* s = PdlNew<Line>();
        s->endX = x;
        s->endY = y;
        f->AddSegment(s);
    }
    g->AddFigure(f);
    return g;
}

TEST_F(FigureDivisionTest, ClipRectanglesAreExactAtBandEdges)
{
    // A star clipped to a rectangle that straddles bands of 7 rows: the
    // pixels are the star's inside the clip, exactly.
    const Poly star = {{25, 2}, {39.1, 45.3}, {2.2, 18.4}, {47.8, 18.4}, {10.9, 45.3}};
    // Clip row 6 is the last row of band 0 and clip row 33 lies inside band 4, so the rectangle
    // begins and ends in the middle of its work on the bands.
    Page page(50, 50, 7);
    PDLFigureDivision division;
    Path* p = FilledPath(GeometryOf({star}, Geometry::kEvenOdd));
    p->AddClipGeometry(RectangleClip(10.4, 6.6, 25.5, 28));  // sent as (10, 6, 25, 28)
    ASSERT_EQ(division.Draw(p, &page.editor), 1);
    const Expectation e = CoverageRule({Units(star)}, true, 50, 50);
    const std::vector<char> on = page.Pixels();
    int bad = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            const size_t i = static_cast<size_t>(y) * 50 + x;
            // Position and size lose their fractions separately: 10 + 25 gives column 35 as the
            // first one outside, and 6 + 28 gives row 34.
            const bool in = x >= 10 && x < 35 && y >= 6 && y < 34;
            bad += on[i] != (e.inside[i] && in) && !e.doubt[i];
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(FigureDivisionTest, DisjointClipRectanglesPaintNothing)
{
    Page page(20, 20);
    PDLFigureDivision division;
    Path* p = FilledPath(GeometryOf({{{0, 0}, {20, 0}, {10, 20}}}));
    p->AddClipGeometry(RectangleClip(0, 0, 5, 5));
    p->AddClipGeometry(RectangleClip(10, 10, 5, 5));
    // The clips cover 0 to 5 and 10 to 15 on both axes, so their intersection is empty and the
    // draw reports 2, the code for nothing to draw.
    EXPECT_EQ(division.Draw(p, &page.editor), 2);
    for (char c : page.Pixels()) ASSERT_EQ(c, 0);
}

TEST_F(FigureDivisionTest, NonRectangularClipsArePaintedAsMasksLastFirst)
{
    Page page(40, 40);
    PDLFigureDivision division;
    Path* p = FilledPath(GeometryOf({{{0, 0}, {40, 0}, {20, 40}}}));
    p->AddClipGeometry(RectangleClip(0, 0, 30, 30));                     // folded
    // Its edges run diagonally, so it cannot be folded into the clip rectangle as the one above
    // is.
    p->AddClipGeometry(GeometryOf({{{20, 2}, {38, 20}, {20, 38}, {2, 20}}}));  // rotated square: a mask
    ASSERT_EQ(division.Draw(p, &page.editor), 1);
    // The mask is recorded between the clip-mask modes (group records).
    const std::vector<Rec> all = AllRecords(page.editor);
    // A group record shows that the mask was used; the check below makes sure that shapes were
    // recorded as well.
    EXPECT_FALSE(OfOpcode(all, 0x80, 0x80).empty());
    EXPECT_FALSE(OfOpcode(all, 0x30, 0x3F).empty());
}

}  // namespace
