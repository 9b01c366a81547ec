// Segment kinds: flattening into runs, bounds, step estimates, sideways
// offsets and the cut to one clip edge.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepxps {
namespace {

using zepvector::Vector_Segment;
using Points = PointList;

struct RunDeleter {
  void operator()(Vector_Segment* r) const { delete r; }
};
using RunPtr = std::unique_ptr<Vector_Segment, RunDeleter>;

template <class T>
std::unique_ptr<T> Make(Points points, uint8_t stroked = 1) {
  auto s = std::unique_ptr<T>(new T());
  for (const XpsPoint& p : points) EXPECT_TRUE(s->AppendPoint(p));
  s->is_stroked = stroked;
  return s;
}

std::unique_ptr<XPS_ArcSegment> Arc(XpsPoint end, XpsPoint radii, bool large, int sweep, double rotation = 0) {
  auto a = XPS_ArcSegment::New();
  EXPECT_TRUE(a->AppendPoint(end));
  a->size = radii;
  a->is_large_arc = large;
  a->sweep_direction = sweep;
  a->rotation_angle = rotation;
  return a;
}

Points RunPoints(const Vector_Segment& run) {
  Points out;
  for (VectorPoint* p : run.Points()) out.push_back({p->x, p->y});
  return out;
}

// Flattens from `start` under the identity into a run that begins there.
Points Flatten(const XPS_Segment& s, XpsPoint start, const AffineMatrix& device = {}) {
  RunPtr run(Vector_Segment::CreateAt(true, start));
  EXPECT_TRUE(s.AppendPoints(start, device, AffineMatrix(), run.get()));
  Points p = RunPoints(*run);
  p.erase(p.begin());
  return p;
}

TEST(Segments, CubicFlattening) {
  // Control points on the chord: only the end point.
  auto straight = Make<XPS_PolyBezierSegment>({{3, 0}, {7, 0}, {10, 0}});
  EXPECT_EQ(Flatten(*straight, {0, 0}), (Points{{10, 0}}));
  // Far from every chord at every depth: split ten times, 1024 points.
  auto wild = Make<XPS_PolyBezierSegment>({{0, 1e9}, {1e9, -1e9}, {1e9, 0}});
  Points p = Flatten(*wild, {0, 0});
  EXPECT_EQ(p.size(), 1024u);
  EXPECT_EQ(p.back(), (XpsPoint{1e9, 0}));
  // A gentle curve: the points lie on it and end at its end point; under a
  // scale of 10 the flatness asks for more points.
  auto arch = Make<XPS_PolyBezierSegment>({{0, 40}, {40, 40}, {40, 0}});
  Points coarse = Flatten(*arch, {0, 0});
  Points fine = Flatten(*arch, {0, 0}, AffineMatrix(10, 0, 0, 10, 0, 0));
  EXPECT_EQ(coarse.back(), (XpsPoint{40, 0}));
  EXPECT_LT(coarse.size(), fine.size());
  EXPECT_EQ(coarse[coarse.size() / 2 - 1], (XpsPoint{20, 30}));  // the curve's middle, B(0.5)
}

TEST(Segments, QuadraticFlattening) {
  // End equal to the start: the control point and the end, straight.
  auto loop = Make<XPS_PolyQuadraticBezierSegment>({{5, 5}, {0, 0}});
  EXPECT_EQ(Flatten(*loop, {0, 0}), (Points{{5, 5}, {0, 0}}));
  auto flat = Make<XPS_PolyQuadraticBezierSegment>({{5, 0}, {10, 0}});
  EXPECT_EQ(Flatten(*flat, {0, 0}), (Points{{10, 0}}));
  auto bent = Make<XPS_PolyQuadraticBezierSegment>({{10, 20}, {20, 0}});
  Points p = Flatten(*bent, {0, 0});
  EXPECT_GT(p.size(), 2u);
  EXPECT_EQ(p.back(), (XpsPoint{20, 0}));
  // The odd last point does not complete a curve.
  auto odd = Make<XPS_PolyQuadraticBezierSegment>({{1, 1}, {2, 0}, {3, 3}});
  odd->NormalizePointCount();
  EXPECT_EQ(odd->points.size(), 2u);
  auto cubic = Make<XPS_PolyBezierSegment>({{1, 1}, {2, 0}, {3, 3}, {4, 4}, {5, 5}});
  cubic->NormalizePointCount();
  EXPECT_EQ(cubic->points.size(), 3u);
}

TEST(Segments, ArcFlatteningFlagsAndDegenerateRadii) {
  // A half circle of radius 50 from (0,0) to (100,0): the sweep flag picks
  // the side, every point lies on the circle.
  struct Case {
    const char* what;
    bool large;
    int sweep;
    double y_sign;  // which side of the chord the points lie on
  } cases[] = {
      {"clockwise: over the top (y <= 0)", false, kSweepClockwise, 1},
      {"counter-clockwise: underneath", false, kSweepCounterclockwise, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p = Flatten(*Arc({100, 0}, {50, 50}, c.large, c.sweep), {0, 0});
    ASSERT_GT(p.size(), 3u);
    EXPECT_EQ(p.back(), (XpsPoint{100, 0}));
    // Chords sit just outside the circle, never inside it.
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      EXPECT_GE(std::hypot(p[i].x - 50, p[i].y), 50 - 1e-9);
      EXPECT_LE(std::hypot(p[i].x - 50, p[i].y), 50.5);
      EXPECT_LT(p[i].y * c.y_sign, 1e-9);
    }
  }
  // Radius 10 between points 10 apart: the large arc goes the long way
  // round, out to the circle's far side at x = -5.
  Points small = Flatten(*Arc({10, 0}, {10, 10}, false, kSweepClockwise), {0, 0});
  Points large = Flatten(*Arc({10, 0}, {10, 10}, true, kSweepClockwise), {0, 0});
  auto min_x = [](const Points& p) {
    double m = 1e9;
    for (const XpsPoint& q : p) m = std::min(m, q.x);
    return m;
  };
  EXPECT_GT(min_x(small), -1e-9);
  EXPECT_LT(min_x(large), -4.5);
  EXPECT_GT(large.size(), small.size());
  // A zero radius draws a straight line; equal end points give both points.
  EXPECT_EQ(Flatten(*Arc({10, 10}, {0, 5}, false, 0), {0, 0}), (Points{{10, 10}}));
  EXPECT_TRUE(Flatten(*Arc({0, 0}, {5, 5}, false, 0), {0, 0}).empty());  // both repeat the start
}

TEST(Segments, BoundsAndLastPoints) {
  const AffineMatrix scale(2, 0, 0, 3, 1, 1);
  auto line = Make<XPS_PolyLineSegment>({{10, 0}, {10, 5}});
  BoundsRecord b = line->GetSegmentBounds({0, -1}, scale);
  EXPECT_EQ(b.minX, 1);
  EXPECT_EQ(b.minY, -2);
  EXPECT_EQ(b.maxX, 21);
  EXPECT_EQ(b.maxY, 16);
  // Control points count for a cubic.
  auto cubic = Make<XPS_PolyBezierSegment>({{0, 10}, {10, 10}, {10, 0}});
  b = cubic->GetSegmentBounds({0, 0}, AffineMatrix());
  EXPECT_EQ(b.maxY, 10);
  EXPECT_EQ(cubic->GetLastPoint(), (XpsPoint{10, 0}));
  // An arc: the whole ellipse's box padded by 0.5, mapped.
  auto arc = Arc({100, 0}, {50, 50}, false, kSweepClockwise);
  b = arc->GetSegmentBounds({0, 0}, AffineMatrix());
  EXPECT_DOUBLE_EQ(b.minX, -0.5);
  EXPECT_DOUBLE_EQ(b.maxX, 100.5);
  EXPECT_DOUBLE_EQ(b.minY, -50.5);
  EXPECT_DOUBLE_EQ(b.maxY, 50.5);
}

TEST(Segments, EstimateSteps) {
  const AffineMatrix identity;
  EXPECT_EQ(Make<XPS_PolyBezierSegment>({{0, 1}, {1, 1}, {1, 0}})->EstimateSteps({0, 0}, identity), 3);
  EXPECT_EQ(Make<XPS_PolyBezierSegment>({{0, 1e6}, {1e6, 1e6}, {1e6, 0}})->EstimateSteps({0, 0}, identity), 2000);
  // Three legs of 100 over one curve: 300 / 20.
  EXPECT_EQ(Make<XPS_PolyBezierSegment>({{0, 100}, {100, 100}, {100, 0}})->EstimateSteps({0, 0}, identity), 15);
  EXPECT_EQ(Make<XPS_PolyQuadraticBezierSegment>({{0, 1}, {1, 1}})->EstimateSteps({0, 0}, identity), 2);
  EXPECT_EQ(Make<XPS_PolyQuadraticBezierSegment>({{0, 100}, {0, 200}})->EstimateSteps({0, 0}, identity), 10);
  EXPECT_EQ(Make<XPS_PolyLineSegment>({{5, 5}})->EstimateSteps({0, 0}, identity), 15);
  // A short arc: at least 12; a vast one: at most 1000.
  EXPECT_EQ(Arc({20, 0}, {10, 10}, false, 0)->EstimateSteps({0, 0}, identity), 12);
  EXPECT_EQ(Arc({2e6, 0}, {1e6, 1e6}, false, 0)->EstimateSteps({0, 0}, identity), 1000);
}

TEST(Segments, UniformPoints) {
  auto cubic = Make<XPS_PolyBezierSegment>({{0, 40}, {40, 40}, {40, 0}});
  cubic->step_count = 2;
  RunPtr run(Vector_Segment::CreateAt(true, {0, 0}));
  cubic->AppendUniformPoints({0, 0}, AffineMatrix(1, 0, 0, 1, 100, 0), run.get());
  EXPECT_EQ(RunPoints(*run), (Points{{0, 0}, {120, 30}, {140, 0}}));
}

TEST(Segments, PolyLineOffsetCorners) {
  // Right then down (a turn to the left as the y axis points down).
  auto left = Make<XPS_PolyLineSegment>({{10, 0}, {10, 10}});
  auto o = left->Offset({0, 0}, AffineMatrix(), -1);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->is_stroked);
  EXPECT_EQ(o->points, (Points{{0, -1}, {10, -1}, {11, -1}, {11, 0}, {11, 10}}));
  // The same path offset to the other side gets no corner point.
  o = left->Offset({0, 0}, AffineMatrix(), 1);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->points, (Points{{0, 1}, {10, 1}, {9, 0}, {9, 10}}));
  // Fewer than two points: none.
  EXPECT_FALSE(Make<XPS_PolyLineSegment>({{0, 0}})->Offset({0, 0}, AffineMatrix(), 1));
  // Quadratic and arc kinds do not offset.
  EXPECT_FALSE(Make<XPS_PolyQuadraticBezierSegment>({{1, 1}, {2, 0}})->Offset({0, 0}, AffineMatrix(), 1));
  // A cubic is sampled at its estimated step count, which it keeps.
  auto cubic = Make<XPS_PolyBezierSegment>({{0, 100}, {100, 100}, {100, 0}});
  o = cubic->Offset({0, 0}, AffineMatrix(), -1);
  ASSERT_TRUE(o);
  EXPECT_EQ(cubic->step_count, 15u);
  EXPECT_EQ(o->points.size(), 30u);
}

