// Paths, their enumeration, transforms and the engine's stroking and filling
// against pixels computed here: winding numbers at pixel centres, distances
// to the outline for wide lines, style runs pixel by pixel, and a refused
// fill reaching a device surface through the module's blits.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_paths_internal.h"
#include "platform/tests/gdi_engine_fixture.h"

using ze::testing::TestBitmap;

namespace {

// The two colours differ in each byte, so a lost or swapped channel shows. Their XOR, 0xD0A070,
// differs from both, so a pixel mixed once cannot pass for a plain one.
constexpr ULONG kBack = 0x102030, kInk = 0xC08040;

// FIX counts sixteenths of a pixel: 48.5 becomes 776 exactly, while 3.3 * 16 = 52.8 rounds to 53.
// The path can therefore lie up to 1/32 pixel per axis away from the double coordinates the checks
// use.
POINTFIX Fx(double x, double y) { return {static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))}; }

struct Pt {
  double x, y;
};
using Poly = std::vector<Pt>;

// The path of closed polygons, pixel coordinates.
PATHOBJ* PathOf(const std::vector<Poly>& polys, bool close = true) {
  // Each polygon needs at least one point: the first becomes the move and the rest go in as one
  // LinePath call. The caller owns the path and frees it with EngDeletePath.
  PATHOBJ* path = ze::gdi::CreatePath();
  for (const Poly& poly : polys) {
    ze::gdi::MovePath(path, Fx(poly[0].x, poly[0].y));
    std::vector<POINTFIX> rest;
    for (size_t i = 1; i < poly.size(); ++i) rest.push_back(Fx(poly[i].x, poly[i].y));
    ze::gdi::LinePath(path, rest.data(), static_cast<ULONG>(rest.size()));
    if (close) ze::gdi::ClosePathFigure(path);
  }
  return path;
}

// Casts a ray from the point to the right and adds 1 for an edge going down the screen, -1 for one
// going up. Inside a square drawn clockwise the ray meets its right edge, which goes down, and
// gives 1; a second square inside it, drawn the same way, makes 2, and one drawn the other way
// makes 0.
int WindingAt(const std::vector<Poly>& polys, double x, double y) {
  int w = 0;
  for (const Poly& p : polys)
    for (size_t i = 0; i < p.size(); ++i) {
      const Pt a = p[i], b = p[(i + 1) % p.size()];
      // Counting an end at y as above the ray for both edges that share it means a vertex on the
      // ray is not counted twice. It also skips horizontal edges, which would divide by zero
      // below.
      if ((a.y <= y) == (b.y <= y)) continue;
      const double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (cx > x) w += b.y > a.y ? 1 : -1;
    }
  return w;
}

double SegmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // The projection is clamped to the segment, so beyond an end the distance is taken to that end
  // point. A segment of no length uses t = 0, the distance to its single point.
  const double t = len2 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// With closed false the segment from the last point back to the first is left out, as for an open
// line.
double OutlineDistance(const std::vector<Poly>& polys, Pt p, bool closed = true) {
  double d = 1e300;
  for (const Poly& poly : polys)
    for (size_t i = 0; i + (closed ? 0 : 1) < poly.size(); ++i)
      d = std::min(d, SegmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
  return d;
}

// A 64 x 64 bitmap filled with the background colour. Ink compares the exact value, so a pixel
// painted in some third colour counts as not inked.
struct Canvas {
  TestBitmap bits{BMF_24BPP, 64, 64};
  Canvas() { bits.Fill(kBack); }
  bool Ink(LONG x, LONG y) { return bits.Get(x, y) == kInk; }
};

struct Record {
  FLONG flags;
  std::vector<POINTFIX> points;
};

// Copies the points out of each PATHDATA, so the records do not depend on the path's storage after
// the next call. The record is stored before `more` is tested, since the last one comes with
// FALSE, and the size limit ends a walk that does not advance.
std::vector<Record> Enumerate(PATHOBJ* path) {
  std::vector<Record> out;
  PATHOBJ_vEnumStart(path);
  BOOL more;
  do {
    PATHDATA d{};
    more = PATHOBJ_bEnum(path, &d);
    out.push_back({d.flags, std::vector<POINTFIX>(d.pptfx, d.pptfx + d.count)});
  } while (more && out.size() < 1000);
  return out;
}

class EnginePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the brush is made, and compared after the brush is deleted, so a path, clip or
    // transform that a test forgets fails here.
    live_ = ze::gdi::LiveEngineObjects();
    ink_ = ze::gdi::MakeSolidBrush(kInk);
  }
  void TearDown() override {
    ze::gdi::DeleteBrush(ink_);
    EXPECT_EQ(ze::gdi::LiveEngineObjects(), live_);
  }
  BRUSHOBJ* ink_ = nullptr;
  ULONG live_ = 0;
};

