/*
 * Checks how the drawing objects own, count, flatten and copy their parts: geometries hold
 * figures, figures hold segments, and paths add clips, brushes, a rule and a transform. The lists
 * store small wrapper objects, so a figure or segment is reached by casting the element and
 * following its object pointer. Parts added to a parent are released with it, while taken or
 * cloned parts belong to the caller. Some parts may be missing from a clone, but others make the
 * whole clone fail, which injected allocation failures bring out.
 */
#include "xpsripfilter/pdl/pdl_objects.h"

#include "pdl_test_util.h"

namespace {

using PdlObjectsTest = pdltest::PdlTest;

// A line stores only its end; its start is the end of the segment before it, or the figure's start
// point. The caller owns the result until it is added to a figure.
Line* NewLine(double x, double y)
{
    Line* l = PdlNew<Line>();
    l->endX = x;
    l->endY = y;
    return l;
}

// A square figure of three lines (the closing edge is implicit).
Figure* Square(double size)
{
    Figure* f = PdlNew<Figure>();
    f->startX = 0;
    f->startY = 0;
    f->AddSegment(NewLine(size, 0));
    f->AddSegment(NewLine(size, size));
    f->AddSegment(NewLine(0, size));
    return f;
}

TEST_F(PdlObjectsTest, GeometryCountsFiguresAndSegmentsAsTheyComeAndGo)
{
    Geometry* g = PdlNew<Geometry>();
    EXPECT_EQ(g->fillRule, Geometry::kEvenOdd);
    ASSERT_EQ(g->AddFigure(Square(1)), 1);
    ASSERT_EQ(g->AddFigure(Square(2)), 1);
    EXPECT_EQ(g->figureCount, 2);
    EXPECT_EQ(g->segmentCount, 6);
    // Takes the oldest figure out of the geometry, along with its three segments in the count: 6
    // becomes 3. The end x of 1 below identifies it as the first square.
    Figure* first = g->TakeFigure();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<SegmentObject*>(first->segments.FirstElement())->object->endX, 1);
    EXPECT_EQ(g->figureCount, 1);
    EXPECT_EQ(g->segmentCount, 3);
    Figure* copy = g->CloneFirstFigure();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->segmentCount, 3);
    EXPECT_EQ(g->figureCount, 1);
    Segment* s = copy->TakeFirstSegment();
    EXPECT_EQ(s->endX, 2);
    EXPECT_EQ(copy->segmentCount, 2);
    // The segment, the copy and the taken figure no longer hang on g, so each needs its own
    // delete.
    PdlDelete(s);
    PdlDelete(copy);
    PdlDelete(first);
    PdlDelete(g);
}

TEST_F(PdlObjectsTest, FlatteningWalksTheSegmentsFromTheStartPoint)
{
    Geometry* g = PdlNew<Geometry>();
    g->AddFigure(Square(4));
    ASSERT_TRUE(g->Flatten(1, 1));
    // Three lines of two points each, with x and y stored separately: 3 * 2 * 2 = 12 numbers.
    EXPECT_EQ(g->flattenedCount, 12);
    Figure* f = static_cast<FigureObject*>(g->figures->FirstElement())->object;
    PdlList::Node* n = f->segments.First()->next;
    const Segment* second = static_cast<SegmentObject*>(n->element)->object;
    ASSERT_EQ(second->count, 4u);
    EXPECT_EQ(second->points[0], 4);  // starts where the first line ended
    EXPECT_EQ(second->points[1], 0);
    EXPECT_EQ(second->points[3], 4);
    // An arc whose end is its start flattens as a line of two equal points.
    Figure* arcs = PdlNew<Figure>();
    arcs->AddSegment(PdlNew<Arc>());
    g->AddFigure(arcs);
    // The square already has its points from the first call; flattening again must still succeed.
    EXPECT_TRUE(g->Flatten(1, 1));
    EXPECT_EQ(static_cast<SegmentObject*>(arcs->segments.FirstElement())->object->count, 4u);
    PdlDelete(g);
}

