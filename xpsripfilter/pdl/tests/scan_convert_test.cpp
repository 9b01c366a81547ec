// Scan conversion against independent oracles: the exact coverage rule
// evaluated per pixel on the outline, and the exact (shoelace) area.
#include <cmath>
#include <random>

#include "scan_oracle.h"
#include "xpsripfilter/pdl/pdl_objects.h"

namespace {

using namespace pdltest;

using ScanConvertTest = PdlTest;

constexpr double kPi = 3.14159265358979323846;

bool PaintPage(Recorder& rec, Raster& raster)
{
    if (!rec.editor.RenderPage()) return false;
    Layers& layers = rec.Rendered();
    for (INT b = 0; b < layers.BandCount(); ++b) {
        LayerRecord& band = *layers.Band(b);
        BandRaster view = raster.band;
        view.data = raster.band.data + static_cast<size_t>(b) * layers.rowsPerBand * raster.band.stride;
        view.height = band.rows;
        band.cursorState = 0;
        if (!PaintBand(band, view)) return false;
    }
    return true;
}

// Paints a stream on a page of w x h pixels at 600 dpi; the painted pixels.
struct Painted {
    std::vector<char> on;
    long long trapezoids = 0;
    bool ok = false;
    long long Count() const
    {
        long long n = 0;
        for (char c : on) n += c;
        return n;
    }
};

Painted Paint(const std::vector<INT>& stream, int w, int h, bool inclusive = false, INT bandRows = 0)
{
    Painted out;
    Recorder rec(w, h, bandRows);
    PDLEditCoreIF core(600, 600, &rec.editor);
    EXPECT_TRUE(core.ResetClip());
    PDLFigurePaint paint(600, &core);
    const bool ok = inclusive ? paint.FillFigures(stream.data(), static_cast<UINT>(stream.size()))
                              : paint.FillStream(stream.data(), static_cast<UINT>(stream.size()));
    Raster raster(w, h, 1);
    out.ok = ok && PaintPage(rec, raster);
    out.trapezoids = core.emitted;
    out.on.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out.on[static_cast<size_t>(y) * w + x] = *raster.At(x, y) != 0;
    }
    return out;
}

// Compares the painted pixels with the coverage rule; returns the mismatches
// outside the doubtful pixels and reports the first few.
int Mismatches(const Painted& p, const Expectation& e, int w, const char* name)
{
    int bad = 0;
    size_t doubtful = 0;
    for (char d : e.doubt) doubtful += d;
    // The rule decides nearly every pixel; only corners on a boundary are left open.
    EXPECT_LT(doubtful, p.on.size() / 20) << name;
    for (size_t i = 0; i < p.on.size(); ++i) {
        if (p.on[i] != e.inside[i] && !e.doubt[i]) {
            if (++bad <= 5) {
                ADD_FAILURE() << name << ": pixel (" << i % w << ", " << i / w << ") painted " << int(p.on[i])
                              << ", rule says " << int(e.inside[i]);
            }
        }
    }
    return bad;
}