// ---- clipping to one edge ----

struct Clipped {
  EdgeClipState state;
  SegmentList out;
};

Clipped Clip(const XPS_Segment& s, XpsPoint current, int edge, double value, bool started) {
  Clipped c;
  c.state.started = started;
  EXPECT_TRUE(s.ClipToEdge(&c.state, edge, value, current, AffineMatrix(), &c.out));
  return c;
}

TEST(Segments, PolyLineClipToEdge) {
  // Keep x <= 5: the excursion beyond becomes a run along the edge.
  auto line = Make<XPS_PolyLineSegment>({{10, 0}, {10, 10}, {0, 10}});
  Clipped c = Clip(*line, {0, 0}, kEdgeMaxX, 5, true);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(c.out[0]->points, (Points{{5, 0}, {5, 10}, {0, 10}}));
  EXPECT_TRUE(c.out[0]->is_stroked);
  // Lying on the edge within 2^-23: kept whole.
  auto on_edge = Make<XPS_PolyLineSegment>({{5 + 1e-8, 10}});
  c = Clip(*on_edge, {5, 0}, kEdgeMaxX, 5, true);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(c.out[0]->points, (Points{{5 + 1e-8, 10}}));
  // Starting outside in an unstarted figure: the entry point becomes the
  // first point out and is not repeated.
  auto enter = Make<XPS_PolyLineSegment>({{0, 0}, {0, 10}});
  c = Clip(*enter, {10, 0}, kEdgeMaxX, 5, false);
  EXPECT_TRUE(c.state.wrote_first);
  EXPECT_EQ(c.state.first, (XpsPoint{5, 0}));
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(c.out[0]->points, (Points{{0, 0}, {0, 10}}));
  // Wholly outside: nothing.
  EXPECT_TRUE(Clip(*enter, {10, 0}, kEdgeMinX, 20, true).out.empty());
}

