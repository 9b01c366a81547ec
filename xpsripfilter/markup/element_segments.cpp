// The four segment kinds: flattening into runs of the vector renderer,
// bounds, step estimates, sideways offsets and the cut to one clip edge.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepxps {

using zepvector::Vector_Segment;

namespace {

// Ten halvings cap one curve at 2^10 = 1024 edges. The cap also ends the recursion for coordinates
// that are not numbers, because their flatness comparison never succeeds.
constexpr int kFlattenDepth = 10;
// Control points closer than this to the chord (device units) are flat.
constexpr double kFlatness = 1.0;

XpsPoint Sub(const XpsPoint& a, const XpsPoint& b) { return {a.x - b.x, a.y - b.y}; }
XpsPoint Add(const XpsPoint& a, const XpsPoint& b) { return {a.x + b.x, a.y + b.y}; }
XpsPoint Scale(const XpsPoint& a, double k) { return {a.x * k, a.y * k}; }
XpsPoint Mid(const XpsPoint& a, const XpsPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double Length(const XpsPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
bool IsZero(const XpsPoint& a) { return a.x == 0 && a.y == 0; }
XpsPoint Unit(const XpsPoint& a) {
  const double l = Length(a);
  return l == 0 ? XpsPoint{} : XpsPoint{a.x / l, a.y / l};
}

// Distance of p from the line through a and b (from a when they coincide).
double ChordDistance(const XpsPoint& p, const XpsPoint& a, const XpsPoint& b) {
  // The cross product is twice the area of the triangle a, b, p, and dividing by the base length
  // leaves its height. For a = (0, 0), b = (4, 0) and p = (1, 3) that is 12 / 4 = 3.
  const XpsPoint ab = Sub(b, a), ap = Sub(p, a);
  const double l = Length(ab);
  if (l == 0) return Length(ap);
  return std::fabs(ab.x * ap.y - ab.y * ap.x) / l;
}

bool AddRunPoint(Vector_Segment* run, const XpsPoint& p, uint8_t corner) {
  return Vector_Segment::AddPoint(p, run, corner);
}

// The end-of-curve mark on the run's last edge, once it has more than one.
void MarkCurveEnd(Vector_Segment* run) {
  // Corner 1 is the value poly-line vertices carry, while flattened inner points get 0. Marking
  // the last edge makes the joint between two curves count as a vertex. The size test looks at the
  // whole run, not just at the curve added last.
  if (run->Edges().Size() > 1) run->Edges().Back()->corner = 1;
}

struct Cubic {
  XpsPoint p[4];
};

// Halves by de Casteljau at t = 0.5.
void SplitHalf(const Cubic& c, Cubic* left, Cubic* right) {
  const XpsPoint p01 = Mid(c.p[0], c.p[1]), p12 = Mid(c.p[1], c.p[2]), p23 = Mid(c.p[2], c.p[3]);
  const XpsPoint a = Mid(p01, p12), b = Mid(p12, p23), m = Mid(a, b);
  *left = {{c.p[0], p01, a, m}};
  *right = {{m, b, p23, c.p[3]}};
}

// Splits at t: left is [0, t], right is [t, 1].
void SplitAt(const Cubic& c, double t, Cubic* left, Cubic* right) {
  // t is relative to the curve passed in. A caller that cuts a remainder a second time must first
  // convert its parameter to that remainder.
  auto lerp = [t](const XpsPoint& a, const XpsPoint& b) { return XpsPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  const XpsPoint p01 = lerp(c.p[0], c.p[1]), p12 = lerp(c.p[1], c.p[2]), p23 = lerp(c.p[2], c.p[3]);
  const XpsPoint a = lerp(p01, p12), b = lerp(p12, p23), m = lerp(a, b);
  *left = {{c.p[0], p01, a, m}};
  *right = {{m, b, p23, c.p[3]}};
}

// device drives the flatness test, geometry the points stored.
void FlattenCubic(const Cubic& device, const Cubic& geometry, int depth, Vector_Segment* run) {
  // Both cubics are halved in step, so at a leaf they cover the same parameter range and the
  // device test holds for the geometry point stored. A leaf stores its end point alone; its start
  // is expected to be in the run already, from the preceding leaf or the preceding segment.
  if (depth == 0 || (ChordDistance(device.p[1], device.p[0], device.p[3]) < kFlatness &&
                     ChordDistance(device.p[2], device.p[0], device.p[3]) < kFlatness)) {
    AddRunPoint(run, geometry.p[3], 0);
    return;
  }
  Cubic dl, dr, gl, gr;
  SplitHalf(device, &dl, &dr);
  SplitHalf(geometry, &gl, &gr);
  // The left half must go first, since points are appended in drawing order.
  FlattenCubic(dl, gl, depth - 1, run);
  FlattenCubic(dr, gr, depth - 1, run);
}

struct Quad {
  XpsPoint p[3];
};

void FlattenQuad(const Quad& device, const Quad& geometry, int depth, Vector_Segment* run) {
  // A quadratic has a single control point, so one distance decides; otherwise this works as the
  // cubic does, down to the same depth limit.
  if (depth == 0 || ChordDistance(device.p[1], device.p[0], device.p[2]) < kFlatness) {
    AddRunPoint(run, geometry.p[2], 0);
    return;
  }
  auto half = [](const Quad& q, Quad* l, Quad* r) {
    const XpsPoint a = Mid(q.p[0], q.p[1]), b = Mid(q.p[1], q.p[2]), m = Mid(a, b);
    *l = {{q.p[0], a, m}};
    *r = {{m, b, q.p[2]}};
  };
  Quad dl, dr, gl, gr;
  half(device, &dl, &dr);
  half(geometry, &gl, &gr);
  FlattenQuad(dl, gl, depth - 1, run);
  FlattenQuad(dr, gr, depth - 1, run);
}

XpsPoint CubicAt(const Cubic& c, double t) {
  const double u = 1 - t;
  // The four weights are the Bernstein polynomials. At t = 1 the first three vanish and the last
  // is 1, so stepping k / n up to k = n lands exactly on the end point and adjoining curves meet
  // without a gap.
  const double a = u * u * u, b = 3 * t * u * u, d = 3 * t * t * u, e = t * t * t;
  return {a * c.p[0].x + b * c.p[1].x + d * c.p[2].x + e * c.p[3].x,
          a * c.p[0].y + b * c.p[1].y + d * c.p[2].y + e * c.p[3].y};
}

XpsPoint QuadAt(const Quad& q, double t) {
  const double u = 1 - t;
  const double a = u * u, b = 2 * t * u, c = t * t;
  return {a * q.p[0].x + b * q.p[1].x + c * q.p[2].x, a * q.p[0].y + b * q.p[1].y + c * q.p[2].y};
}

zepvector::ArcEndpointParams ArcParams(const XpsPoint& start, const XPS_ArcSegment& arc) {
  const XpsPoint end = arc.GetLastPoint();
  zepvector::ArcEndpointParams p{};
  p.startX = start.x;
  p.startY = start.y;
  p.endX = end.x;
  p.endY = end.y;
  p.radiusX = arc.size.x;
  p.radiusY = arc.size.y;
  p.isLargeArc = arc.is_large_arc;
  p.sweepDirection = arc.sweep_direction;
  p.rotation = arc.rotation_angle;
  return p;
}

// The corner where the lines offset by d from direction u (ending at prev)
// and from direction v (starting there) meet.
XpsPoint OffsetCornerPoint(const XpsPoint& prev, const XpsPoint& u, const XpsPoint& v, double d) {
  const XpsPoint a = Unit(u), b = Unit(v);
  double k;
  // The meeting point lies k along a from the first offset line's end and -k along b from the
  // second one's start, so k * (a + b) equals the difference of the two normals times d. Either
  // coordinate yields k; y takes over when the x parts cancel. For u = (1, 0), v = (0, 1) and d =
  // -1, k is 1 and the corner is prev + (1, -1).
  if (a.x + b.x != 0) {
    k = -(b.y - a.y) * d / (a.x + b.x);
  } else if (a.y + b.y != 0) {
    k = -(a.x - b.x) * d / (a.y + b.y);
  } else {
    return Add(prev, Scale(u, d));
  }
  return Add(Add(prev, Scale({-a.y, a.x}, d)), Scale(a, k));
}

// Builds the offset outline of consecutive points.
class OffsetLine {
 public:
  OffsetLine(const XpsPoint& start, double d) : prev_(start), d_(d) {}

  // The cross product gives the turn from u_ to v. A negative product with d_ means the outline
  // runs on the outer side of the turn, where the two offset edges leave a gap that the corner
  // point fills. On the inner side the edges overlap and no point is added.
  bool Corner(const XpsPoint& v) {
    if (!IsZero(u_) && !IsZero(v) && (v.y * u_.x - u_.y * v.x) * d_ < 0)
      return out_->AppendPoint(OffsetCornerPoint(prev_, u_, v, d_));
    return true;
  }
  // One step to p; `corner_test` is false where the caller ran it already.
  bool Step(const XpsPoint& p, bool corner_test = true) {
    const XpsPoint v = Sub(p, prev_);
    // A repeated point has no direction. Skipping it avoids dividing by zero below and keeps u_
    // from the last real step for the next corner test.
    if (IsZero(v)) return true;
    if (corner_test && !Corner(v)) return false;
    const double l = Length(v);
    // The normal is the step turned by a quarter and scaled to d_. A step from (0, 0) to (10, 0)
    // with d_ = 2 writes (0, 2) and (10, 2).
    const XpsPoint n{-v.y / l * d_, v.x / l * d_};
    if (!out_->AppendPoint(Add(prev_, n)) || !out_->AppendPoint(Add(p, n))) return false;
    prev_ = p;
    u_ = v;
    return true;
  }
  const XpsPoint& Prev() const { return prev_; }
  bool Ok() const { return out_ != nullptr; }
  // Hands the outline over, so it can be called once. Fewer than two points give null, which
  // callers cannot tell from a failed allocation.
  std::unique_ptr<XPS_Segment> Finish() {
    if (!out_ || out_->points.size() < 2) return nullptr;
    return std::move(out_);
  }

 private:
  // Allocation may fail here without throwing, so Ok() has to be checked before Corner or Step,
  // which use out_ unchecked. The offset outline carries no stroke of its own.
  std::unique_ptr<XPS_PolyLineSegment> out_ = [] {
    auto s = XPS_PolyLineSegment::Create();
    if (s) s->is_stroked = 0;
    return s;
  }();
  XpsPoint prev_, u_;
  double d_;
};

// Copies what all segment kinds share; a kind with further fields, such as the arc, adds them in
// its own Clone. A failed allocation becomes null instead of an exception.
template <class T>
std::unique_ptr<XPS_Element> CopyOf(const T& from) {
  auto copy = std::unique_ptr<T>(new (std::nothrow) T());
  if (!copy) return nullptr;
  copy->step_count = from.step_count;
  copy->is_stroked = from.is_stroked;
  try {
    copy->points = from.points;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return copy;
}

// ---- clipping to one edge ----

double Across(int edge, const XpsPoint& p) { return edge <= kEdgeMaxY ? p.y : p.x; }

// Writes a retained part's start point to the first point out, or precedes
// the part with a stroke-less run along the edge to it.
bool EnterPart(EdgeClipState* state, const XpsPoint& start, bool connect, SegmentList* target) {
  // While nothing has been written for the figure, the start belongs in state->first and not in a
  // segment. The function reads started but does not set it.
  if (!state->started && !state->wrote_first) {
    state->first = start;
    state->wrote_first = true;
    return true;
  }
  // Without connect the part is taken to begin where the output already stands, and nothing needs
  // writing. This also means a call with connect false cannot fail.
  if (!connect) return true;
  auto run = XPS_PolyLineSegment::Create();
  if (!run || !run->AppendPoint(start)) return false;
  // This run follows the clip edge, not the original outline, so it must not be stroked.
  run->is_stroked = 0;
  target->push_back(std::move(run));
  return true;
}

// A curve that starts outside and ends on the edge: a line to its end.
bool LineToEnd(EdgeClipState* state, const XpsPoint& end, uint8_t stroked, SegmentList* target) {
  // The curve itself is gone, but the next segment starts at its end, so the output has to reach
  // that point. The line is pushed even when the end also becomes the figure's first point.
  auto line = XPS_PolyLineSegment::Create();
  if (!line || !line->AppendPoint(end)) return false;
  line->is_stroked = stroked;
  target->push_back(std::move(line));
  if (!state->wrote_first) {
    state->first = end;
    state->wrote_first = true;
  }
  return true;
}

// Whether a curve without crossings is kept whole, given the sides of its
// ends and whether an inner point lies inside.
enum class Whole { kKeep, kLineToEnd, kDrop };
// Without a crossing the curve stays on one side, so its ends mostly settle the matter. When both
// lie on the edge they say nothing: an arch bulging inwards is kept and one bulging outwards is
// dropped, which is what inner_inside decides.
Whole WholeCurve(int s0, int s1, bool inner_inside) {
  if (s0 == kInside && s1 != kOutside) return Whole::kKeep;
  if (s0 == kOnEdge && s1 == kInside) return Whole::kKeep;
  if (s0 == kOnEdge && s1 == kOnEdge && inner_inside) return Whole::kKeep;
  if (s0 == kOutside && s1 == kOnEdge) return Whole::kLineToEnd;
  return Whole::kDrop;
}

}  // namespace

// The tolerance band is tested first and includes its limits, so a point a hair outside counts as
// on the edge. Minimum edges keep larger coordinates, maximum edges smaller ones. A coordinate
// that is not a number fails each comparison and counts as outside.
int ClassifyAgainstEdge(int edge, double value, const XpsPoint& p) {
  const double c = Across(edge, p);
  if (std::fabs(c - value) <= kEdgeTolerance) return kOnEdge;
  const bool keep_above = edge == kEdgeMinY || edge == kEdgeMinX;
  return (keep_above ? c > value : c < value) ? kInside : kOutside;
}

// Expects a and b on opposite sides of the edge, which keeps the divisor from being zero. The
// coordinate across the edge is set to value itself, not interpolated, so it picks up no rounding.
// For a y edge at 5 between (0, 0) and (10, 20) the result is (2.5, 5).
XpsPoint EdgeCrossingPoint(int edge, double value, const XpsPoint& a, const XpsPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (edge <= kEdgeMaxY) return dx == 0 ? XpsPoint{a.x, value} : XpsPoint{a.x + (value - a.y) * dx / dy, value};
  return dy == 0 ? XpsPoint{value, a.y} : XpsPoint{value, a.y + (value - a.x) * dy / dx};
}

// ---- base segment ----

bool XPS_Segment::ReservePoints(size_t more) {
  const size_t need = points.size() + more;
  if (need <= points.capacity()) return true;
  try {
    // Growing to at least double the capacity keeps many small requests from reallocating each
    // time: with 8 of 8 used, asking for 1 more reserves 16.
    points.reserve(std::max(need, 2 * points.capacity()));
    return true;
  } catch (...) {
    return false;
  }
}

bool XPS_Segment::AppendPoint(const XpsPoint& p) {
  try {
    points.push_back(p);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
  return false;
}

// Sutherland-Hodgman over the points, in device space.
bool XPS_Segment::ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current,
                             const AffineMatrix& device, SegmentList* target) const {
  // Sides and crossings are decided in device space, but the output stays in the segment's own
  // space. Retained points are therefore written as they were, and only crossings pass through the
  // inverse matrix.
  const AffineMatrix back = zepvector::InvertMatrix(device);
  auto out = XPS_PolyLineSegment::Create();
  if (!out) return false;
  out->is_stroked = is_stroked;
  XpsPoint prev = device.Apply(current);
  int prev_side = ClassifyAgainstEdge(edge, value, prev);
  // The result can be ignored, since without connect EnterPart allocates nothing and returns true.
  if (prev_side != kOutside) EnterPart(state, current, false, target);
  for (const XpsPoint& p : points) {
    const XpsPoint dp = device.Apply(p);
    const int side = ClassifyAgainstEdge(edge, value, dp);
    // Only a step from strictly inside to strictly outside, or back, needs a computed crossing. If
    // one end lies on the edge, that vertex is itself the crossing.
    if ((prev_side == kInside && side == kOutside) || (prev_side == kOutside && side == kInside)) {
      const XpsPoint c = back.Apply(EdgeCrossingPoint(edge, value, prev, dp));
      const bool entering = prev_side == kOutside;
      // An entry crossing that is the figure's very first output becomes its start point. Any
      // other crossing is an ordinary point of the run.
      if (!(entering && !state->started && !state->wrote_first)) {
        if (!out->AppendPoint(c)) return false;
      } else {
        EnterPart(state, c, false, target);
      }
    } else if (prev_side == kOutside && side == kOnEdge && !state->started && !state->wrote_first) {
      // The vertex on the edge has just been recorded as the start. The continue keeps it from
      // being appended again below, so prev and prev_side must be advanced here.
      EnterPart(state, p, false, target);
      prev = dp;
      prev_side = side;
      continue;
    }
    if (side != kOutside && !out->AppendPoint(p)) return false;
    prev = dp;
    prev_side = side;
  }
  if (!out->points.empty()) target->push_back(std::move(out));
  return true;
}

// ---- poly-line ----

std::unique_ptr<XPS_Element> XPS_PolyLineSegment::Clone(int) const { return CopyOf(*this); }

XpsPoint XPS_PolyLineSegment::EndDirection(const XpsPoint& current) const {
  if (points.empty()) return {};
  // A segment of one point has its predecessor outside the segment, in the current point.
  const XpsPoint& before = points.size() > 1 ? points[points.size() - 2] : current;
  return Sub(points.back(), before);
}

XpsPoint XPS_PolyLineSegment::StartDirection(const XpsPoint& current) const {
  return points.empty() ? XpsPoint{} : Sub(points[0], current);
}

BoundsRecord XPS_PolyLineSegment::GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const {
  // The cast requires XpsPoint and VectorPoint to share one memory layout.
  return zepvector::TransformedPointsBounds(matrix, current, reinterpret_cast<const VectorPoint*>(points.data()),
                                            points.size());
}

bool XPS_PolyLineSegment::AppendPoints(const XpsPoint& current, const AffineMatrix&, const AffineMatrix& transform,
                                       Vector_Segment* run) const {
  // Straight lines need no flattening, so the device matrix is ignored and both ways of appending
  // yield the same points.
  return AppendUniformPoints(current, transform, run);
}

bool XPS_PolyLineSegment::AppendUniformPoints(const XpsPoint&, const AffineMatrix& transform,
                                              Vector_Segment* run) const {
  for (const XpsPoint& p : points) Vector_Segment::AddTransformedPoint(transform, p, run, 1);
  return true;
}

std::unique_ptr<XPS_Segment> XPS_PolyLineSegment::Offset(const XpsPoint& current, const AffineMatrix&, double d) {
  OffsetLine line(current, d);
  if (!line.Ok()) return nullptr;
  for (const XpsPoint& p : points)
    if (!line.Step(p)) return nullptr;
  return line.Finish();
}

// ---- cubic Bézier ----

std::unique_ptr<XPS_Element> XPS_PolyBezierSegment::Clone(int) const { return CopyOf(*this); }

bool XPS_PolyBezierSegment::NormalizePointCount() {
  // Each cubic takes three points, so an incomplete group at the end is cut off: 7 points become
  // 6.
  points.resize(points.size() - points.size() % 3);
  return true;
}

XpsPoint XPS_PolyBezierSegment::EndDirection(const XpsPoint& current) const {
  if (points.empty()) return {};
  // The tangent at a cubic's end runs from its second control point to the end point.
  const XpsPoint& before = points.size() > 1 ? points[points.size() - 2] : current;
  return Sub(points.back(), before);
}

XpsPoint XPS_PolyBezierSegment::StartDirection(const XpsPoint& current) const {
  return points.empty() ? XpsPoint{} : Sub(points[0], current);
}

BoundsRecord XPS_PolyBezierSegment::GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const {
  // The box is taken over the control points. A Bézier curve stays within their hull, so the box
  // contains it but can be larger: y values 0, 10, 10, 0 give a box up to 10, though the curve
  // peaks at 7.5.
  return zepvector::TransformedPointsBounds(matrix, current, reinterpret_cast<const VectorPoint*>(points.data()),
                                            points.size());
}

double XPS_PolyBezierSegment::EstimateSteps(const XpsPoint& current, const AffineMatrix& m) const {
  // The mean length of the control polygons under m sets the count, one step per 20 units. One
  // curve with a polygon of 400 gets 20 steps, while one of 30 would get 1.5 and is raised to 3.
  // An empty segment returns early, before the division by curves.
  const size_t curves = points.size() / 3;
  if (curves == 0) return 3;
  double l = 0;
  XpsPoint p0 = current;
  for (size_t i = 0; i < curves; ++i) {
    const XpsPoint* p = &points[3 * i];
    l += Length(Sub(m.Apply(p[0]), m.Apply(p0))) + Length(Sub(m.Apply(p[1]), m.Apply(p[0]))) +
         Length(Sub(m.Apply(p[2]), m.Apply(p[1])));
    p0 = p[2];
  }
  // A length that overflowed (inf - inf) asks for the most steps, not for
  // an undefined count.
  if (std::isnan(l)) return 2000;
  return std::clamp(l / (static_cast<double>(curves) * 20), 3.0, 2000.0);
}

bool XPS_PolyBezierSegment::AppendPoints(const XpsPoint& current, const AffineMatrix& device,
                                         const AffineMatrix& transform, Vector_Segment* run) const {
  const AffineMatrix to_device = MultiplyMatrix(transform, device);
  XpsPoint p0 = current;
  // Written as i + 2 < size() because size() - 2 would wrap around for fewer than two points. An
  // incomplete group at the end is not drawn.
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    Cubic d, g;
    const XpsPoint src[4] = {p0, points[i], points[i + 1], points[i + 2]};
    for (int k = 0; k < 4; ++k) {
      g.p[k] = transform.Apply(src[k]);
      d.p[k] = to_device.Apply(src[k]);
    }
    FlattenCubic(d, g, kFlattenDepth, run);
    MarkCurveEnd(run);
    p0 = points[i + 2];
  }
  return true;
}

bool XPS_PolyBezierSegment::AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                                                Vector_Segment* run) const {
  // A step count of 0 is taken as 1, which avoids dividing by zero and draws the chord from start
  // to end. With 4 steps the samples lie at t = 0.25, 0.5, 0.75 and 1, the last one marked as a
  // corner.
  const uint32_t n = step_count ? step_count : 1;
  XpsPoint p0 = current;
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    const Cubic c{{p0, points[i], points[i + 1], points[i + 2]}};
    for (uint32_t k = 1; k <= n; ++k)
      Vector_Segment::AddTransformedPoint(transform, CubicAt(c, static_cast<double>(k) / n), run, k == n ? 1 : 0);
    p0 = points[i + 2];
  }
  return true;
}

std::unique_ptr<XPS_Segment> XPS_PolyBezierSegment::Offset(const XpsPoint& current, const AffineMatrix& m, double d) {
  // The count is kept in the segment, not just used here, so that a later AppendUniformPoints
  // samples the curve at the same parameters as its offset.
  step_count = static_cast<uint32_t>(std::lround(EstimateSteps(current, m)));
  const uint32_t n = step_count;
  OffsetLine line(current, d);
  if (!line.Ok()) return nullptr;
  XpsPoint p0 = current;
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    const Cubic c{{p0, points[i], points[i + 1], points[i + 2]}};
    // The corner at the curve's start uses its first control direction.
    if (!line.Corner(Sub(c.p[1], c.p[0]))) return nullptr;
    // The first step skips the corner test because it ran above with the control direction. The
    // first chord points slightly elsewhere and would test the joint a second time.
    for (uint32_t k = 1; k <= n; ++k)
      if (!line.Step(CubicAt(c, static_cast<double>(k) / n), k != 1)) return nullptr;
    p0 = c.p[3];
  }
  return line.Finish();
}

