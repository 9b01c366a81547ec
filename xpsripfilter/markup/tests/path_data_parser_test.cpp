// The abbreviated geometry syntax: every command, repetition, the fill-rule
// prefix and malformed texts.

#include <gtest/gtest.h>

#include "xpsripfilter/markup/path_data_parser.h"

namespace zepxps {
namespace {

using Points = PointList;

// For well-formed texts only: a failure is recorded with the text, but the test goes on and
// callers dereference the result unchecked.
std::unique_ptr<XPS_PathGeometry> Parse(std::u16string_view text) {
  std::unique_ptr<XPS_PathGeometry> g;
  XpsStatus s = ParsePathData(text, &g);
  EXPECT_TRUE(s.ok()) << std::string(text.begin(), text.end());
  return g;
}

// Gives null when the figure or the segment does not exist or has another type, so a wrong segment
// kind shows up as a null pointer.
template <class T>
const T* SegmentAs(const XPS_PathGeometry& g, size_t figure, size_t segment) {
  if (figure >= g.figures.size() || segment >= g.figures[figure]->segments.size()) return nullptr;
  return dynamic_cast<const T*>(g.figures[figure]->segments[segment].get());
}

TEST(PathData, LinesCloseAndFigures) {
  // Points repeated after one L gather in a single segment, hence one segment with two points. Z
  // only marks the figure closed and adds no segment of its own.
  auto g = Parse(u"M 0,0 L 10,0 10,10 Z");
  ASSERT_EQ(g->figures.size(), 1u);
  EXPECT_TRUE(g->figures[0]->is_closed);
  EXPECT_TRUE(g->figures[0]->is_filled);
  EXPECT_EQ(g->fill_rule, kFillEvenOdd);
  ASSERT_EQ(g->figures[0]->segments.size(), 1u);
  auto* line = SegmentAs<XPS_PolyLineSegment>(*g, 0, 0);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->is_stroked);
  EXPECT_EQ(line->points, (Points{{10, 0}, {10, 10}}));

  // A move with nothing drawn after it leaves no figure behind; the second M simply replaces the
  // start.
  g = Parse(u"M 0,0 M 5,5 L 6,6");
  ASSERT_EQ(g->figures.size(), 1u);
  EXPECT_EQ(g->figures[0]->start, (XpsPoint{5, 5}));

  // Z returns the current point to the start of the figure. Drawing on without an M therefore
  // opens a second figure at 1,1, and that one stays open.
  g = Parse(u"M 1,1 L 2,2 Z L 3,3");
  ASSERT_EQ(g->figures.size(), 2u);
  EXPECT_EQ(g->figures[1]->start, (XpsPoint{1, 1}));
  EXPECT_FALSE(g->figures[1]->is_closed);

  // A trailing M adds no empty figure.
  g = Parse(u"M 0,0 L 1,1 M 5,5");
  EXPECT_EQ(g->figures.size(), 1u);

  g = Parse(u"M0,0L10,10");
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 0)->points, (Points{{10, 10}}));

  // Each relative value counts from the point just reached, not from the start of the command: 1,1
  // plus 2,2 is 3,3, then plus 3,3 is 6,6. h goes on to 7,6 and 5,6, v to 5,10, and the absolute H
  // and V change one coordinate each, to 0,10 and 0,0. Every command letter opens its own segment.
  g = Parse(u"m 1,1 l 2,2 3,3 h 1 -2 v 4 H 0 V 0");
  EXPECT_EQ(g->figures[0]->start, (XpsPoint{1, 1}));
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 0)->points, (Points{{3, 3}, {6, 6}}));
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 1)->points, (Points{{7, 6}, {5, 6}}));
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 2)->points, (Points{{5, 10}}));
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 3)->points, (Points{{0, 10}}));
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 4)->points, (Points{{0, 0}}));

  g = Parse(u"M 1 , 2 L 3 ,4");
  EXPECT_EQ(g->figures[0]->start, (XpsPoint{1, 2}));
  // A sign ends a y value: the next point follows at once.
  g = Parse(u"M 0,0 L 1,2-3,4");
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 0)->points, (Points{{1, 2}, {-3, 4}}));
}