TEST(Segments, CubicClipToEdge) {
  // Starts on the edge y = 0 and runs inside: kept whole, and reports its
  // start point to an unstarted figure.
  auto inside = Make<XPS_PolyBezierSegment>({{0, 10}, {10, 10}, {10, 5}});
  Clipped c = Clip(*inside, {0, 0}, kEdgeMinY, 0, false);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(c.out[0]->points, inside->points);
  EXPECT_EQ(c.state.first, (XpsPoint{0, 0}));
  // Leaves y >= 0 and comes back: cut at both crossings; the part after the
  // second one follows a stroke-less one-point run to the re-entry point.
  auto excursion = Make<XPS_PolyBezierSegment>({{0, 10}, {30, -40}, {30, 10}});
  c = Clip(*excursion, {0, 0}, kEdgeMinY, 0, true);
  ASSERT_EQ(c.out.size(), 3u);
  EXPECT_TRUE(dynamic_cast<XPS_PolyBezierSegment*>(c.out[0].get()));
  auto* run = dynamic_cast<XPS_PolyLineSegment*>(c.out[1].get());
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->is_stroked);
  ASSERT_EQ(run->points.size(), 1u);
  EXPECT_NEAR(run->points[0].y, 0, 1e-9);
  EXPECT_EQ(c.out[2]->points.back(), (XpsPoint{30, 10}));
  EXPECT_NEAR(c.out[0]->points.back().y, 0, 1e-9);
}