Poly Star(double cx, double cy, double r, int points, int step, double phase = 0.1)
{
    Poly p;
    for (int k = 0; k < points; ++k) {
        const double a = phase + 2 * kPi * (k * step % points) / points;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

Poly RandomPolygon(std::mt19937& rng, double cx, double cy, double r, int n, bool simple)
{
    std::uniform_real_distribution<double> u(0.2, 1.0);
    Poly p;
    for (int k = 0; k < n; ++k) {
        const double a = simple ? 2 * kPi * k / n : std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
        const double rr = r * u(rng);
        p.push_back({cx + rr * std::cos(a) + 0.37, cy + rr * std::sin(a) + 0.61});
    }
    return p;
}

// A circle as the arc flattening gives it: two half arcs.
Poly FlattenedCircle(double cx, double cy, double r)
{
    Poly p;
    double x = cx + r, y = cy;
    for (double endX : {cx - r, cx + r}) {
        Arc arc;
        arc.endX = endX;
        arc.endY = cy;
        arc.radiusX = arc.radiusY = r;
        arc.sweep = 2;
        double ex, ey;
        EXPECT_TRUE(arc.Flatten(x, y, &ex, &ey, 1, 1));
        for (UINT k = 0; k + 2 < arc.count; k += 2) p.push_back({arc.points[k], arc.points[k + 1]});
        x = ex;
        y = ey;
    }
    return p;
}

struct OracleCase {
    const char* name;
    std::vector<Poly> polys;
    bool evenOdd;
};

std::vector<OracleCase> OracleCases()
{
    std::mt19937 rng(7);
    std::vector<OracleCase> cases;
    cases.push_back({"triangle", {{{20.5, 13.3}, {700.2, 90.1}, {150.7, 610.9}}}, false});
    cases.push_back({"rotated square", {{{400, 40}, {760, 400}, {400, 760}, {40, 400}}}, true});
    cases.push_back({"rotated square non-zero", {{{400, 40}, {760, 400}, {400, 760}, {40, 400}}}, false});
    cases.push_back({"pentagram even-odd", {Star(400, 400, 350, 5, 2)}, true});
    cases.push_back({"pentagram non-zero", {Star(400, 400, 350, 5, 2)}, false});
    cases.push_back({"seven-pointed star 7/3 even-odd", {Star(400, 400, 370, 7, 3, 0.3)}, true});
    cases.push_back({"seven-pointed star 7/3 non-zero", {Star(400, 400, 370, 7, 3, 0.3)}, false});
    cases.push_back({"flattened circle", {FlattenedCircle(400.3, 401.7, 333)}, false});
    cases.push_back({"small flattened circle", {FlattenedCircle(100.3, 90.7, 41)}, true});
    cases.push_back({"circle with a hole even-odd",
                     {FlattenedCircle(400, 400, 360), FlattenedCircle(420, 380, 150)}, true});
    cases.push_back({"overlapping squares even-odd",
                     {{{100, 100}, {500, 100}, {500, 500}, {100, 500}}, {{300, 300}, {700, 300}, {700, 700}, {300, 700}}},
                     true});
    cases.push_back({"overlapping squares same orientation",
                     {{{100, 100}, {500, 100}, {500, 500}, {100, 500}}, {{300, 300}, {700, 300}, {700, 700}, {300, 700}}},
                     false});
    cases.push_back({"overlapping squares opposite orientation",
                     {{{100, 100}, {500, 100}, {500, 500}, {100, 500}}, {{300, 300}, {300, 700}, {700, 700}, {700, 300}}},
                     false});
    for (int k = 0; k < 6; ++k) {
        cases.push_back({"random star-shaped polygon", {RandomPolygon(rng, 400, 400, 380, 40, true)}, k % 2 == 0});
        cases.push_back({"random self-intersecting polygon", {RandomPolygon(rng, 400, 400, 380, 25, false)}, k % 2 == 0});
    }
    // Partly off the page: clipping at every side.
    cases.push_back({"off the page on all sides", {{{-300, 400}, {400, -250}, {1100, 400}, {400, 1150}}}, false});
    return cases;
}

TEST_F(ScanConvertTest, EveryFigureKindFollowsTheCoverageRuleUnderBothFillRules)
{
    constexpr int kW = 50, kH = 50;  // 800 units
    for (const OracleCase& c : OracleCases()) {
        const Painted p = Paint(Stream(c.polys, c.evenOdd), kW, kH);
        ASSERT_TRUE(p.ok) << c.name;
        const Expectation e = CoverageRule(c.polys, c.evenOdd, kW, kH);
        EXPECT_EQ(Mismatches(p, e, kW, c.name), 0) << c.name;
    }
}

TEST_F(ScanConvertTest, BandedPagesPaintTheSamePixels)
{
    constexpr int kW = 50, kH = 50;
    for (const OracleCase& c : OracleCases()) {
        const std::vector<INT> s = Stream(c.polys, c.evenOdd);
        const Painted whole = Paint(s, kW, kH);
        const Painted banded = Paint(s, kW, kH, false, 7);
        ASSERT_TRUE(banded.ok) << c.name;
        EXPECT_EQ(whole.on, banded.on) << c.name;
    }
}

// The exact area of simple figures against the painted pixel count: the
// rule moves each boundary by less than a pixel, so the difference is
// bounded by the perimeter in pixels.
TEST_F(ScanConvertTest, PaintedAreaMatchesTheExactArea)
{
    constexpr int kW = 50, kH = 50;
    std::mt19937 rng(3);
    std::vector<Poly> shapes = {FlattenedCircle(400.3, 401.7, 333), Star(400, 400, 350, 12, 1),
                                {{20.5, 13.3}, {700.2, 90.1}, {150.7, 610.9}}};
    for (int k = 0; k < 5; ++k) shapes.push_back(RandomPolygon(rng, 400, 400, 380, 30, true));
    for (const Poly& shape : shapes) {
        const Painted p = Paint(Stream({shape}, false), kW, kH);
        ASSERT_TRUE(p.ok);
        double perimeter = 0;
        for (size_t i = 0; i < shape.size(); ++i) {
            const Pt& u = shape[i];
            const Pt& v = shape[(i + 1) % shape.size()];
            perimeter += std::hypot(v.x - u.x, v.y - u.y);
        }
        const double area = ShoelaceArea(shape) / 256.0;  // pixels
        EXPECT_NEAR(static_cast<double>(p.Count()), area, perimeter / 16.0) << "area " << area;
        // The circle's area is pi r^2 within the flattening's error as well.
    }
    const Painted circle = Paint(Stream({FlattenedCircle(400, 400, 320)}, true), kW, kH);
    EXPECT_NEAR(static_cast<double>(circle.Count()), kPi * 20 * 20, 2 * kPi * 20);
}

TEST_F(ScanConvertTest, RectangleOutlineHalfOpenAndInclusive)
{
    const std::vector<INT> s = Stream({{{0, 0}, {160, 0}, {160, 160}, {0, 160}}}, false);
    const Painted half = Paint(s, 16, 16);
    const Painted incl = Paint(s, 16, 16, true);
    ASSERT_TRUE(half.ok && incl.ok);
    EXPECT_EQ(half.Count(), 100);
    EXPECT_EQ(incl.Count(), 121);
    EXPECT_TRUE(half.on[9 * 16 + 9] && !half.on[10 * 16 + 9] && !half.on[9 * 16 + 10]);
    EXPECT_TRUE(incl.on[10 * 16 + 10] && !incl.on[11 * 16 + 10]);
    // One rectangle command of 10 by 10 for the fill.
    Recorder rec(16, 16);
    PDLEditCoreIF core(600, 600, &rec.editor);
    ASSERT_TRUE(core.ResetClip());
    PDLFigurePaint paint(600, &core);
    ASSERT_TRUE(paint.FillStream(s.data(), static_cast<UINT>(s.size())));
    const std::vector<Rec> shapes = Shapes(*rec.editor.CurrentLayers()->Band(0));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].opcode, dl::kRect);
}

