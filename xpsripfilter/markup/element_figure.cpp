// Path figures: polygons for filling and stroking, bounds, the rectangle
// test, the cut to a clip rectangle and the sideways offset of the outline.
#include <cmath>

#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepxps {

using zepvector::Vector_PolygonInternal;
using zepvector::Vector_Segment;

std::unique_ptr<XPS_Element> XPS_PathFigure::Clone(int) const {
  auto copy = Create();
  if (!copy) return nullptr;
  copy->is_closed = is_closed;
  copy->is_filled = is_filled;
  copy->start = start;
  // Room is reserved up front so that emplace_back need not grow the list while it holds a
  // released, unowned pointer.
  copy->segments.reserve(segments.size());
  for (const auto& s : segments) {
    std::unique_ptr<XPS_Element> c = s->Clone(0);
    if (!c) return nullptr;
    copy->segments.emplace_back(static_cast<XPS_Segment*>(c.release()));
  }
  return copy;
}

// Groups neighbouring segments with the same stroke flag into runs, since a Vector_Segment carries
// one flag for all its points. Returns null on failure, with the polygon and the unfinished run
// deleted; a figure without segments gives a polygon without runs.
Vector_PolygonInternal* CreateFigurePolygon(const XPS_PathFigure& figure, const AffineMatrix& device,
                                            const AffineMatrix& transform) {
  Vector_PolygonInternal* polygon = Vector_PolygonInternal::Create(figure.is_closed != 0, figure.is_filled != 0);
  if (!polygon || figure.segments.empty()) return polygon;
  auto fail = [polygon](Vector_Segment* run) {
    delete run;
    delete polygon;
    return nullptr;
  };

  XpsPoint current = figure.start;
  Vector_Segment* run = nullptr;
  uint8_t run_stroked = 0;
  for (const auto& segment : figure.segments) {
    // The finished run now belongs to the polygon, so the pointer is cleared: fail() would
    // otherwise delete it twice. The next run starts at the current point, which keeps the outline
    // connected.
    if (run && segment->is_stroked != run_stroked) {
      Vector_PolygonInternal::AddSegment(run, polygon);
      run = nullptr;
    }
    if (!run) {
      run_stroked = segment->is_stroked;
      run = Vector_Segment::CreateAt(run_stroked != 0, transform.Apply(current));
      if (!run) return fail(nullptr);
    }
    // The current point is passed untransformed, in the figure's own coordinates, together with
    // both matrices.
    if (!segment->AppendPoints(current, device, transform, run)) return fail(run);
    current = segment->GetLastPoint();
  }

  // Always closed for filling; the closing edge is stroked only when the
  // figure is closed.
  const XpsPoint& s = figure.start;
  const bool back_at_start = current == s;
  // The closing edge can extend the last run only if their stroke flags agree. A closed figure
  // ending in a stroked run (1 == 1) just gains the start point; an open one (1 against 0) gets a
  // separate unstroked run from the last point to the start.
  if (run_stroked == figure.is_closed) {
    if (!back_at_start) Vector_Segment::AddTransformedPoint(transform, s, run, 1);
    Vector_PolygonInternal::AddSegment(run, polygon);
  } else {
    Vector_PolygonInternal::AddSegment(run, polygon);
    if (!back_at_start) {
      Vector_Segment* closing = Vector_Segment::Create(figure.is_closed != 0);
      if (!closing) {
        delete polygon;
        return nullptr;
      }
      Vector_Segment::AddTransformedPoint(transform, current, closing, 1);
      Vector_Segment::AddTransformedPoint(transform, s, closing, 1);
      Vector_PolygonInternal::AddSegment(closing, polygon);
    }
  }
  return polygon;
}

// The closing edge needs no step of its own, because a box that holds both its ends holds the
// line. A figure without segments gives the empty bounds, as its start point alone is not counted.
BoundsRecord GetFigureBounds(const XPS_PathFigure& figure, const AffineMatrix& matrix) {
  BoundsRecord b = EmptyBounds();
  XpsPoint current = figure.start;
  for (const auto& segment : figure.segments) {
    b.Merge(segment->GetSegmentBounds(current, matrix));
    current = segment->GetLastPoint();
  }
  return b;
}