TEST_F(EnginePaths, EnumerationInEveryBatchSizeGivesTheFiguresBack) {
  // Figure 1: start, 5 lines, 2 curves, 2 lines, closed. Figure 2 opens with
  // a curve and stays open.
  std::vector<POINTFIX> lines1, curves1, lines1b, curves2;
  for (int i = 1; i <= 5; ++i) lines1.push_back({16 * i, 8 * i});
  for (int i = 0; i < 6; ++i) curves1.push_back({100 + 10 * i, 40 + 3 * i});
  lines1b = {{200, 100}, {210, 120}};
  for (int i = 0; i < 3; ++i) curves2.push_back({500 + 16 * i, 300 - 16 * i});
  PATHOBJ* path = ze::gdi::CreatePath();
  ASSERT_TRUE(ze::gdi::MovePath(path, {0, 0}));
  ASSERT_TRUE(ze::gdi::LinePath(path, lines1.data(), 5));
  ASSERT_TRUE(ze::gdi::BezierPath(path, curves1.data(), 6));
  ASSERT_TRUE(ze::gdi::LinePath(path, lines1b.data(), 2));
  ASSERT_TRUE(ze::gdi::ClosePathFigure(path));
  ASSERT_TRUE(ze::gdi::MovePath(path, {480, 320}));
  ASSERT_TRUE(ze::gdi::BezierPath(path, curves2.data(), 3));
  EXPECT_FALSE(ze::gdi::BezierPath(path, curves2.data(), 2)) << "curves come in threes";
  EXPECT_EQ(path->fl & (PO_BEZIERS | PO_ELLIPSE), PO_BEZIERS);
  // Counted per segment, not per point: 5 lines, 2 curves from six points, 2 lines, the closing
  // line and 1 curve. The refused two-point call must have added nothing.
  EXPECT_EQ(path->cCurves, 5u + 2 + 2 + 1 + 1);

  struct Expected {
    std::vector<POINTFIX> points;
    std::vector<bool> curve;  // per point after the start
    bool closed;
  };
  std::vector<Expected> figures(2);
  figures[0].points = {{0, 0}};
  auto add = [](Expected& f, const std::vector<POINTFIX>& pts, bool curve) {
    f.points.insert(f.points.end(), pts.begin(), pts.end());
    f.curve.insert(f.curve.end(), pts.size(), curve);
  };
  // Entry n of `curve` belongs to point n + 1, because a figure's start is neither line nor curve;
  // the comparison below reads it as at - 1.
  add(figures[0], lines1, false), add(figures[0], curves1, true), add(figures[0], lines1b, false);
  figures[0].closed = true;
  figures[1].points = {{480, 320}};
  add(figures[1], curves2, true);
  figures[1].closed = false;

  // Batch 0 leaves the record size unchecked. Sizes 1 and 2 are smaller than a curve, which cannot
  // be split, so such records still hold three points; 4 rounds down to one curve and 7 to two.
  for (ULONG batch : {0u, 1u, 2u, 3u, 4u, 7u}) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    ze::gdi::SetPathBatch(path, batch);
    const std::vector<Record> records = Enumerate(path);
    // `figure` and `at` mark the next expected point, and they run across records: however the
    // path is cut, the points put end to end must be the same.
    size_t figure = 0, at = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      ASSERT_LT(figure, figures.size());
      const Expected& f = figures[figure];
      // The begin flag is required on the record that opens a figure and forbidden on those that
      // continue it, as is the end flag on a record that does not finish one.
      ASSERT_EQ((r.flags & PD_BEGINSUBPATH) != 0, at == 0) << "record " << i;
      ASSERT_FALSE(r.points.empty());
      if (r.flags & PD_BEZIERS) {
        // A curve record holds three points per curve, because the first curve starts at the last
        // point of the record before it. A module that expected the start inside the record would
        // read the points shifted by one.
        EXPECT_EQ(r.points.size() % 3, 0u) << "whole curves, after the record before";
        EXPECT_GT(at, 0u) << "a figure's start is never inside a curve record";
        if (batch) {
          EXPECT_LE(r.points.size(), std::max<size_t>(3, batch / 3 * 3));
        }
      } else if (batch) {
        EXPECT_LE(r.points.size(), batch);
      }
      for (const POINTFIX& q : r.points) {
        ASSERT_LT(at, f.points.size());
        EXPECT_EQ(q.x, f.points[at].x) << i;
        EXPECT_EQ(q.y, f.points[at].y) << i;
        if (at) {
          EXPECT_EQ((r.flags & PD_BEZIERS) != 0, f.curve[at - 1]) << i;
        }
        ++at;
      }
      const bool ends = at == f.points.size();
      EXPECT_EQ((r.flags & PD_ENDSUBPATH) != 0, ends) << i;
      EXPECT_EQ((r.flags & PD_CLOSEFIGURE) != 0, ends && f.closed) << i;
      if (ends) ++figure, at = 0;
    }
    // A walk that stops early would pass the checks inside the loop, so the number of finished
    // figures is compared too.
    EXPECT_EQ(figure, figures.size());
  }
  // The walk ends with FALSE and an empty record once exhausted; a path the
  // engine did not make enumerates nothing.
  PATHDATA d{};
  EXPECT_FALSE(PATHOBJ_bEnum(path, &d));
  EXPECT_EQ(d.count, 0u);
  PATHOBJ foreign{};
  EXPECT_FALSE(PATHOBJ_bEnum(&foreign, &d));
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  EXPECT_EQ(bounds.xLeft, 0);
  EXPECT_EQ(bounds.yTop, 0);
  // In FIX units and taken over control points as well: the last one is at 500 + 16 * 2 = 532. The
  // bottom, 320, is the start of the second figure.
  EXPECT_EQ(bounds.xRight, 532);
  EXPECT_EQ(bounds.yBottom, 320);
  EngDeletePath(path);
}