TEST_F(ScanConvertTest, ZeroHeightFiguresAndDegenerateInput)
{
    // All points on one row: nothing when filled, one row when stroked.
    const std::vector<INT> flat = Stream({{{10, 40}, {150, 42}, {90, 44}}}, false);
    EXPECT_EQ(Paint(flat, 16, 16).Count(), 0);
    const Painted row = Paint(flat, 16, 16, true);
    EXPECT_EQ(row.Count(), 10);  // columns 0 (x 10) to 9 (x 150), inclusive
    // A million points inside one pixel: bounded work, at most that pixel.
    Poly dense;
    std::mt19937 rng(5);
    for (int k = 0; k < 1000000; ++k) dense.push_back({static_cast<double>(32 + rng() % 16), static_cast<double>(48 + rng() % 16)});
    const Painted one = Paint(Stream({dense}, false), 8, 8);
    ASSERT_TRUE(one.ok);
    EXPECT_LE(one.Count(), 1);
    // Coordinates at the limits of the 32-bit range are clipped, not wrapped.
    const Poly huge = {{-2147483647.0, -2147483647.0}, {2147483647.0, -2147483647.0}, {2147483647.0, 2147483647.0},
                       {-2147483647.0, 2147483647.0}};
    const Painted all = Paint(Stream({huge}, true), 8, 8);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.Count(), 64);
    // A malformed stream (point count past its end) is refused.
    std::vector<INT> broken = Stream({{{0, 0}, {100, 0}, {0, 100}}}, false);
    broken[5] = 1000;
    Recorder rec(8, 8);
    PDLEditCoreIF core(600, 600, &rec.editor);
    ASSERT_TRUE(core.ResetClip());
    PDLFigurePaint paint(600, &core);
    EXPECT_FALSE(paint.FillStream(broken.data(), static_cast<UINT>(broken.size())));
}

