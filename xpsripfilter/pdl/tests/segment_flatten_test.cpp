// Line and arc flattening: step counts, end points, degenerate arcs.
#include <cmath>

#include "pdl_test_util.h"
#include "xpsripfilter/pdl/pdl_flatten.h"
#include "xpsripfilter/pdl/pdl_objects.h"

namespace {

using namespace pdltest;

using SegmentFlattenTest = PdlTest;

struct ArcCase {
    const char* name;
    double x0, y0, x1, y1, rx, ry;
    BYTE large;
    UINT sweep;
    UINT points;  // of the flattened array
};

TEST_F(SegmentFlattenTest, ArcStepCountsFollowTheSizeOnThePage)
{
    const ArcCase cases[] = {
        {"quarter circle r 600: 1 degree steps", 600, 0, 0, 600, 600, 600, 0, 2, 92},
        {"quarter circle r 30: 5 degree steps", 30, 0, 0, 30, 30, 30, 0, 2, 20},
        {"ellipse 100 x 30: step 3 halved to 1", 100, 0, 0, 30, 100, 30, 0, 2, 92},
        {"zero radius: its two end points", 0, 0, 50, 50, 0, 10, 0, 2, 2},
    };
    for (const ArcCase& c : cases) {
        Arc arc;
        arc.endX = c.x1;
        arc.endY = c.y1;
        arc.radiusX = c.rx;
        arc.radiusY = c.ry;
        arc.largeArc = c.large;
        arc.sweep = c.sweep;
        double ex, ey;
        ASSERT_TRUE(arc.Flatten(c.x0, c.y0, &ex, &ey, 1, 1)) << c.name;
        EXPECT_EQ(arc.count, 2 * c.points) << c.name;
        EXPECT_EQ(arc.points[0], c.x0) << c.name;
        EXPECT_EQ(arc.points[arc.count - 2], c.x1) << c.name;
        EXPECT_EQ(arc.points[arc.count - 1], c.y1) << c.name;
        // Every inner point lies on (or, for the two tangent points, just
        // outside) the ellipse.
        if (c.rx > 0 && c.points > 2) {
            for (UINT k = 4; k + 4 < arc.count; k += 2) {
                const double u = arc.points[k] / c.rx, v = arc.points[k + 1] / c.ry;
                EXPECT_NEAR(u * u + v * v, 1.0, 1e-9) << c.name;
            }
        }
    }
}

TEST_F(SegmentFlattenTest, DegenerateArcs)
{
    double ex, ey;
    // End equal to start: a line of two equal points.
    Arc same;
    same.endX = 5;
    same.endY = 5;
    same.radiusX = same.radiusY = 10;
    ASSERT_TRUE(same.Flatten(5, 5, &ex, &ey, 1, 1));
    EXPECT_EQ(same.count, 4u);
    // Radii too small: enlarged so that the arc reaches both ends; a half
    // circle of radius 50 through (0,0) and (100,0).
    Arc small;
    small.endX = 100;
    small.radiusX = small.radiusY = 1;
    ASSERT_TRUE(small.Flatten(0, 0, &ex, &ey, 1, 1));
    for (UINT k = 4; k + 4 < small.count; k += 2) {
        EXPECT_NEAR(std::hypot(small.points[k] - 50, small.points[k + 1]), 50, 1e-6);
    }
    // A large arc whose ends nearly coincide sweeps nearly a full turn.
    Arc large;
    large.endX = 100.001;
    large.endY = 0;
    large.radiusX = large.radiusY = 100;
    large.largeArc = 1;
    large.sweep = 2;
    ASSERT_TRUE(large.Flatten(100, 0.0, &ex, &ey, 1, 1));
    EXPECT_EQ(large.count, 2u * 122);  // 120 steps of 3 degrees
    // Non-finite input degrades to the chord instead of looping.
    Arc broken;
    broken.endX = NAN;
    broken.radiusX = broken.radiusY = 10;
    ASSERT_TRUE(broken.Flatten(0, 0, &ex, &ey, 1, 1));
    EXPECT_EQ(broken.count, 4u);
    // Flattened twice: the first array stays.
    const double* first = small.points;
    EXPECT_TRUE(small.Flatten(7, 7, &ex, &ey, 1, 1));
    EXPECT_EQ(small.points, first);
}

TEST_F(SegmentFlattenTest, ScaleRefinesTheStep)
{
    // Radius 100 at scale 1: step 3 degrees; at scale 4 (radius 400 on the
    // device): 1 degree.
    for (auto [scale, points] : {std::pair{1.0, 32u}, std::pair{4.0, 92u}}) {
        Arc arc;
        arc.endX = 0;
        arc.endY = 100;
        arc.radiusX = arc.radiusY = 100;
        arc.sweep = 2;
        double ex, ey;
        ASSERT_TRUE(arc.Flatten(100, 0, &ex, &ey, scale, scale));
        EXPECT_EQ(arc.count, 2 * points) << scale;
    }
}

}  // namespace