bool XPS_PolyBezierSegment::ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current,
                                       const AffineMatrix& device, SegmentList* target) const {
  const AffineMatrix back = zepvector::InvertMatrix(device);
  XpsPoint p0 = current;
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    const Cubic g{{p0, points[i], points[i + 1], points[i + 2]}};
    Cubic d;
    for (int k = 0; k < 4; ++k) d.p[k] = device.Apply(g.p[k]);
    p0 = g.p[3];
    const double q0 = Across(edge, d.p[0]), q1 = Across(edge, d.p[1]), q2 = Across(edge, d.p[2]),
                 q3 = Across(edge, d.p[3]);
    // The coordinate across the edge, less value, is written as a*t^3 + b*t^2 + c*t + e, whose
    // roots are the crossings. For 0, 10, 10, 0 and an edge at 5 this gives a = 0, b = -30, c =
    // 30, e = -5, with roots near 0.211 and 0.789. A tiny a is set to 0 so that rounding noise
    // does not count as a cubic term.
    double a = -q0 + 3 * q1 - 3 * q2 + q3;
    if (std::fabs(a) < kEdgeTolerance) a = 0;
    const double b = 3 * (q0 - 2 * q1 + q2), c = -3 * (q0 - q1), e = q0 - value;
    double roots[3];
    const int n = zepvector::SolveCubicInUnitInterval(a, b, c, e, roots);
    auto keep = [&](const Cubic& part_device, bool whole, bool connect) {
      // A curve kept whole is copied from its original points, which spares them the rounding of a
      // trip to device space and back.
      const XpsPoint start = whole ? g.p[0] : back.Apply(part_device.p[0]);
      if (!EnterPart(state, start, connect, target)) return false;
      auto s = XPS_PolyBezierSegment::New();
      if (!s) return false;
      s->is_stroked = is_stroked;
      for (int k = 1; k < 4; ++k)
        if (!s->AppendPoint(whole ? g.p[k] : back.Apply(part_device.p[k]))) return false;
      target->push_back(std::move(s));
      return true;
    };
    if (n == 0) {
      const int s0 = ClassifyAgainstEdge(edge, value, d.p[0]), s3 = ClassifyAgainstEdge(edge, value, d.p[3]);
      // When both ends lie on the edge, a curve inside it must have a control point inside too,
      // because it cannot leave the hull of its points.
      const bool inner = ClassifyAgainstEdge(edge, value, d.p[1]) == kInside ||
                         ClassifyAgainstEdge(edge, value, d.p[2]) == kInside;
      switch (WholeCurve(s0, s3, inner)) {
        case Whole::kKeep:
          if (!keep(d, true, false)) return false;
          break;
        case Whole::kLineToEnd:
          if (!LineToEnd(state, g.p[3], is_stroked, target)) return false;
          break;
        case Whole::kDrop:
          break;
      }
      continue;
    }
    // The parts between consecutive parameters, each judged by its middle.
    double t[5] = {0};
    for (int k = 0; k < n; ++k) t[k + 1] = roots[k];
    t[n + 1] = 1;
    Cubic rest = d;
    double consumed = 0;
    for (int k = 0; k <= n; ++k) {
      Cubic part, after;
      if (k < n) {
        // The split works on what is left of the curve, so the root is rescaled to it. With roots
        // 0.2 and 0.6 the second cut is at (0.6 - 0.2) / (1 - 0.2) = 0.5 of the remainder.
        SplitAt(rest, (t[k + 1] - consumed) / (1 - consumed), &part, &after);
      } else {
        part = rest;
      }
      // The middle is evaluated on the uncut curve and is away from the crossings, where the side
      // would be ambiguous. Parts lying along the edge are kept as well. In the 0, 10, 10, 0 case
      // against a maximum edge the first and third parts stay, and the third is joined by a line
      // along the edge.
      const bool inside = ClassifyAgainstEdge(edge, value, CubicAt(d, (t[k] + t[k + 1]) / 2)) != kOutside;
      if (inside && !keep(part, false, k > 0)) return false;
      if (k < n) {
        rest = after;
        consumed = t[k + 1];
      }
    }
  }
  return true;
}