TEST_F(EnginePaths, EllipsesAndIntegerPaths) {
  PATHOBJ* path = ze::gdi::CreatePath();
  ASSERT_TRUE(ze::gdi::EllipsePath(path, {Fx(10, 10).x, Fx(10, 10).y, Fx(30, 20).x, Fx(30, 20).y}));
  EXPECT_EQ(path->fl & (PO_ELLIPSE | PO_BEZIERS), PO_ELLIPSE | PO_BEZIERS);
  const std::vector<Record> records = Enumerate(path);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].flags, PD_BEGINSUBPATH);
  EXPECT_EQ(records[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
  // Four quarter curves of three points. Index 5 ends the second quarter, at the leftmost point,
  // and index 8 ends the third, at the top.
  ASSERT_EQ(records[1].points.size(), 12u);
  EXPECT_EQ(records[0].points[0].x, Fx(30, 15).x);
  EXPECT_EQ(records[1].points[5].x, Fx(10, 15).x);
  EXPECT_EQ(records[1].points[8].y, Fx(20, 10).y);
  // Filled, it is the ellipse (x-20)^2/100 + (y-15)^2/25 < 1, but for
  // centres too near the outline to call.
  Canvas c;
  ASSERT_TRUE(EngFillPath(c.bits.so(), path, nullptr, ink_, nullptr, 13, FP_ALTERNATEMODE));
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x) {
      const double v = (x - 20.0) * (x - 20.0) / 100 + (y - 15.0) * (y - 15.0) / 25;
      // The path is made of curves that approximate the ellipse and points rounded to sixteenths,
      // so centres with a value between 0.88 and 1.12 are left undecided.
      if (std::fabs(v - 1) < 0.12) continue;
      ASSERT_EQ(c.Ink(x, y), v < 1) << x << "," << y;
    }
  // A line after it: no longer only ellipses.
  const POINTFIX to{0, 0};
  ze::gdi::LinePath(path, &to, 1);
  EXPECT_EQ(path->fl & PO_ELLIPSE, 0u);
  EngDeletePath(path);

  PATHOBJ* whole = PathOf({{{1, 1}, {5, 1}, {5, 4}}});
  // The flag needs each coordinate to be a multiple of 16. In the second path 5.5 becomes 88, and
  // that one value is enough to lose it.
  EXPECT_EQ(whole->fl, PO_ALL_INTEGERS);
  EngDeletePath(whole);
  PATHOBJ* half = PathOf({{{1, 1}, {5.5, 1}, {5, 4}}});
  EXPECT_EQ(half->fl, 0u);
  EngDeletePath(half);
}

TEST_F(EnginePaths, TransformKinds) {
  struct Case {
    XFORML m;
    ULONG kind;
  } cases[] = {{{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
               {{1, 0, 0, 1, 3, 0}, GX_OFFSET},
               {{2, 0, 0, 2, 0, 0}, GX_SCALE},
               {{1, 0, 0, -1, 0, 0}, GX_SCALE},
               {{0, 1, -1, 0, 0, 0}, GX_GENERAL}};
  // The kind is the simplest that fits the matrix: a mirror counts as a scale, since it keeps the
  // axes, and a quarter turn is general, because its off-diagonal terms are not zero.
  for (const Case& k : cases) {
    XFORMOBJ* x = ze::gdi::MakeXform(k.m);
    XFORML out{};
    EXPECT_EQ(XFORMOBJ_iGetXform(x, &out), k.kind);
    EXPECT_EQ(out.eM22, k.m.eM22);
    EXPECT_EQ(out.eDx, k.m.eDx);
    ze::gdi::DeleteXform(x);
  }
  // A null transform stands for the identity, while an object the engine did not make is an error.
  // The output pointer may be null in both cases.
  EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), GX_IDENTITY);
  XFORMOBJ foreign{};
  EXPECT_EQ(XFORMOBJ_iGetXform(&foreign, nullptr), DDI_ERROR);
}

TEST_F(EnginePaths, FillModesAgainstWindingNumbers) {
  const Poly star = {{32, 4}, {48.5, 58}, {5, 24}, {59, 24.5}, {15.5, 58}};
  const Poly outer = {{4, 4}, {60, 4}, {60, 60}, {4, 60}};
  const Poly innerSame = {{20, 20}, {44, 20}, {44, 44}, {20, 44}};
  const Poly innerOpposite = {{20, 20}, {20, 44}, {44, 44}, {44, 20}};
  const Poly slanted = {{3.3, 7.1}, {61.7, 2.2}, {40.1, 61.9}, {30.5, 20.3}, {9.9, 50.8}};
  struct Case {
    const char* name;
    std::vector<Poly> polys;
  } cases[] = {{"star", {star}},
               {"nested, one way", {outer, innerSame}},
               {"nested, both ways", {outer, innerOpposite}},
               {"slanted, fractional", {slanted}},
               {"overlapping", {slanted, star}}};
  // The modes differ where the winding number is even but not 0. Between the nested squares it is
  // 1 and both modes fill. Inside the inner one it is 2 when both go the same way, so winding
  // fills and alternate does not, and 0 when they go opposite ways, so both leave a hole.
  for (const Case& k : cases) {
    for (FLONG mode : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
      SCOPED_TRACE(std::string(k.name) + (mode == FP_WINDINGMODE ? " winding" : " alternate"));
      PATHOBJ* path = PathOf(k.polys);
      Canvas c;
      ASSERT_TRUE(EngFillPath(c.bits.so(), path, nullptr, ink_, nullptr, 0x0D0D, mode));
      int compared = 0;
      for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; ++x) {
          // The engine works on coordinates rounded to sixteenths and the check on exact ones, so
          // a centre this close to an edge could fall on either side.
          if (OutlineDistance(k.polys, {double(x), double(y)}) < 1.0 / 16) continue;
          const int w = WindingAt(k.polys, x, y);
          ASSERT_EQ(c.Ink(x, y), mode == FP_WINDINGMODE ? w != 0 : (w & 1) != 0) << x << "," << y;
          ++compared;
        }
      // Out of 4096 pixels; keeps the skip above from quietly emptying the test.
      EXPECT_GT(compared, 3500);
      EngDeletePath(path);
    }
  }
  // Edges on whole pixels: a rectangle covers its top and left rows, not
  // its bottom and right ones.
  PATHOBJ* rect = PathOf({{{10, 10}, {20, 10}, {20, 15}, {10, 15}}});
  Canvas c;
  ASSERT_TRUE(EngFillPath(c.bits.so(), rect, nullptr, ink_, nullptr, 0x0D0D, FP_WINDINGMODE));
  // These edges run exactly through pixel centres, the case the skip above leaves out: (10, 10) is
  // painted, (20, 14) and (19, 15) are not. Two rectangles sharing an edge would otherwise paint
  // it twice or leave it blank.
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 64; ++x) ASSERT_EQ(c.Ink(x, y), x >= 10 && x < 20 && y >= 10 && y < 15) << x << "," << y;
  EngDeletePath(rect);
}