TEST(PathData, Curves) {
  // All three points of a relative curve count from the point where the curve starts, 10,10, and
  // not from one another.
  auto g = Parse(u"M 10,10 c 1,1 2,2 3,3");
  EXPECT_EQ(SegmentAs<XPS_PolyBezierSegment>(*g, 0, 0)->points, (Points{{11, 11}, {12, 12}, {13, 13}}));
  // The end of the curve, 13,13, becomes the current point, so the line ends at 14,13.
  g = Parse(u"M 10,10 c 1,1 2,2 3,3 l 1,0");
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 1)->points, (Points{{14, 13}}));

  // S after C mirrors C's second control point about the current point.
  g = Parse(u"M 0,0 C 0,10 10,10 10,0 S 20,-10 20,0");
  // The first control point is twice 10,0 minus 10,10, which is 10,-10.
  EXPECT_EQ(SegmentAs<XPS_PolyBezierSegment>(*g, 0, 1)->points, (Points{{10, -10}, {20, -10}, {20, 0}}));
  // S after L starts at the current point; a repeat mirrors the previous S.
  g = Parse(u"M 0,0 L 5,5 S 6,6 7,7 8,8 9,9");
  // The first S ends at 7,7 with its second control point at 6,6, so the repeat begins with the
  // mirrored point 8,8.
  EXPECT_EQ(SegmentAs<XPS_PolyBezierSegment>(*g, 0, 1)->points,
            (Points{{5, 5}, {6, 6}, {7, 7}, {8, 8}, {8, 8}, {9, 9}}));
  g = Parse(u"M 1,1 s 1,1 2,2");
  EXPECT_EQ(SegmentAs<XPS_PolyBezierSegment>(*g, 0, 0)->points, (Points{{1, 1}, {2, 2}, {3, 3}}));
  // A C, a Z and an S: the S no longer mirrors.
  g = Parse(u"M 0,0 C 1,1 2,2 3,3 Z M 0,0 S 1,1 2,2");
  // Had the control point 2,2 been remembered across Z and M, mirroring it about 0,0 would give
  // -2,-2 here.
  EXPECT_EQ(SegmentAs<XPS_PolyBezierSegment>(*g, 1, 0)->points[0], (XpsPoint{0, 0}));

  // Quadratic curves take points in pairs, and repeated pairs share one segment. The relative q
  // starts from 4,0.
  g = Parse(u"M 0,0 Q 1,1 2,0 3,-1 4,0 q 1,1 2,0");
  EXPECT_EQ(SegmentAs<XPS_PolyQuadraticBezierSegment>(*g, 0, 0)->points, (Points{{1, 1}, {2, 0}, {3, -1}, {4, 0}}));
  EXPECT_EQ(SegmentAs<XPS_PolyQuadraticBezierSegment>(*g, 0, 1)->points, (Points{{5, 1}, {6, 0}}));
}

TEST(PathData, Arcs) {
  // The values are size, rotation, large-arc flag, sweep flag and end point; sweep 0 is
  // counterclockwise and 1 clockwise. For the relative form only the end point is offset, 10,0
  // plus 1,1, while the size is taken as written.
  auto g = Parse(u"M 0,0 A 5,5 30 1 0 10,0 a 2,3 0 0 1 1,1");
  ASSERT_EQ(g->figures[0]->segments.size(), 2u);
  auto* a = SegmentAs<XPS_ArcSegment>(*g, 0, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size, (XpsPoint{5, 5}));
  EXPECT_EQ(a->rotation_angle, 30);
  EXPECT_TRUE(a->is_large_arc);
  EXPECT_EQ(a->sweep_direction, kSweepCounterclockwise);
  EXPECT_EQ(a->points, (Points{{10, 0}}));
  auto* b = SegmentAs<XPS_ArcSegment>(*g, 0, 1);
  EXPECT_FALSE(b->is_large_arc);
  EXPECT_EQ(b->sweep_direction, kSweepClockwise);
  EXPECT_EQ(b->points, (Points{{11, 1}}));
  // Unlike lines and curves, each repeated set of arc values makes a segment of its own.
  g = Parse(u"M 0,0 A 1,1 0 0 0 1,1 1,1 0 0 0 2,2");
  EXPECT_EQ(g->figures[0]->segments.size(), 2u);
  // A flag written -0 is accepted, although +1 and 2 are refused among the malformed texts below.
  g = Parse(u"M 0,0 A 1,1 0 -0 0 1,1");
  EXPECT_EQ(g->figures[0]->segments.size(), 1u);
}