// Tests the figure after the matrix, so a rectangle turned by 45 degrees fails. From (0,0) through
// (10,0), (10,5) and (0,5) the steps are w = 10, h = 5, w = -10, and the last point shares x with
// the start, so it passes without an explicit closing point.
bool IsRectangleFigure(const XPS_PathFigure& figure, const AffineMatrix& m) {
  for (const auto& segment : figure.segments)
    if (!segment->IsPolyLine()) return false;
  const XpsPoint start = m.Apply(figure.start);
  XpsPoint prev = start;
  enum { kNone, kVertical, kHorizontal } last = kNone;
  bool have_w = false, have_h = false;
  double w = 0, h = 0;
  for (const auto& segment : figure.segments) {
    for (const XpsPoint& q : segment->points) {
      const XpsPoint p = m.Apply(q);
      const double dx = p.x - prev.x, dy = p.y - prev.y;
      // The comparisons are exact, with no tolerance. A repeated point has dx and dy both 0 and
      // counts as a vertical step.
      if (dx == 0) {
        if (last == kVertical) return false;
        // Each vertical step undoes the one before it.
        if (have_h && dy != -h) return false;
        h = dy;
        have_h = true;
        last = kVertical;
      } else if (dy == 0) {
        if (last == kHorizontal) return false;
        if (have_w && dx != -w) return false;
        w = dx;
        have_w = true;
        last = kHorizontal;
      } else {
        return false;
      }
      prev = p;
    }
  }
  // The implied closing edge must run along an axis too. Two sides alone, ending at (10,5) from
  // (0,0), fail here.
  return prev.x - start.x == 0 || prev.y - start.y == 0;
}

namespace {

// One edge pass: the figure's pieces on the kept side, as a new figure.
bool ClipFigureToEdge(const XPS_PathFigure& source, const XPS_PathFigure& f, int edge, double value,
                      const AffineMatrix& m, std::unique_ptr<XPS_PathFigure>* out) {
  auto n = XPS_PathFigure::Create();
  if (!n) return false;
  // Sides are judged in the matrix's target space, where the edge value lies, while the new figure
  // stays in source coordinates. The caller must pass at least one segment, since back() is read
  // here.
  const XpsPoint s = m.Apply(f.start);
  const XpsPoint e = m.Apply(f.segments.back()->GetLastPoint());
  const int u = ClassifyAgainstEdge(edge, value, s), w = ClassifyAgainstEdge(edge, value, e);
  bool started = false;
  if (u == kInside || (u == kOnEdge && w == kOnEdge)) {
    n->start = f.start;
    started = true;
  } else if (w == kInside) {
    started = true;  // the start point comes from the closing line
  }
  XpsPoint current = f.start;
  for (const auto& segment : f.segments) {
    EdgeClipState state;
    state.started = started;
    if (!segment->ClipToEdge(&state, edge, value, current, m, &n->segments)) return false;
    // When the figure starts on the dropped side, the first piece that survives supplies the new
    // start point.
    if (!started && !n->segments.empty()) {
      n->start = state.first;
      started = true;
    }
    current = segment->GetLastPoint();
  }
  const AffineMatrix back = zepvector::InvertMatrix(m);
  // Where the closing line, from last point to start, meets the edge, mapped back to the figure's
  // coordinates. It is used only when the two ends lie on different sides or one is on the edge.
  const XpsPoint c = back.Apply(EdgeCrossingPoint(edge, value, e, s));
  if ((u == kInside && (w == kOnEdge || w == kOutside)) || (u == kOnEdge && w == kOutside)) {
    auto closing = XPS_PolyLineSegment::Create();
    if (!closing || !closing->AppendPoint(c)) return false;
    // The flag comes from the original figure: the result of an earlier pass does not carry
    // is_closed yet.
    closing->is_stroked = source.is_closed;
    n->segments.push_back(std::move(closing));
  } else if ((u == kOnEdge && w == kInside) || (u == kOutside && w == kInside)) {
    n->start = c;
  }
  *out = std::move(n);
  return true;
}

bool NeedsCorner(const XpsPoint& a, const XpsPoint& b, double d) {
  const double la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
  // A direction without length has no heading, so no corner can be formed with it.
  if (la == 0 || lb == 0) return false;
  if (a.x / la == b.x / lb && a.y / la == b.y / lb) return false;
  // The cross product's sign tells the turn, and a corner is needed where the offset lines part.
  // Turning from (1,0) to (0,1) gives 1, so d = -2 needs a corner and d = 2 does not.
  return (b.y * a.x - b.x * a.y) * d < 0;
}

XpsPoint UnitOf(const XpsPoint& a) {
  const double l = std::sqrt(a.x * a.x + a.y * a.y);
  return l == 0 ? XpsPoint{} : XpsPoint{a.x / l, a.y / l};
}

XpsPoint FigureCornerPoint(double d, const XpsPoint& a, const XpsPoint& p, const XpsPoint& b) {
  const XpsPoint ua = UnitOf(a), ub = UnitOf(b);
  double k;
  // k is how far the meeting point of the two offset lines lies along the first direction. For
  // (1,0) then (0,1) with d = -2, k is 2 and the corner is p + (2,-2). The second form serves when
  // the x parts cancel and the first would divide by zero.
  if (ua.x + ub.x != 0) {
    k = -(ub.y - ua.y) * d / (ua.x + ub.x);
  } else if (ua.y + ub.y != 0) {
    k = -(ua.x - ub.x) * d / (ua.y + ub.y);
  } else {
    return {p.x + d * a.x, p.y + d * a.y};
  }
  if (std::fabs(k) > std::fabs(d)) k = d;
  return {p.x + d * -ua.y + k * ua.x, p.y + d * ua.x + k * ua.y};
}

XpsPoint MovedAlongNormal(const XpsPoint& p, const XpsPoint& direction, double d) {
  const XpsPoint u = UnitOf(direction);
  return {p.x + d * -u.y, p.y + d * u.x};
}

// A stroke-less pool poly-line through the points.
bool AppendLine(SegmentList* list, std::initializer_list<XpsPoint> points) {
  auto line = XPS_PolyLineSegment::Create();
  if (!line) return false;
  line->is_stroked = 0;
  for (const XpsPoint& p : points)
    if (!line->AppendPoint(p)) return false;
  list->push_back(std::move(line));
  return true;
}

}  // namespace

