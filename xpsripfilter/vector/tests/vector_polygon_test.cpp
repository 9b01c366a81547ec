/*
 * Checks the vector figure classes by the numbers and texts they hand back; no test here compares
 * pixels. The tests go from the bottom up: runs of points and edges, the pointer vector and the
 * point array, figures, then components that hold figures. Bounds follow the same path: a run
 * widens its box by one on each side, a figure merges the boxes of its runs, and a component
 * merges those until TransformAndBounds replaces them with exact ones. Drawing is observed through
 * a table of recording functions, which SurfaceCalls installs before a test and removes after it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "xpsripfilter/vector/tests/vector_test_support.h"
#include "xpsripfilter/vector/vector_surface.h"

using namespace zepvector;
using namespace vectortest;

namespace {

struct SegmentDeleter {
    void operator()(Vector_Segment* s) const { delete s; }
};

TEST(VectorSegment, RepeatedPointLeavesOneZeroLengthEdge)
{
    std::unique_ptr<Vector_Segment, SegmentDeleter> run(Vector_Segment::CreateAt(true, {1, 2}));
    Vector_Segment::AddPoint({1, 2}, run.get(), 1);
    // The step of 1e-8 is below 2^-23, about 1.2e-7, so this point counts as the stored one.
    // Neither it nor the exact repetitions may add a second point or a second edge.
    Vector_Segment::AddPoint({1 + 1e-8, 2}, run.get(), 1);  // equal within 2^-23
    Vector_Segment::AddPoint({1, 2}, run.get(), 1);
    ASSERT_EQ(run->Points().Size(), 1u);
    ASSERT_EQ(run->Edges().Size(), 1u);
    EXPECT_EQ(run->Edges()[0]->from, run->Edges()[0]->to);
    // A new point after the repetition: an ordinary edge from the stored one.
    Vector_Segment::AddPoint({5, 2}, run.get(), 0);
    ASSERT_EQ(run->Edges().Size(), 2u);
    EXPECT_EQ(run->Edges()[1]->from, run->Points()[0]);
    EXPECT_EQ(run->Edges()[1]->to->x, 5);
    EXPECT_EQ(run->Edges()[1]->corner, 0);
}

TEST(VectorSegment, BoundsHaveAMarginOfOne)
{
    std::unique_ptr<Vector_Segment, SegmentDeleter> run(Vector_Segment::CreateAt(true, {3, 4}));
    EXPECT_EQ(run->MinX(), 2);
    EXPECT_EQ(run->MinY(), 3);
    EXPECT_EQ(run->MaxX(), 4);
    EXPECT_EQ(run->MaxY(), 5);
    Vector_Segment::AddPoint({10, -2}, run.get(), 1);
    EXPECT_EQ(run->MaxX(), 11);
    EXPECT_EQ(run->MinY(), -3);
    // After a transform the bounds are the exact box of the mapped points.
    BoundsRect box;
    // The matrix maps x to 2x + 1 and y to 2y + 1: the points (3, 4) and (10, -2) become (7, 9)
    // and (21, -3). Had the margin of one been kept, the box would start at 6 rather than 7.
    run->TransformAndBounds({2, 0, 0, 2, 1, 1}, &box);
    EXPECT_EQ(box.minX, 7);
    EXPECT_EQ(box.maxX, 21);
    EXPECT_EQ(box.minY, -3);
    EXPECT_EQ(box.maxY, 9);
    EXPECT_EQ(run->MinX(), 7);
}

TEST(VectorSegment, AddTransformedPointMapsByTheMatrix)
{
    std::unique_ptr<Vector_Segment, SegmentDeleter> run(Vector_Segment::Create(false));
    Vector_Segment::AddTransformedPoint({1, 2, 3, 4, 5, 6}, {1, 1}, run.get(), 1);
    ASSERT_EQ(run->Points().Size(), 1u);
    EXPECT_EQ(run->Points()[0]->x, 1 + 3 + 5);
    EXPECT_EQ(run->Points()[0]->y, 2 + 4 + 6);
    EXPECT_FALSE(run->IsStroked());
}

TEST(PoolPtrVectorTest, GrowsAndInsertsInPlace)
{
    PoolPtrVector<int> v;
    EXPECT_EQ(v.Size(), 0u);
    int values[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(v.PushBack(&values[1]));
    EXPECT_EQ(v.capacityEnd - v.first, 1);
    ASSERT_TRUE(v.PushBack(&values[3]));
    EXPECT_EQ(v.capacityEnd - v.first, 2);
    // The vector is full at two, so this insertion doubles the capacity to four, and the next one
    // fits without growing. Reserve, in contrast, gives the exact count asked for: 9, not the 16
    // that doubling would reach.
    ASSERT_TRUE(v.Insert(0, &values[0]));
    EXPECT_EQ(v.capacityEnd - v.first, 4);
    ASSERT_TRUE(v.Insert(2, &values[2]));
    ASSERT_EQ(v.Size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*v[i], i);
    ASSERT_TRUE(v.Reserve(9));
    EXPECT_EQ(v.capacityEnd - v.first, 9);
    EXPECT_EQ(*v[3], 3);
    v.Free();
    EXPECT_EQ(v.Size(), 0u);
    EXPECT_EQ(v.first, nullptr);
}

TEST(PointArray, ZeroedAndRefusedWhenTooLarge)
{
    VectorPoint* p = AllocPointArray(5);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(p[i].x == 0 && p[i].y == 0);
    FreePointArray(p);
    EXPECT_EQ(AllocPointArray(uint64_t{1} << 28), nullptr);  // 4 GiB does not fit in 32 bits
    EXPECT_EQ(AllocPointArray(~uint64_t{0}), nullptr);
}

TEST(FigurePolygon, OpenFigureIsClosedByAnUnstrokedRun)
{
    // The three points make one stroked run, and the missing side from (10, 5) back to (0, 0)
    // becomes a second run of two points that closes the outline without being stroked.
    std::unique_ptr<Vector_PolygonInternal> f(BuildFigure({{0, 0}, {10, 0}, {10, 5}}, false));
    EXPECT_EQ(f->StrokedRuns().Size(), 1u);
    ASSERT_EQ(f->UnstrokedRuns().Size(), 1u);
    EXPECT_EQ(f->AllRuns().Size(), 2u);
    EXPECT_EQ(f->UnstrokedRuns()[0]->Points().Size(), 2u);
    // Bounds merged from the runs' margins.
    EXPECT_EQ(f->bounds.minX, -1);
    EXPECT_EQ(f->bounds.maxY, 6);
}

struct RectangleCase {
    const char* name;
    std::vector<FigurePoint> points;
    bool closed;
    bool rectangle;
};

class AxisRectangle : public testing::TestWithParam<RectangleCase> {};

TEST_P(AxisRectangle, Recognised)
{
    const RectangleCase& c = GetParam();
    std::unique_ptr<Vector_PolygonInternal> f(BuildFigure(c.points, c.closed));
    EXPECT_EQ(f->IsAxisRectangle(), c.rectangle);
}

// Skewed keeps two vertical sides but tilts the others, and Rhombus is a square turned by 45
// degrees, so right angles alone do not count. In ThreeAndThree the false on the last two points
// takes their sides out of the stroke, which splits one outline into a stroked and an unstroked
// run of three points each; it must still be recognised.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AxisRectangle,
    testing::Values(
        RectangleCase{"FiveClosedPoints", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, true, true},
        RectangleCase{"FourPointsClosedByTheFigure", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true, true},
        RectangleCase{"OpenFourPointsPlusClosingRun", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, false, true},
        RectangleCase{"VerticalFirst", {{0, 0}, {0, 5}, {10, 5}, {10, 0}}, true, true},
        RectangleCase{"Skewed", {{0, 0}, {10, 1}, {10, 6}, {0, 5}}, true, false},
        RectangleCase{"Rhombus", {{0, 0}, {5, 5}, {0, 10}, {-5, 5}}, true, false},
        RectangleCase{"Triangle", {{0, 0}, {10, 0}, {10, 5}}, true, false},
        RectangleCase{"ThreeAndThree", {{0, 0}, {10, 0}, {10, 5}, {0, 5, false}, {0, 0, false}}, true, true}),
    [](const testing::TestParamInfo<RectangleCase>& i) { return i.param.name; });

// The draw call table holds plain functions without a context pointer, so the record has to be
// static and is shared by the tests; SetUp clears it. The surface argument is ignored, which lets
// the tests pass null for it.
struct Recorder {
    static inline std::vector<std::string> calls;
    static void Geometry(PdlSurface*, bool evenOdd) { calls.push_back(evenOdd ? "G eo" : "G nz"); }
    static void Figure(PdlSurface*, double x, double y) { calls.push_back("F " + Num(x) + " " + Num(y)); }
    static void Line(PdlSurface*, double x, double y) { calls.push_back("L " + Num(x) + " " + Num(y)); }
    static std::string Num(double v)
    {
        std::ostringstream s;
        s << v;
        return s.str();
    }
};

class SurfaceCalls : public testing::Test {
protected:
    void SetUp() override
    {
        Recorder::calls.clear();
        SetPdlSurfaceDrawCalls(&kCalls);
    }
    void TearDown() override { SetPdlSurfaceDrawCalls(nullptr); }
    static constexpr PdlSurfaceDrawCalls kCalls = {Recorder::Geometry, Recorder::Figure, Recorder::Line};
};

TEST_F(SurfaceCalls, FigureWalksEveryRunFromItsFirstPoint)
{
    std::unique_ptr<Vector_PolygonInternal> f(BuildFigure({{0, 0}, {4, 0}, {4, 3, false}}, true));
    EXPECT_TRUE(f->AddToSurface(nullptr, true));
    // F opens the figure at the first point, then each run lists all its points, so a point shared
    // by two runs appears twice. The third point is unstroked, which gives three runs: (0, 0)-(4,
    // 0), (4, 0)-(4, 3) and the closing (4, 3)-(0, 0).
    const std::vector<std::string> expected = {"F 0 0", "L 0 0", "L 4 0", "L 4 0", "L 4 3", "L 4 3", "L 0 0"};
    EXPECT_EQ(Recorder::calls, expected);
    std::unique_ptr<Vector_PolygonInternal> empty(Vector_PolygonInternal::Create(true, true));
    EXPECT_FALSE(empty->AddToSurface(nullptr, false));
}

TEST_F(SurfaceCalls, ThinBodyBecomesAHairlineQuadWoundLikeThePieces)
{
    const AffineMatrix m = AffineMatrix::Identity();
    std::unique_ptr<Vector_Polygon> thin(Vector_PolygonStrokeBody::Create({10, 10}, {20, 10}, true, 0.6));
    EXPECT_TRUE(thin->IsThin());
    thin->AddToSurface(nullptr, true);
    // A width of 0.6 is drawn as if it were 2: the axis y = 10 gives the sides 9 and 11. The thin
    // body also opens a geometry of its own with the given fill rule, hence G first; the wide one
    // below starts with its figure at 10 - 4 / 2 = 8.
    const std::vector<std::string> quad = {"G eo", "F 10 9", "L 20 9", "L 20 11", "L 10 11"};
    EXPECT_EQ(Recorder::calls, quad);
    // Corners as listed have the pieces' positive winding.
    const VectorPoint corners[4] = {{10, 9}, {20, 9}, {20, 11}, {10, 11}};
    EXPECT_GT(SignedArea2(corners, 4), 0);

    Recorder::calls.clear();
    std::unique_ptr<Vector_Polygon> wide(Vector_PolygonStrokeBody::Create({10, 10}, {20, 10}, true, 4));
    wide->AddToSurface(nullptr, false);
    EXPECT_EQ(Recorder::calls.size(), 7u);
    EXPECT_EQ(Recorder::calls[0], "F 10 8");
    (void)m;
}

TEST(MultiPolygons, TransformAndBoundsAndThinFlag)
{
    ComponentPtr c(Vector_MultiPolygons::Create(kFillRuleNonZero));
    EXPECT_EQ(c->minX, DBL_MAX);
    EXPECT_EQ(c->opacity, 1.0);
    Vector_MultiPolygons::AddPolygon(BuildFigure({{0, 0}, {10, 0}, {10, 5}}, true), c.get());
    EXPECT_EQ(c->thin, 0);
    Vector_MultiPolygons::AddPolygon(Vector_PolygonStrokeBody::Create({0, 0}, {1, 0}, true, 1), c.get());
    EXPECT_EQ(c->thin, 1);
    EXPECT_EQ(c->minX, -1);
    c->clipBounds = {1, 2, 3, 4};
    c->TransformAndBounds({1, 0, 0, 1, 100, 200});
    EXPECT_EQ(c->minX, 100);
    EXPECT_EQ(c->maxX, 110);
    // The stroke body of width 1 along y = 0 reaches up to -0.5, and -0.5 + 200 = 199.5; the
    // figure's corner at y = 5 gives 205.
    EXPECT_EQ(c->minY, 199.5);
    EXPECT_EQ(c->maxY, 205);
    EXPECT_EQ(c->clipBounds.maxX, 1);

    ComponentPtr empty(Vector_MultiPolygons::Create(kFillRuleNonZero));
    empty->TransformAndBounds(AffineMatrix::Identity());
    // With no figures the box stays inside out, minimum above maximum, and the calls below report
    // success with nothing drawn, or a null image.
    EXPECT_EQ(empty->minX, DBL_MAX);
    EXPECT_EQ(empty->maxX, -DBL_MAX);
    EXPECT_EQ(empty->RasterizeToImage(false), nullptr);
    EXPECT_TRUE(empty->FillIntoSurface(nullptr, false));
    EXPECT_EQ(empty->RenderOntoPage(0, 0, nullptr, false).code, 0u);
}

TEST(Markup, FillRuleAndFigureDump)
{
    for (int rule : {kFillRuleEvenOdd, kFillRuleNonZero}) {
        ComponentPtr c(Vector_MultiPolygons::Create(rule));
        Vector_MultiPolygons::AddPolygon(BuildFigure({{0, 0}, {10, 0}, {10, 5}}, true), c.get());
        std::ostringstream out;
        EXPECT_TRUE(c->DumpMarkup(0, out));
        const std::string text = out.str();
        EXPECT_NE(text.find(rule == 0 ? "FillRule=\"EvenOdd\"" : "FillRule=\"NonZero\""), std::string::npos);
        EXPECT_NE(text.find("<!--Path's #Clip: 0 -->"), std::string::npos);
        EXPECT_NE(text.find("IsFilled=\"true\" StartPoint=\"0, 0\""), std::string::npos);
        EXPECT_NE(text.find("Points=\"0, 0 10, 0 10, 5 0, 0 \"/>"), std::string::npos);
        EXPECT_NE(text.find("{StaticResource BoundingBoxBrush001}"), std::string::npos);
        std::ostringstream clip;
        c->WriteGeometryMarkup("Canvas.Clip", 0, clip);
        EXPECT_EQ(clip.str().rfind("<Canvas.Clip>", 0), 0u);
    }
    std::unique_ptr<Vector_PolygonInternal> empty(Vector_PolygonInternal::Create(true, true));
    std::ostringstream out;
    empty->DumpMarkup(0, out);
    EXPECT_NE(out.str().find(" *** Empty Polygon *** "), std::string::npos);
}

}  // namespace