// ---- quadratic Bézier ----

std::unique_ptr<XPS_Element> XPS_PolyQuadraticBezierSegment::Clone(int) const { return CopyOf(*this); }

bool XPS_PolyQuadraticBezierSegment::NormalizePointCount() {
  // A quadratic takes two points, so an odd one at the end is dropped.
  points.resize(points.size() - points.size() % 2);
  return true;
}

BoundsRecord XPS_PolyQuadraticBezierSegment::GetSegmentBounds(const XpsPoint& current,
                                                              const AffineMatrix& matrix) const {
  return zepvector::TransformedPointsBounds(matrix, current, reinterpret_cast<const VectorPoint*>(points.data()),
                                            points.size());
}

double XPS_PolyQuadraticBezierSegment::EstimateSteps(const XpsPoint& current, const AffineMatrix& m) const {
  const size_t curves = points.size() / 2;
  if (curves == 0) return 2;
  double l = 0;
  XpsPoint s = current;
  for (size_t i = 0; i < curves; ++i) {
    l += Length(Sub(m.Apply(points[2 * i]), m.Apply(s))) + Length(Sub(m.Apply(points[2 * i + 1]), m.Apply(points[2 * i])));
    s = points[2 * i + 1];
  }
  // Two curves with a total polygon length of 160 get 160 / 40 = 4 steps. Only the lower limit of
  // 2 is applied here.
  return std::max(l / (static_cast<double>(curves) * 20), 2.0);
}