// An x value may follow any white space of the number conversion; around
// the comma and before y only blanks stand. Values of every form keep the
// full conversion's bits.
TEST(PathData, PointValues) {
  auto g = Parse(u"M\u00A00.5,0 L\u2003 1e2,2.5e-1 -.5,+5. 0.1,-0.000001 12345678901234567,1.5D1");
  EXPECT_EQ(g->figures[0]->start, (XpsPoint{0.5, 0}));
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 0)->points,
            (Points{{100, 0.25}, {-0.5, 5}, {0.1, -0.000001}, {12345678901234567.0, 15}}));
  g = Parse(u"M 0,0 H\u00A01 V\u30002");
  EXPECT_EQ(SegmentAs<XPS_PolyLineSegment>(*g, 0, 0)->points, (Points{{1, 0}}));
  for (std::u16string_view t : {u"M 0,\u00A00 L 1,1", u"M 0\u00A0,0 L 1,1", u"M 0,0 L 1,\u20031"}) {
    std::unique_ptr<XPS_PathGeometry> bad;
    EXPECT_EQ(ParsePathData(t, &bad).code, kXpsBadValue) << std::string(t.begin(), t.end());
  }
}

// The digit 1 selects non-zero and 0 even-odd, which is also the rule when no prefix is given.
// Blanks may stand before the letter and before the digit.
TEST(PathData, FillRulePrefix) {
  EXPECT_EQ(Parse(u"F1 M 0,0 L 1,1")->fill_rule, kFillNonZero);
  EXPECT_EQ(Parse(u" f 0 M 0,0 L 1,1")->fill_rule, kFillEvenOdd);
}

TEST(PathData, MalformedTexts) {
  // Among the rules shown: a text needs an M before it draws, with or without a fill-rule prefix;
  // extra points after M are not taken as lines; a comma may not stand between two points or at
  // the end; H takes no pairs; and values beyond the range of a double, such as 1e400, are errors
  // and not infinities.
  const std::u16string_view bad[] = {
      u"", u"   ", u",M 0,0", u"L 1,1", u"M 0,0 1,1", u"M 0,0, L 1,1", u"M 0,0 L 1,1,", u"M 0,0 L",
      u"M 0,0 L 1", u"M 0,0 L 1 2", u"M 0,0 L 1,", u"M 0,0 X 1,1", u"F2 M 0,0", u"F+1 M 0,0", u"FM 0,0",
      u"F1", u"F1 ,M 0,0", u"F1 L 0,0", u"M 0,0 C 1,1 2,2", u"M 0,0 C 1,1, 2,2 3,3", u"M 0,0 Q 1,1",
      u"M 0,0 A 1,1 0 2 0 1,1", u"M 0,0 A 1,1 0 +1 0 1,1", u"M 0,0 A 1,1,0 1 0 1,1", u"M 0,0 A 1,1 0 1 0",
      u"M 0,0 H", u"M 0,0 H 1,2", u"M 1e400,0", u"M 0,-1e400", u"M 0,0 H 1e400", u"M 0,0 L nan,1",
      u"M 0,0 A 1,1 inf 0 0 1,1", u"M 0x1,0",
  };
  for (std::u16string_view t : bad) {
    std::unique_ptr<XPS_PathGeometry> g;
    XpsStatus s = ParsePathData(t, &g);
    EXPECT_EQ(s.code, kXpsBadValue) << std::string(t.begin(), t.end());
    // The geometry is handed over only on success, so figures read before the error never reach
    // the caller.
    EXPECT_FALSE(g);
  }
}

// Each round closes one figure and opens the next with a move. The last move draws nothing, so
// 20000 rounds give 20000 figures and not 20001.
TEST(PathData, GeometryAndFiguresLiveInTheMarkupPool) {
  std::u16string text = u"M 0,0";
  for (int i = 0; i < 20000; ++i) text += u" L 1,1 2,2 Z M 3,3";
  auto g = Parse(text);
  EXPECT_EQ(g->figures.size(), 20000u);
  auto copy = g->Clone();
  // The original goes first, so the copy must hold figures of its own and not refer to those of
  // its source.
  g.reset();
  EXPECT_EQ(static_cast<XPS_PathGeometry*>(copy.get())->figures.size(), 20000u);
}

}  // namespace
}  // namespace zepxps