TEST_F(EnginePaths, CurvesFlattenWithinTheTolerance) {
  struct Curve {
    POINTFIX from, c[3];
  } curves[] = {{Fx(0, 0), {Fx(10, 40), Fx(50, -30), Fx(60, 10)}},
                {Fx(5, 5), {Fx(60, 5), Fx(5, 60), Fx(60, 60)}},
                {Fx(0, 0), {Fx(1000, 0), Fx(1000, 1000), Fx(0, 1000)}},
                {Fx(3, 3), {Fx(3, 3), Fx(3, 3), Fx(3.5, 3)}}};
  // The curves are an S shape, one that doubles back, one much larger than the canvas, and one
  // half a pixel long whose first three points coincide.
  for (const Curve& k : curves) {
    std::vector<POINTFIX> flat;
    ze::gdi::detail::FlattenBezier(k.from, k.c, &flat);
    ASSERT_FALSE(flat.empty());
    // The last point must be exact and not merely within the tolerance, because the next segment
    // of a path starts from it.
    EXPECT_EQ(flat.back().x, k.c[2].x);
    EXPECT_EQ(flat.back().y, k.c[2].y);
    Poly line = {{double(k.from.x), double(k.from.y)}};
    for (POINTFIX q : flat) line.push_back({double(q.x), double(q.y)});
    // Samples the true curve at 2001 parameters and measures from there to the polyline, so a
    // bulge that the flattening cut off is found wherever it lies. Both sides are in FIX units,
    // not pixels.
    for (int i = 0; i <= 2000; ++i) {
      const double t = i / 2000.0, u = 1 - t;
      const double x = u * u * u * k.from.x + 3 * u * u * t * k.c[0].x + 3 * u * t * t * k.c[1].x + t * t * t * k.c[2].x;
      const double y = u * u * u * k.from.y + 3 * u * u * t * k.c[0].y + 3 * u * t * t * k.c[1].y + t * t * t * k.c[2].y;
      // The flatness, and half a unit for the points' rounding.
      ASSERT_LE(OutlineDistance({line}, {x, y}, false), ze::gdi::kFlatnessFix + 0.5) << t;
    }
  }
  // A filled curved figure against a dense outline of the same curves.
  const Curve& s = curves[0];
  // The figure runs from (0, 10) up to (0, 0), along the first curve to (60, 10), and is closed by
  // the line back.
  PATHOBJ* path = ze::gdi::CreatePath();
  ze::gdi::MovePath(path, Fx(0, 10));
  const POINTFIX start = s.from;
  ze::gdi::LinePath(path, &start, 1);
  POINTFIX controls[3] = {Fx(10, 40), Fx(50, -30), Fx(60, 10)};
  ze::gdi::BezierPath(path, controls, 3);
  ze::gdi::ClosePathFigure(path);
  Poly dense = {{0, 10}};
  for (int i = 0; i <= 4000; ++i) {
    const double t = i / 4000.0, u = 1 - t;
    // The curve starts at the origin, so the term for its first point is 0 and is left out. The
    // minus sign comes from the second control point's y of -30.
    dense.push_back({3 * u * u * t * 10 + 3 * u * t * t * 50 + t * t * t * 60,
                     3 * u * u * t * 40 - 3 * u * t * t * 30 + t * t * t * 10});
  }
  Canvas c;
  ASSERT_TRUE(EngFillPath(c.bits.so(), path, nullptr, ink_, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 64; ++x) {
      // The margin has to take in the flattening and the rounding of the points.
      if (OutlineDistance({dense}, {double(x), double(y)}) < 0.3) continue;
      ASSERT_EQ(c.Ink(x, y), (WindingAt({dense}, x, y) & 1) != 0) << x << "," << y;
    }
  EngDeletePath(path);
}

// A geometric width is read from the float member of elWidth, while the cosmetic lines further
// down set the integer member of the same union. The style fields stay zero, so the line is solid
// until a test sets LA_STYLED, cstyle and pstyle.
LINEATTRS Geometric(double width, ULONG join, ULONG cap, double miter = 10) {
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.iJoin = join;
  la.iEndCap = cap;
  la.elWidth.e = static_cast<FLOATL>(width);
  la.eMiterLimit = static_cast<FLOATL>(miter);
  return la;
}

TEST_F(EnginePaths, WideLinesCapsAndJoins) {
  // Round joins and caps make the stroke every point within half the width
  // of the line.
  const Poly zigzag = {{8, 8}, {30, 50}, {40, 12.5}, {58, 40}};
  for (double width : {1.5, 4.0, 7.0, 11.0}) {
    SCOPED_TRACE(width);
    PATHOBJ* path = PathOf({zigzag}, false);
    LINEATTRS la = Geometric(width, JOIN_ROUND, ENDCAP_ROUND);
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
    for (LONG y = 0; y < 64; ++y)
      for (LONG x = 0; x < 64; ++x) {
        const double d = OutlineDistance({zigzag}, {double(x), double(y)}, false);
        // Leaves room at the rim for arcs that are drawn as polygons.
        if (std::fabs(d - width / 2) < 0.3) continue;
        ASSERT_EQ(c.Ink(x, y), d < width / 2) << x << "," << y;
      }
    EngDeletePath(path);
  }
  // Caps of a horizontal line at y = 20 from x = 10 to 50, width 5: rows
  // 18..22 (centres in [17.5, 22.5)).
  struct CapCase {
    ULONG cap;
    LONG left, right;  // columns of row 20
  } caps[] = {{ENDCAP_BUTT, 10, 49}, {ENDCAP_SQUARE, 8, 52}, {ENDCAP_ROUND, 8, 52}};
  // Half the width is 2.5. A butt cap stops at the ends, so the centres in [10, 50) give columns
  // 10 to 49; a square or round cap reaches 2.5 further, [7.5, 52.5), columns 8 to 52. On row 20
  // those two look the same, so pixel (8, 18) separates them: it is 2.83 from the end (10, 20),
  // outside the round cap but inside the square one.
  for (const CapCase& k : caps) {
    PATHOBJ* path = PathOf({{{10, 20}, {50, 20}}}, false);
    LINEATTRS la = Geometric(5, JOIN_ROUND, k.cap);
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
    for (LONG x = 0; x < 64; ++x) ASSERT_EQ(c.Ink(x, 20), x >= k.left && x <= k.right) << "cap " << k.cap << " x " << x;
    for (LONG y = 0; y < 64; ++y) ASSERT_EQ(c.Ink(30, y), y >= 18 && y <= 22) << y;
    // The square cap's corner is covered, the round cap's is not.
    EXPECT_EQ(c.Ink(8, 18), k.cap == ENDCAP_SQUARE);
    EngDeletePath(path);
  }
  // A right-angle corner at (40, 10), width 8: (43, 7) lies in the miter
  // only; (41, 8) in every join.
  struct JoinCase {
    ULONG join;
    double limit;
    bool corner;
  } joins[] = {{JOIN_MITER, 10, true}, {JOIN_MITER, 1, false}, {JOIN_BEVEL, 10, false}, {JOIN_ROUND, 10, false}};
  // With half the width 4, the miter's tip is at (44, 6) and the bevel cuts from (40, 6) to (44,
  // 10). Pixel (43, 7) is 4.24 from the corner, so it is outside the round join and beyond the
  // bevel. A right angle has a miter ratio of 1.41: limit 10 keeps the miter, limit 1 drops it.
  // Pixel (45, 5) is past the tip in each case.
  for (const JoinCase& k : joins) {
    PATHOBJ* path = PathOf({{{10, 10}, {40, 10}, {40, 40}}}, false);
    LINEATTRS la = Geometric(8, k.join, ENDCAP_BUTT, k.limit);
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
    EXPECT_EQ(c.Ink(43, 7), k.corner) << "join " << k.join << " limit " << k.limit;
    EXPECT_TRUE(c.Ink(41, 8));
    EXPECT_FALSE(c.Ink(45, 5));
    EngDeletePath(path);
  }
  // A transform scales the width: 2.5 world units at scale 2 is 5 pixels.
  XFORMOBJ* twice = ze::gdi::MakeXform({2, 0, 0, 2, 0, 0});
  PATHOBJ* path = PathOf({{{10, 20}, {50, 20}}}, false);
  LINEATTRS la = Geometric(2.5, JOIN_ROUND, ENDCAP_BUTT);
  Canvas c;
  // The path is already in device coordinates and must not be scaled along with the width: the
  // line stays centred on row 20 instead of moving to row 40.
  ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, twice, ink_, nullptr, &la, 0x0D0D));
  for (LONG y = 0; y < 64; ++y) ASSERT_EQ(c.Ink(30, y), y >= 18 && y <= 22) << y;
  EngDeletePath(path);
  ze::gdi::DeleteXform(twice);
}