bool XPS_PolyQuadraticBezierSegment::AppendPoints(const XpsPoint& current, const AffineMatrix& device,
                                                  const AffineMatrix& transform, Vector_Segment* run) const {
  const AffineMatrix to_device = MultiplyMatrix(transform, device);
  XpsPoint s = current;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const XpsPoint& c = points[i];
    const XpsPoint& e = points[i + 1];
    // With coinciding ends the curve runs out and back along one line. It is written as two
    // straight edges through the control point, both ending in corners, without a flatness test.
    if (e == s) {
      Vector_Segment::AddTransformedPoint(transform, c, run, 1);
      Vector_Segment::AddTransformedPoint(transform, e, run, 1);
    } else {
      const Quad g{{transform.Apply(s), transform.Apply(c), transform.Apply(e)}};
      const Quad d{{to_device.Apply(s), to_device.Apply(c), to_device.Apply(e)}};
      FlattenQuad(d, g, kFlattenDepth, run);
      MarkCurveEnd(run);
    }
    s = e;
  }
  return true;
}

bool XPS_PolyQuadraticBezierSegment::AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                                                         Vector_Segment* run) const {
  const uint32_t n = step_count ? step_count : 1;
  XpsPoint s = current;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const Quad q{{s, points[i], points[i + 1]}};
    for (uint32_t k = 1; k <= n; ++k)
      Vector_Segment::AddTransformedPoint(transform, QuadAt(q, static_cast<double>(k) / n), run, k == n ? 1 : 0);
    s = points[i + 1];
  }
  return true;
}