// Cuts a clone against the four edges in turn, each pass working on the last one's result. True
// with a null out means nothing was left, or there was nothing to cut; false means a step failed.
// The source figure is not changed.
bool ClipFigureToRectangle(const XPS_PathFigure& figure, const BoundsRecord& r, const AffineMatrix& m,
                           std::unique_ptr<XPS_PathFigure>* out) {
  out->reset();
  std::unique_ptr<XPS_Element> copy = figure.Clone(0);
  if (!copy) return false;
  std::unique_ptr<XPS_PathFigure> f(static_cast<XPS_PathFigure*>(copy.release()));
  if (f->segments.empty()) return true;
  const struct {
    int edge;
    double value;
  } passes[] = {{kEdgeMinY, r.minY}, {kEdgeMaxY, r.maxY}, {kEdgeMinX, r.minX}, {kEdgeMaxX, r.maxX}};
  for (const auto& pass : passes) {
    std::unique_ptr<XPS_PathFigure> next;
    if (!ClipFigureToEdge(figure, *f, pass.edge, pass.value, m, &next)) return false;
    f = std::move(next);
    // Stopping here also keeps the next pass from reading the last segment of an empty list.
    if (f->segments.empty()) return true;
  }
  // The passes build new figures without these flags, so they are restored at the end.
  f->is_closed = figure.is_closed;
  f->is_filled = figure.is_filled;
  *out = std::move(f);
  return true;
}

// Moves the outline sideways by d along (-y, x) of each direction: a line heading along (1,0) with
// d = 2 shifts by (0,2). Corners are inserted between segments where the moved pieces would part.
bool OffsetFigure(XPS_PathFigure* f, const AffineMatrix& m, double d) {
  if (f->segments.empty()) return true;
  SegmentList list;
  XpsPoint c = f->start, p;
  for (const auto& s : f->segments) {
    const XpsPoint q = s->StartDirection(c);
    if (NeedsCorner(p, q, d) && !AppendLine(&list, {FigureCornerPoint(d, p, c, q)})) return false;
    if (std::unique_ptr<XPS_Segment> o = s->Offset(c, m, d)) list.push_back(std::move(o));
    // Direction and end point are taken from the unmoved segment, so offsets do not build up along
    // the outline.
    p = s->EndDirection(c);
    c = s->GetLastPoint();
  }
  const XpsPoint e = f->segments.back()->GetLastPoint();
  XpsPoint s = f->start;
  const XpsPoint q0 = f->segments.front()->StartDirection(s);
  if (e == s) {
    // The corner point already lies on both offset lines: it is not moved
    // again along the first segment's normal.
    s = NeedsCorner(p, q0, d) ? FigureCornerPoint(d, p, s, q0) : MovedAlongNormal(s, q0, d);
  } else {
    const XpsPoint v{s.x - e.x, s.y - e.y};
    if (NeedsCorner(p, v, d) && !AppendLine(&list, {FigureCornerPoint(d, p, e, v)})) return false;
    // Moving the origin yields the bare shift, which is then applied to both ends of the closing
    // line.
    const XpsPoint n = MovedAlongNormal({0, 0}, v, d);
    if (!AppendLine(&list, {{e.x + n.x, e.y + n.y}, {s.x + n.x, s.y + n.y}})) return false;
    s = NeedsCorner(v, q0, d) ? FigureCornerPoint(d, v, s, q0) : MovedAlongNormal(s, q0, d);
  }
  // The figure is replaced only after every step has succeeded, so an early false leaves its
  // segments and start as they were.
  f->segments = std::move(list);
  f->start = s;
  return true;
}

}  // namespace zepxps