TEST(Segments, CurveFromOutsideToTheEdgeBecomesALine) {
  // Starts outside y >= 0 and ends on it: a line to the end point, which
  // is reported as the first point out.
  auto dip = Make<XPS_PolyQuadraticBezierSegment>({{10, -30}, {20, 0}});
  Clipped c = Clip(*dip, {0, -10}, kEdgeMinY, 0, false);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_TRUE(c.out[0]->IsPolyLine());
  EXPECT_EQ(c.out[0]->points, (Points{{20, 0}}));
  EXPECT_EQ(c.state.first, (XpsPoint{20, 0}));
}

TEST(Segments, QuadraticClipToEdge) {
  // Touching the edge line y = -5 at its lowest point (discriminant 0) is
  // no crossing: kept whole.
  auto touch = Make<XPS_PolyQuadraticBezierSegment>({{10, -10}, {20, 0}});
  Clipped c = Clip(*touch, {0, 0}, kEdgeMinY, -5, true);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(c.out[0]->points, touch->points);
  auto bulge = Make<XPS_PolyQuadraticBezierSegment>({{10, 20}, {20, 0}});
  c = Clip(*bulge, {0, 0}, kEdgeMaxY, 5, true);
  // Crossing at two parameters: the middle part lies beyond y = 5.
  ASSERT_EQ(c.out.size(), 3u);
  EXPECT_NEAR(c.out[0]->points.back().y, 5, 1e-9);
  EXPECT_FALSE(c.out[1]->is_stroked);
  EXPECT_EQ(c.out[2]->points.back(), (XpsPoint{20, 0}));
}

TEST(Segments, ArcClipToEdge) {
  // The upper half circle (y <= 0) cut at x <= 50: the part up to the top.
  auto half = Arc({100, 0}, {50, 50}, false, kSweepClockwise);
  Clipped c = Clip(*half, {0, 0}, kEdgeMaxX, 50, true);
  ASSERT_EQ(c.out.size(), 1u);
  auto* part = dynamic_cast<XPS_ArcSegment*>(c.out[0].get());
  ASSERT_TRUE(part);
  EXPECT_NEAR(part->points[0].x, 50, 1e-9);
  EXPECT_NEAR(part->points[0].y, -50, 1e-9);
  EXPECT_NEAR(part->size.x, 50, 1e-9);
  // Wholly kept: the source's own values.
  c = Clip(*half, {0, 0}, kEdgeMaxX, 200, true);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(static_cast<XPS_ArcSegment*>(c.out[0].get())->size, (XpsPoint{50, 50}));
  // Starts and ends on the edge y = 0 with no crossing: kept when its middle
  // is inside (y <= 0 holds for the upper half), dropped otherwise.
  EXPECT_EQ(Clip(*half, {0, 0}, kEdgeMaxY, 0, true).out.size(), 1u);
  EXPECT_TRUE(Clip(*half, {0, 0}, kEdgeMinY, 0, true).out.empty());
  // A zero radius is cut as a line.
  c = Clip(*Arc({10, 0}, {0, 0}, false, 0), {0, 0}, kEdgeMaxX, 5, true);
  ASSERT_EQ(c.out.size(), 1u);
  EXPECT_EQ(c.out[0]->points, (Points{{5, 0}}));
}

TEST(Segments, AppendPointAndClone) {
  auto arc = Arc({3, 4}, {1, 2}, true, kSweepCounterclockwise, 30);
  arc->is_stroked = 0;
  arc->step_count = 7;
  auto copy = arc->Clone(0);
  auto* a = dynamic_cast<XPS_ArcSegment*>(copy.get());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->points, arc->points);
  EXPECT_EQ(a->size, (XpsPoint{1, 2}));
  EXPECT_EQ(a->rotation_angle, 30);
  EXPECT_TRUE(a->is_large_arc);
  EXPECT_EQ(a->sweep_direction, kSweepCounterclockwise);
  EXPECT_FALSE(a->is_stroked);
  EXPECT_EQ(a->step_count, 7u);
}

}  // namespace
}  // namespace zepxps