bool XPS_PolyQuadraticBezierSegment::ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current,
                                                const AffineMatrix& device, SegmentList* target) const {
  const AffineMatrix back = zepvector::InvertMatrix(device);
  XpsPoint p0 = current;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const Quad g{{p0, points[i], points[i + 1]}};
    const Quad d{{device.Apply(g.p[0]), device.Apply(g.p[1]), device.Apply(g.p[2])}};
    p0 = g.p[2];
    const double q0 = Across(edge, d.p[0]), q1 = Across(edge, d.p[1]), q2 = Across(edge, d.p[2]);
    double roots[2];
    // The arguments are the coefficients of t^2, t and 1 for the coordinate across the edge, less
    // value. For 0, 10, 0 and an edge at 3.2 they are -20, 20 and -3.2, with roots 0.2 and 0.8.
    const int n = zepvector::SolveQuadraticInUnitInterval(q0 - 2 * q1 + q2, 2 * (q1 - q0), q0 - value, roots);
    // A quadratic part as its control and end point, split by de Casteljau.
    auto part_of = [&](double t0, double t1) {
      auto at = [&](double t) { return QuadAt(d, t); };
      // Control point of the sub-curve on [t0, t1].
      const double u0 = 1 - t0, u1 = 1 - t1;
      // Each part is computed straight from the full curve, so no parameter needs rescaling
      // between cuts. For coordinates 0, 10, 0 the part from 0 to 0.2 has its control at 0.8 * 0 +
      // 0.2 * 10 = 2 and ends at 3.2.
      const XpsPoint c{u0 * u1 * d.p[0].x + (u0 * t1 + t0 * u1) * d.p[1].x + t0 * t1 * d.p[2].x,
                       u0 * u1 * d.p[0].y + (u0 * t1 + t0 * u1) * d.p[1].y + t0 * t1 * d.p[2].y};
      return Quad{{at(t0), c, at(t1)}};
    };
    auto keep = [&](const Quad& part_device, bool whole, bool connect) {
      const XpsPoint start = whole ? g.p[0] : back.Apply(part_device.p[0]);
      if (!EnterPart(state, start, connect, target)) return false;
      auto s = std::unique_ptr<XPS_PolyQuadraticBezierSegment>(new (std::nothrow) XPS_PolyQuadraticBezierSegment());
      if (!s) return false;
      s->is_stroked = is_stroked;
      for (int k = 1; k < 3; ++k)
        if (!s->AppendPoint(whole ? g.p[k] : back.Apply(part_device.p[k]))) return false;
      target->push_back(std::move(s));
      return true;
    };
    if (n == 0) {
      const int s0 = ClassifyAgainstEdge(edge, value, d.p[0]), s2 = ClassifyAgainstEdge(edge, value, d.p[2]);
      const bool inner = ClassifyAgainstEdge(edge, value, d.p[1]) == kInside;
      switch (WholeCurve(s0, s2, inner)) {
        case Whole::kKeep:
          if (!keep(d, true, false)) return false;
          break;
        case Whole::kLineToEnd:
          if (!LineToEnd(state, g.p[2], is_stroked, target)) return false;
          break;
        case Whole::kDrop:
          break;
      }
      continue;
    }
    // Room for 0, two roots and 1, again in ascending order.
    double t[4] = {0};
    for (int k = 0; k < n; ++k) t[k + 1] = roots[k];
    t[n + 1] = 1;
    for (int k = 0; k <= n; ++k) {
      const bool inside = ClassifyAgainstEdge(edge, value, QuadAt(d, (t[k] + t[k + 1]) / 2)) != kOutside;
      if (inside && !keep(part_of(t[k], t[k + 1]), false, k > 0)) return false;
    }
  }
  return true;
}