TEST_F(ScanConvertTest, RightEdgeOnAPixelBoundary)
{
    // Right edge at x = 80 units (column boundary 5): half-open stops at
    // column 4, inclusive paints column 5.
    const std::vector<INT> s = Stream({{{0, 0}, {80, 0}, {80, 32}, {0, 32}}}, false);
    const Painted half = Paint(s, 8, 4);
    const Painted incl = Paint(s, 8, 4, true);
    EXPECT_TRUE(half.on[4] && !half.on[5]);
    EXPECT_TRUE(incl.on[5] && !incl.on[6]);
}

TEST_F(ScanConvertTest, ClipTrapezoidCutsAtTheClipBounds)
{
    Recorder rec(10, 10);
    PDLEditCoreIF core(600, 600, &rec.editor);
    ASSERT_TRUE(core.ResetClip());  // 160 x 160 units
    Trapezoid out[PDLEditCoreIF::kMaxClipPieces];
    // Entirely right of the clip: nothing.
    EXPECT_EQ(core.ClipTrapezoid({{200, 0, 220, 64}, {260, 0, 280, 64}, 0, 64}, out), 0);
    // Straddling the left bound: a part on the vertical clip line, a part
    // on its own edge, split on the row grid.
    const INT n = core.ClipTrapezoid({{-40, 0, 40, 80}, {100, 0, 100, 80}, 0, 80}, out);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].top, 0);
    EXPECT_EQ(out[0].bottom, 48);  // crossing at y = 40, raised to 48
    EXPECT_EQ(out[0].left.x0, 0);
    EXPECT_EQ(out[0].left.x1, 0);
    EXPECT_EQ(out[1].top, 48);
    EXPECT_EQ(out[1].left.x0, -40);
    // Top and bottom to the clip rows.
    ASSERT_EQ(core.ClipTrapezoid({{0, -64, 0, 400}, {50, -64, 50, 400}, -64, 400}, out), 1);
    EXPECT_EQ(out[0].top, 0);
    EXPECT_EQ(out[0].bottom, 160);
}

TEST_F(ScanConvertTest, CrossingEdgesAddTheirRowToTheBands)
{
    // An hourglass: the two slanted edges cross at y = 100, a row boundary
    // at 112 (the crossing raised to the grid) separates the bands.
    const std::vector<INT> s = Stream({{{0, 0}, {200, 200}, {0, 200}, {200, 0}}}, true);
    const Painted p = Paint(s, 14, 14);
    ASSERT_TRUE(p.ok);
    const Expectation e = CoverageRule({{{0, 0}, {200, 200}, {0, 200}, {200, 0}}}, true, 14, 14);
    EXPECT_EQ(Mismatches(p, e, 14, "hourglass"), 0);
}

}  // namespace