TEST_F(EnginePaths, StyledLines) {
  // A cosmetic line along row 5 from x = 0 to 20 (its last pixel not drawn).
  FLOAT_LONG dash32[] = {{.l = 3}, {.l = 2}}, dash3[] = {{.l = 3}};
  struct Case {
    const char* name;
    FLONG fl;
    FLOAT_LONG* style;
    ULONG count;
    LONG state;
    const char* row;  // x = 0..20
  } cases[] = {
      {"solid", 0, nullptr, 0, 0, "11111111111111111111."},
      {"3, 2", LA_STYLED, dash32, 2, 0, "11100111001110011100."},
      {"3, 2 from a gap", LA_STYLED | LA_STARTGAP, dash32, 2, 0, "00011000110001100011."},
      {"3, 2 one step in", LA_STYLED, dash32, 2, 1 << 16, "11001110011100111001."},
      {"odd array", LA_STYLED, dash3, 1, 0, "11100011100011100011."},
      {"alternate", LA_ALTERNATE, nullptr, 0, 0, "10101010101010101010."},
  };
  // The style is stepped pixel by pixel. With 3, 2 the pattern is 11100 repeated; LA_STARTGAP
  // makes the first length a gap, 00011; a state of 1 in the high word starts one pixel into the
  // first dash, 11001. A single length of 3 serves as dash and gap in turn.
  for (const Case& k : cases) {
    PATHOBJ* path = PathOf({{{0, 5}, {20, 5}}}, false);
    LINEATTRS la{};
    la.fl = k.fl;
    la.elWidth.l = 1;
    la.cstyle = k.count;
    la.pstyle = k.style;
    la.elStyleState.l = k.state;
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
    std::string row;
    // The '.' marks the end pixel. It is copied from the expected row when there is no ink, so ink
    // there turns into a '1' and fails the comparison.
    for (LONG x = 0; x <= 20; ++x) row += c.Ink(x, 5) ? '1' : (k.row[x] == '.' ? '.' : '0');
    EXPECT_EQ(row, k.row) << k.name;
    EngDeletePath(path);
  }
  // The style runs on from one segment to the next.
  {
    PATHOBJ* path = PathOf({{{0, 5}, {4, 5}, {4, 9}}}, false);
    LINEATTRS la{};
    la.fl = LA_STYLED;
    la.cstyle = 2;
    la.pstyle = dash32;
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
    // Style positions 0 to 3 fall on the first segment. The corner (4, 5) belongs to the second
    // and is position 4, so it is counted once; positions 5 to 7 are the next dash, and (4, 9) is
    // the undrawn end of the path.
    const int points[][3] = {{0, 5, 1}, {1, 5, 1}, {2, 5, 1}, {3, 5, 0}, {4, 5, 0}, {4, 6, 1}, {4, 7, 1}, {4, 8, 1}, {4, 9, 0}};
    for (const auto& p : points) EXPECT_EQ(c.Ink(p[0], p[1]), p[2] != 0) << p[0] << "," << p[1];
    EngDeletePath(path);
  }
  // The x-major step of a cosmetic line from (0, 0) to (10, 4).
  {
    PATHOBJ* path = PathOf({{{0, 0}, {10, 4}}}, false);
    Canvas c;
    // Null line attributes are accepted and draw a solid one-pixel line.
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D));
    // Each column takes the row nearest to 0.4 * x: 0.8 gives 1 at x = 2, 2.4 gives 2 at x = 6,
    // and 3.6 gives 4 at x = 9.
    const LONG ys[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    for (LONG x = 0; x < 10; ++x)
      for (LONG y = 0; y < 6; ++y) EXPECT_EQ(c.Ink(x, y), y == ys[x]) << x << "," << y;
    EXPECT_FALSE(c.Ink(10, 4)) << "the last pixel belongs to the next segment";
    EngDeletePath(path);
  }
  // Geometric dashes of 6 on, 4 off along a wide horizontal line, butt caps.
  {
    FLOAT_LONG dashes[] = {{.e = 6}, {.e = 4}};
    PATHOBJ* path = PathOf({{{2, 20}, {42, 20}}}, false);
    LINEATTRS la = Geometric(3, JOIN_ROUND, ENDCAP_BUTT);
    la.fl |= LA_STYLED;
    la.cstyle = 2;
    la.pstyle = dashes;
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
    for (LONG x = 0; x < 64; ++x) {
      // The period is 10 from the line's start at 2, so the dashes cover columns 2 to 7, 12 to 17
      // and so on, four in 40 pixels. With a width of 3, rows 19 to 21 are covered and row 22 is
      // not.
      const bool on = x >= 2 && x < 42 && (x - 2) % 10 < 6;
      ASSERT_EQ(c.Ink(x, 20), on) << x;
      ASSERT_EQ(c.Ink(x, 19), on) << x;
      ASSERT_FALSE(c.Ink(x, 22)) << x;
    }
    EngDeletePath(path);
  }
}