// ---- elliptical arc ----

std::unique_ptr<XPS_Element> XPS_ArcSegment::Clone(int) const {
  auto copy = CopyOf(*this);
  if (!copy) return nullptr;
  // The cast holds because CopyOf created this very type.
  auto* arc = static_cast<XPS_ArcSegment*>(copy.get());
  arc->is_large_arc = is_large_arc;
  arc->sweep_direction = sweep_direction;
  arc->rotation_angle = rotation_angle;
  arc->size = size;
  return copy;
}

BoundsRecord XPS_ArcSegment::GetSegmentBounds(const XpsPoint& current, const AffineMatrix& matrix) const {
  // The arc is boxed before the matrix is applied, so under a rotation the result can be larger
  // than the transformed arc.
  BoundsRecord b = zepvector::ArcBounds(ArcParams(current, *this));
  zepvector::TransformBounds(matrix, &b);
  return b;
}

double XPS_ArcSegment::EstimateSteps(const XpsPoint& current, const AffineMatrix& m) const {
  const double l = zepvector::ArcSegmentLength(is_stroked != 0, current, GetLastPoint(), is_large_arc != 0,
                                               sweep_direction, m, rotation_angle, size.x, size.y);
  // One step per 15 units of length: 600 gives 40 steps, while 90 would give 6 and is raised to
  // 12.
  return std::clamp(l / 15, 12.0, 1000.0);
}