TEST_F(PdlObjectsTest, CloningKeepsWhatCanBeCopied)
{
    Path* path = PdlNew<Path>();
    path->opacity = 0.5;
    path->geometry = PdlNew<Geometry>();
    path->geometry->AddFigure(Square(3));
    Geometry* clip = PdlNew<Geometry>();
    clip->AddFigure(Square(1));
    ASSERT_EQ(path->AddClipGeometry(clip), 1);
    path->fill = PdlNew<PatternBrush>();  // cannot be cloned
    auto* solid = PdlNew<SolidColorBrush>();
    solid->color = PdlNew<ColorInfo>();
    path->opacityMask = solid;
    path->rule = PdlNew<RenderingRule>(3, 0, 1);
    path->transform = PdlNew<Transform>();
    path->transform->SetAffine(2, 0, 0, 2, 1, 1);

    Path* copy = path->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->opacity, 0.5);
    // A brush that cannot be cloned is left out and the path copy still succeeds.
    EXPECT_EQ(copy->fill, nullptr);
    ASSERT_NE(copy->opacityMask, nullptr);
    EXPECT_NE(static_cast<SolidColorBrush*>(copy->opacityMask)->color, nullptr);
    ASSERT_NE(copy->geometry, nullptr);
    EXPECT_EQ(copy->geometry->segmentCount, 3);
    EXPECT_EQ(copy->clipCount, 1);
    // Returns a further copy that the caller must delete. Index 1 equals clipCount and gives null.
    Geometry* clipCopy = copy->CloneClipGeometry(0);
    ASSERT_NE(clipCopy, nullptr);
    EXPECT_EQ(clipCopy->figureCount, 1);
    EXPECT_EQ(copy->CloneClipGeometry(1), nullptr);
    EXPECT_EQ(copy->rule->FlagB(), 1);
    EXPECT_FALSE(copy->transform->IsIdentity());
    PdlDelete(clipCopy);
    PdlDelete(copy);
    PdlDelete(path);
}

// A geometry copy missing figures, segments or its transform would draw
// another shape: the clone fails whole, at every allocation.
TEST_F(PdlObjectsTest, AGeometryCloneFailsWholeWhenAPartCannotBeCloned)
{
    Geometry* g = PdlNew<Geometry>();
    g->AddFigure(Square(1));
    g->transform = PdlNew<Transform>();
    int failed = 0;
    // Each round fails one allocation, a step later than the round before. Once skip passes the
    // last allocation of Clone, the copy comes back complete.
    for (int skip = 0; skip < 40; ++skip) {
        SetPdlAllocFailure(skip, 1);
        Geometry* copy = g->Clone();
        // Switches the injection off, since a failure that Clone did not reach would otherwise hit
        // a later allocation.
        SetPdlAllocFailure(0, 0);
        if (copy == nullptr) {
            ++failed;
            continue;
        }
        EXPECT_NE(copy->figures, nullptr) << skip;
        EXPECT_EQ(copy->figureCount, g->figureCount) << skip;
        EXPECT_EQ(copy->segmentCount, g->segmentCount) << skip;
        EXPECT_NE(copy->transform, nullptr) << skip;
        PdlDelete(copy);
    }
    // Guards against a loop that never hits Clone: at least four allocations must have failed it.
    EXPECT_GT(failed, 3);
    PdlDelete(g);
}

TEST_F(PdlObjectsTest, ASolidBrushCloneFailsWholeWhenItsColourCannotBeCloned)
{
    auto* brush = PdlNew<SolidColorBrush>();
    brush->color = PdlNew<ColorInfo>();
    // The brush object is allocated, its colour is not. That uses up the one failure, so CloneInto
    // below succeeds.
    SetPdlAllocFailure(1, 1);
    EXPECT_EQ(brush->Clone(), nullptr);
    Brush* out = nullptr;
    EXPECT_TRUE(brush->CloneInto(&out));
    PdlDelete(out);
    PdlDelete(brush);
}

TEST_F(PdlObjectsTest, PaintabilityOfBrushes)
{
    SolidColorBrush solid;
    // The magnitude decides, with a threshold between 5e-8 and 2e-7, so a negative opacity of
    // -2e-7 still counts as paintable.
    solid.opacity = 5e-8;
    EXPECT_FALSE(solid.IsPaintable());
    solid.opacity = 2e-7;
    EXPECT_TRUE(solid.IsPaintable());
    solid.opacity = -2e-7;
    EXPECT_TRUE(solid.IsPaintable());
    PatternBrush pattern;
    EXPECT_FALSE(pattern.IsPaintable());
    // Starts non-null so that the check shows a failing CloneInto clears the output.
    Brush* out = &solid;
    EXPECT_FALSE(pattern.CloneInto(&out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(PdlObjectsTest, SegmentCopiesCarryTheirPoints)
{
    Line* line = NewLine(3, 4);
    double ex, ey;
    // From the start (1, 2) the points become 1, 2, 3, 4, and the end (3, 4) is handed back as the
    // start for the next segment.
    ASSERT_TRUE(line->Flatten(1, 2, &ex, &ey, 1, 1));
    EXPECT_EQ(ex, 3);
    Line* copy = line->Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 4u);
    EXPECT_NE(copy->points, line->points);
    EXPECT_EQ(copy->points[1], 2);
    EXPECT_EQ(copy->absolute, 1);
    // A segment that already has points reports no end point.
    ex = ey = -1;
    // The call succeeds but leaves ex at -1, so a caller cannot rely on the outputs for such a
    // segment.
    EXPECT_TRUE(copy->Flatten(0, 0, &ex, &ey, 1, 1));
    EXPECT_EQ(ex, -1);
    PdlDelete(copy);
    PdlDelete(line);
}

}  // namespace