TEST_F(EnginePaths, ClipsMixesAndTheRecord) {
  const RECTL parts[] = {{0, 0, 30, 30}, {40, 10, 64, 20}};
  // The two parts leave a gap between x = 30 and 40 that the square crosses, so painting by the
  // clip's bounds alone would be noticed.
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(parts, 2);
  auto inClip = [&](LONG x, LONG y) {
    for (const RECTL& r : parts)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  };
  PATHOBJ* square = PathOf({{{10, 5}, {50, 5}, {50, 25}, {10, 25}}});
  struct Case {
    MIX mix;
    ULONG inside;  // what a background pixel becomes under the square
  } cases[] = {{0x0D0D, kInk}, {0x0707, kInk ^ kBack}, {0x0B0B, kBack}, {0x0101, 0}, {0x1010, 0xFFFFFF}};
  // The low and high byte of a mix hold the same operation here. The five are copy, XOR, leave
  // alone, black and white; the check covers the whole canvas, so a stray pixel outside square and
  // clip fails as well.
  for (const Case& k : cases) {
    Canvas c;
    ze::gdi::ClearEngineCalls();
    ASSERT_TRUE(EngFillPath(c.bits.so(), square, clip, ink_, nullptr, k.mix, FP_WINDINGMODE));
    for (LONG y = 0; y < 64; ++y)
      for (LONG x = 0; x < 64; ++x) {
        const bool covered = x >= 10 && x < 50 && y >= 5 && y < 25 && inClip(x, y);
        ASSERT_EQ(c.bits.Get(x, y), covered ? k.inside : kBack) << std::hex << k.mix << " " << x << "," << y;
      }
    const auto calls = ze::gdi::EngineCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, static_cast<ULONG>(INDEX_DrvFillPath));
    EXPECT_EQ(calls[0].result, TRUE);
    // The recorded rectangle spans the square from 10 to 50 in one piece, although the clip splits
    // what is painted.
    EXPECT_EQ(calls[0].dest.left, 10);
    EXPECT_EQ(calls[0].dest.right, 50);
    EXPECT_EQ(calls[0].dest.bottom, 25);
  }
  // XOR twice restores: no pixel is painted twice within one call, even
  // where a wide stroke overlaps itself.
  {
    Canvas c;
    PATHOBJ* loop = PathOf({{{10, 10}, {50, 50}, {50, 10}, {10, 50}}});
    LINEATTRS la = Geometric(6, JOIN_ROUND, ENDCAP_ROUND);
    // The outline crosses itself at (30, 30) and makes a left and a right triangle. Pixel (30, 27)
    // is 2.1 from both diagonals, within the half width of 3. Were the two strokes painted one
    // after the other, XOR would cancel there and the background would show.
    ASSERT_TRUE(EngStrokeAndFillPath(c.bits.so(), loop, nullptr, nullptr, ink_, &la, ink_, nullptr, 0x0707,
                                     FP_ALTERNATEMODE));
    // (30, 27) lies under both diagonals' strokes, outside the fill.
    EXPECT_EQ(c.bits.Get(30, 27), kBack ^ kInk) << "the stroke crossing, stroked once";
    ASSERT_TRUE(EngStrokePath(c.bits.so(), loop, nullptr, nullptr, ink_, nullptr, &la, 0x0707));
    EXPECT_EQ(c.bits.Get(30, 27), kBack);
    // Inside the right triangle and 5 pixels from its edge, so the stroke does not reach it: the
    // fill inverted it once, and the second call, a stroke alone, left it so.
    EXPECT_EQ(c.bits.Get(45, 30), kBack ^ kInk) << "filled, not stroked";
    EngDeletePath(loop);
  }
  // The clip's outline as a path fills exactly the clip.
  {
    // The path is a new object that the caller deletes; the clip stays usable afterwards. Its
    // rectangles have edges on whole pixels, so the half-open fill rule gives back exactly the
    // clip's pixels.
    PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->fl, PO_ALL_INTEGERS);
    Canvas c;
    ASSERT_TRUE(EngFillPath(c.bits.so(), outline, nullptr, ink_, nullptr, 0x0D0D, FP_WINDINGMODE));
    for (LONG y = 0; y < 64; ++y)
      for (LONG x = 0; x < 64; ++x) ASSERT_EQ(c.Ink(x, y), inClip(x, y)) << x << "," << y;
    EngDeletePath(outline);
    EXPECT_EQ(CLIPOBJ_ppoGetPath(nullptr), nullptr);
  }
  // What the engine cannot draw is FALSE, and recorded so.
  {
    TestBitmap mono(BMF_1BPP, 16, 16);
    PATHOBJ foreign{};
    Canvas c;
    ze::gdi::ClearEngineCalls();
    // In turn: a 1-bpp target, a path the engine did not make, no brush, and no path. Each refusal
    // must still leave a record with FALSE, in the order of the calls.
    EXPECT_FALSE(EngFillPath(mono.so(), square, nullptr, ink_, nullptr, 0x0D0D, FP_WINDINGMODE));
    EXPECT_FALSE(EngFillPath(c.bits.so(), &foreign, nullptr, ink_, nullptr, 0x0D0D, FP_WINDINGMODE));
    EXPECT_FALSE(EngStrokePath(c.bits.so(), square, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D));
    EXPECT_FALSE(EngStrokePath(c.bits.so(), nullptr, nullptr, nullptr, ink_, nullptr, nullptr, 0x0D0D));
    const auto calls = ze::gdi::EngineCalls();
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& call : calls) EXPECT_EQ(call.result, FALSE);
    EXPECT_EQ(calls[2].index, static_cast<ULONG>(INDEX_DrvStrokePath));
  }
  // Points far outside the target and huge widths stay inside it.
  {
    // A million pixels is 16,000,000 in FIX, which fits in 32 bits, but products of such values do
    // not, and the stroke outline reaches even further out.
    PATHOBJ* far = PathOf({{{-1e6, -1e6}, {1e6, 32}, {-1e6, 1e6}}});
    LINEATTRS la = Geometric(1e5, JOIN_MITER, ENDCAP_SQUARE);
    Canvas c;
    ASSERT_TRUE(EngStrokeAndFillPath(c.bits.so(), far, nullptr, nullptr, ink_, &la, ink_, nullptr, 0x0D0D,
                                     FP_WINDINGMODE));
    EXPECT_TRUE(c.Ink(32, 32));
    EngDeletePath(far);
  }
  // Styled lines two million pixels long: only the part on the target is
  // walked, and the style there is where the whole walk would have it.
  {
    // The lines start a million pixels left of the target, a multiple of both the 5-pixel and the
    // 10-pixel period, so a dash begins exactly at x = 0 and the expected pattern is x % 5 < 3 and
    // x % 10 < 6. An error of one step in skipping the hidden part would shift it.
    FLOAT_LONG cosmetic[] = {{.l = 3}, {.l = 2}}, geometric[] = {{.e = 6}, {.e = 4}}, tiny[] = {{.e = 1e-30f}};
    PATHOBJ* thin = PathOf({{{-1e6, 10}, {1e6, 10}}}, false);
    PATHOBJ* wide = PathOf({{{-1e6, 20}, {1e6, 20}}}, false);
    PATHOBJ* solid = PathOf({{{-1e6, 40}, {1e6, 40}}}, false);
    LINEATTRS thinLa{};
    thinLa.fl = LA_STYLED;
    thinLa.cstyle = 2;
    thinLa.pstyle = cosmetic;
    LINEATTRS wideLa = Geometric(3, JOIN_ROUND, ENDCAP_BUTT);
    wideLa.fl |= LA_STYLED;
    wideLa.cstyle = 2;
    wideLa.pstyle = geometric;
    // A style length of 1e-30 would need an endless number of dashes; the line is expected solid
    // instead.
    LINEATTRS tinyLa = wideLa;
    tinyLa.cstyle = 1;
    tinyLa.pstyle = tiny;
    Canvas c;
    ASSERT_TRUE(EngStrokePath(c.bits.so(), thin, nullptr, nullptr, ink_, nullptr, &thinLa, 0x0D0D));
    ASSERT_TRUE(EngStrokePath(c.bits.so(), wide, nullptr, nullptr, ink_, nullptr, &wideLa, 0x0D0D));
    ASSERT_TRUE(EngStrokePath(c.bits.so(), solid, nullptr, nullptr, ink_, nullptr, &tinyLa, 0x0D0D));
    for (LONG x = 0; x < 64; ++x) {
      ASSERT_EQ(c.Ink(x, 10), x % 5 < 3) << x;
      ASSERT_EQ(c.Ink(x, 20), x % 10 < 6) << x;
      ASSERT_TRUE(c.Ink(x, 40)) << "a style too short to draw is solid";
    }
    EngDeletePath(thin);
    EngDeletePath(wide);
    EngDeletePath(solid);
  }
  EngDeletePath(square);
  EngDeleteClip(clip);
}