bool XPS_ArcSegment::AppendPoints(const XpsPoint& current, const AffineMatrix& device, const AffineMatrix& transform,
                                  Vector_Segment* run) const {
  // The end point is the arc's entry in points; without it there is nothing to draw to.
  if (points.empty()) return true;
  zepvector::FlattenArcToSegment(current, GetLastPoint(), is_large_arc != 0, sweep_direction,
                                 MultiplyMatrix(transform, device), transform, run, rotation_angle, size.x, size.y);
  return true;
}

bool XPS_ArcSegment::AppendUniformPoints(const XpsPoint& current, const AffineMatrix& transform,
                                         Vector_Segment* run) const {
  if (points.empty()) return true;
  zepvector::FlattenArcToSegmentN(current, GetLastPoint(), is_large_arc != 0, sweep_direction, step_count, transform,
                                  run, rotation_angle, size.x, size.y);
  return true;
}

bool XPS_ArcSegment::ClipToEdge(EdgeClipState* state, int edge, double value, const XpsPoint& current,
                                const AffineMatrix& device, SegmentList* target) const {
  if (points.empty()) return true;
  const XpsPoint end = GetLastPoint();
  // An arc without radius or extent is drawn as a line, and cut as one.
  if (size.x == 0 || size.y == 0 || (std::fabs(end.x - current.x) < kEdgeTolerance &&
                                     std::fabs(end.y - current.y) < kEdgeTolerance))
    return XPS_Segment::ClipToEdge(state, edge, value, current, device, target);

  // The centre form turns the cut into a question of angles along the sweep. It is worked out in
  // the segment's own space, not in device space.
  const zepvector::ArcCenterParams c = zepvector::ArcEndpointToCenter(ArcParams(current, *this));
  const double phi = c.rotation * M_PI / 180;
  // The ellipse in device space: P(t) = O + A cos t + B sin t.
  const XpsPoint o = device.Apply({c.centerX, c.centerY});
  const XpsPoint ga{c.radiusX * std::cos(phi), c.radiusX * std::sin(phi)};
  const XpsPoint gb{-c.radiusY * std::sin(phi), c.radiusY * std::cos(phi)};
  // The half axes are directions, so they take just the linear part of the matrix; the translation
  // is already in o.
  const XpsPoint a{device.m11 * ga.x + device.m21 * ga.y, device.m12 * ga.x + device.m22 * ga.y};
  const XpsPoint b{device.m11 * gb.x + device.m21 * gb.y, device.m12 * gb.x + device.m22 * gb.y};
  auto device_at = [&](double degrees) {
    const double t = degrees * M_PI / 180;
    return Add(o, Add(Scale(a, std::cos(t)), Scale(b, std::sin(t))));
  };
  // Along the arc the coordinate is qa cos t + qb sin t, which equals rho cos(t - base). A circle
  // of radius 10 about the origin with a y edge at 5 has base 90 and spread 60, so it crosses at
  // 30 and 150 degrees.
  const double qa = Across(edge, a), qb = Across(edge, b), q = value - Across(edge, o);
  const double rho = std::sqrt(qa * qa + qb * qb);
  // Crossings as fractions of the sweep, strictly inside it.
  double s[3] = {0};
  int n = 0;
  // If q reaches rho in size, the edge misses the ellipse or merely touches it, and there is
  // nothing to cut. The test also keeps acos within its domain.
  if (rho > 0 && std::fabs(q) < rho && c.sweepAngle != 0) {
    const double base = std::atan2(qb, qa) * 180 / M_PI, spread = std::acos(q / rho) * 180 / M_PI;
    for (double theta : {base - spread, base + spread}) {
      // The angle is measured from the start in the direction of the sweep and wrapped into 0 to
      // 360. For start 0 and sweep 180, crossings at 30 and 150 become 1/6 and 5/6.
      double f = std::fmod((theta - c.startAngle) * (c.sweepAngle > 0 ? 1 : -1), 360.0);
      if (f < 0) f += 360;
      const double frac = f / std::fabs(c.sweepAngle);
      // The ends themselves are excluded, as they would produce parts of no length.
      if (frac > 0 && frac < 1) s[n++] = frac;
    }
    // A backward sweep meets the crossings in the opposite order: from 180 by -180, the angles 30
    // and 150 give 5/6 and 1/6.
    if (n == 2 && s[0] > s[1]) std::swap(s[0], s[1]);
  }
  auto keep_part = [&](double f0, double f1, bool whole, bool connect) {
    zepvector::ArcCenterParams part = c;
    part.startAngle = c.startAngle + c.sweepAngle * f0;
    part.sweepAngle = c.sweepAngle * (f1 - f0);
    // A part needs its own flags, since half of a 270 degree arc spans 135 and is no longer a
    // large arc. The end points come out in the segment's space, so no inverse matrix is involved.
    const zepvector::ArcEndpointParams e = zepvector::ArcCenterToEndpoints(part);
    const XpsPoint start = whole ? current : XpsPoint{e.startX, e.startY};
    if (!EnterPart(state, start, connect, target)) return false;
    auto arc = XPS_ArcSegment::New();
    if (!arc) return false;
    arc->is_stroked = is_stroked;
    if (whole) {
      arc->size = size;
      arc->rotation_angle = rotation_angle;
      arc->is_large_arc = is_large_arc;
      arc->sweep_direction = sweep_direction;
    } else {
      arc->size = {e.radiusX, e.radiusY};
      arc->rotation_angle = e.rotation;
      arc->is_large_arc = e.isLargeArc;
      arc->sweep_direction = e.sweepDirection;
    }
    if (!arc->AppendPoint(whole ? end : XpsPoint{e.endX, e.endY})) return false;
    target->push_back(std::move(arc));
    return true;
  };
  if (n == 0) {
    const int s0 = ClassifyAgainstEdge(edge, value, device.Apply(current));
    const int s1 = ClassifyAgainstEdge(edge, value, device.Apply(end));
    // Here the middle of the arc itself is tested, as an arc has no control points to stand in for
    // it.
    const bool middle = ClassifyAgainstEdge(edge, value, device_at(c.startAngle + c.sweepAngle / 2)) == kInside;
    switch (WholeCurve(s0, s1, middle)) {
      case Whole::kKeep:
        return keep_part(0, 1, true, false);
      case Whole::kLineToEnd:
        return LineToEnd(state, end, is_stroked, target);
      case Whole::kDrop:
        return true;
    }
  }
  double f[4] = {0};
  for (int k = 0; k < n; ++k) f[k + 1] = s[k];
  f[n + 1] = 1;
  for (int k = 0; k <= n; ++k) {
    // The side is judged halfway through the part's angles. With cuts at 1/6 and 5/6 of a 180
    // degree sweep from 0, the middle part is tested at 90 degrees.
    const double middle = c.startAngle + c.sweepAngle * (f[k] + f[k + 1]) / 2;
    if (ClassifyAgainstEdge(edge, value, device_at(middle)) != kOutside && !keep_part(f[k], f[k + 1], false, k > 0))
      return false;
  }
  return true;
}

}  // namespace zepxps