// ---- routing to a module's hooked entries ----

struct PathModule {
  // By default the module refuses fills and accepts strokes; a test changes the answers to steer
  // the routing. blitRects collects what DrvBitBlt was allowed to paint, which is how a refused
  // path becomes visible here.
  BOOL fillAnswer = FALSE, strokeAnswer = TRUE;
  std::vector<std::string> calls;
  std::vector<RECTL> blitRects;  // the clip rectangles of DrvBitBlt
  ROP4 blitRop = 0;
} g_paths;

BOOL WINAPI ModuleFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  g_paths.calls.push_back("DrvFillPath");
  return g_paths.fillAnswer;
}
BOOL WINAPI ModuleStrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  g_paths.calls.push_back("DrvStrokePath");
  return g_paths.strokeAnswer;
}
// Refuses without a switch, so the engine has to split the call into a fill and a stroke.
BOOL WINAPI ModuleStrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                                    POINTL*, MIX, FLONG) {
  g_paths.calls.push_back("DrvStrokeAndFillPath");
  return FALSE;
}
BOOL WINAPI ModulePathBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                             BRUSHOBJ*, POINTL*, ROP4 rop4) {
  g_paths.calls.push_back("DrvBitBlt");
  g_paths.blitRop = rop4;
  // Without a complex clip there is nothing to collect, and the blit is still accepted; blitRects
  // then stays as it was.
  if (!clip || clip->iDComplexity != DC_COMPLEX) return TRUE;
  // The limit of 0 matters only for the returned count, which is ignored; the loop still receives
  // the whole region, 50 rectangles at a time.
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
  struct {
    ULONG c;
    RECTL r[50];
  } batch;
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    g_paths.blitRects.insert(g_paths.blitRects.end(), batch.r, batch.r + batch.c);
  } while (more);
  return TRUE;
}

template <typename F>
PFN Pfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

TEST_F(EnginePaths, HookedPathsAndRefusedFillsOnADeviceSurface) {
  g_paths = PathModule{};
  DRVFN functions[] = {{INDEX_DrvFillPath, Pfn(ModuleFillPath)},
                       {INDEX_DrvStrokePath, Pfn(ModuleStrokePath)},
                       {INDEX_DrvStrokeAndFillPath, Pfn(ModuleStrokeAndFillPath)},
                       {INDEX_DrvBitBlt, Pfn(ModulePathBitBlt)}};
  DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5, 4, functions};
  HDEV device = ze::gdi::CreateEngineDevice(&data);
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x77), {64, 64}, BMF_24BPP);
  // HOOK_STROKEANDFILLPATH is left out although the table has an entry for it, which the combined
  // call below depends on.
  ASSERT_TRUE(EngAssociateSurface(surface, device, HOOK_BITBLT | HOOK_STROKEPATH | HOOK_FILLPATH));
  SURFOBJ* so = EngLockSurface(surface);
  const std::vector<Poly> star = {{{32, 4}, {48.5, 58}, {5, 24}, {59, 24.5}, {15.5, 58}}};
  PATHOBJ* path = PathOf(star);

  // The module refuses the fill; the blit it gets covers what the engine
  // would have filled, and nothing else.
  ze::gdi::ClearEngineCalls();
  ASSERT_TRUE(ze::gdi::DrawFillPath(so, path, nullptr, ink_, nullptr, 0x0707, FP_WINDINGMODE));
  EXPECT_EQ(g_paths.calls, (std::vector<std::string>{"DrvFillPath", "DrvBitBlt"}));
  // The mix becomes the ROP of the blit: XOR with the brush, 0x07 as a mix, is 0x5A as a raster
  // operation, in both bytes.
  EXPECT_EQ(g_paths.blitRop, 0x5A5Au);
  Canvas engine;
  // The same path filled with a plain copy gives the reference. The blit's rectangles are replayed
  // on a second canvas, so comparing the two buffers shows whether the region given to the module
  // matches the engine's own fill pixel for pixel.
  ASSERT_TRUE(EngFillPath(engine.bits.so(), path, nullptr, ink_, nullptr, 0x0D0D, FP_WINDINGMODE));
  Canvas blitted;
  for (const RECTL& r : g_paths.blitRects)
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        ASSERT_FALSE(blitted.Ink(x, y)) << "rectangles overlap at " << x << "," << y;
        blitted.bits.Set(x, y, kInk);
      }
  EXPECT_EQ(blitted.bits.bytes(), engine.bits.bytes());
  EXPECT_EQ(ze::gdi::EngineCalls().size(), 1u) << "only the comparison fill drew on an engine bitmap";

  // A hooked stroke the module takes goes nowhere else; stroke-and-fill,
  // not hooked on a device surface, goes to the module, which refuses, and
  // then as a fill (refused, blitted) and a stroke (taken).
  g_paths.calls.clear();
  LINEATTRS la = Geometric(3, JOIN_ROUND, ENDCAP_ROUND);
  ASSERT_TRUE(ze::gdi::DrawStrokePath(so, path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
  ASSERT_TRUE(ze::gdi::DrawStrokeAndFillPath(so, path, nullptr, nullptr, ink_, &la, ink_, nullptr, 0x0D0D,
                                             FP_ALTERNATEMODE));
  // The first entry is the plain stroke. The rest come from the combined call: the refused
  // attempt, the fill that is refused and blitted, then the stroke that is taken. Filling first
  // keeps the outline on top.
  EXPECT_EQ(g_paths.calls, (std::vector<std::string>{"DrvStrokePath", "DrvStrokeAndFillPath", "DrvFillPath",
                                                     "DrvBitBlt", "DrvStrokePath"}));
  // A refused stroke is blitted too.
  g_paths.calls.clear();
  g_paths.strokeAnswer = FALSE;
  ASSERT_TRUE(ze::gdi::DrawStrokePath(so, path, nullptr, nullptr, ink_, nullptr, &la, 0x0D0D));
  EXPECT_EQ(g_paths.calls, (std::vector<std::string>{"DrvStrokePath", "DrvBitBlt"}));

  // An engine bitmap that hooked nothing is drawn by the engine.
  g_paths.calls.clear();
  ze::gdi::ClearEngineCalls();
  Canvas plain;
  // The surface belongs to no device, so the module's entries must stay untouched and the result
  // equals the direct EngFillPath from above.
  ASSERT_TRUE(ze::gdi::DrawFillPath(plain.bits.so(), path, nullptr, ink_, nullptr, 0x0D0D, FP_WINDINGMODE));
  EXPECT_TRUE(g_paths.calls.empty());
  EXPECT_EQ(plain.bits.bytes(), engine.bits.bytes());
  ASSERT_EQ(ze::gdi::EngineCalls().size(), 1u);

  EngDeletePath(path);
  // The surface is unlocked and deleted before its device, and all of it before TearDown compares
  // the live count.
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
  ze::gdi::DeleteEngineDevice(device);
}

}  // namespace
