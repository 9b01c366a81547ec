// The engine's stroking and filling of paths. A path becomes the pixels it
// covers, as spans per row: fills by a scan line through the pixel centres
// (integer points in device space; an edge's top row counts, its bottom row
// not, and a span runs from its left crossing to before its right one);
// wide lines as the union of their pieces (segment quads, joins, caps),
// filled the same way; cosmetic lines one pixel wide, each segment without
// its last pixel. The spans are then painted through the clip with the
// brush by the mix, each pixel once.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/engine_internal.h"
#include "platform/gdi/engine_paths_internal.h"

namespace {

using namespace ze::gdi::detail;

struct P {
  double x, y;
};
using Polygon = std::vector<P>;

// The covered pixels of rows [area.top, area.bottom), columns inside area.
class Coverage {
 public:
  explicit Coverage(const RECTL& area) : area_(area) {}
  // Narrows the area to what the figures can reach, before anything is
  // added: a small path on a large band keeps rows for itself only.
  void Open(const std::vector<ze::gdi::detail::Polyline>& lines, double margin) {
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const auto& line : lines)
      for (POINTFIX q : line.points)
        l = std::min(l, q.x / 16.0), r = std::max(r, q.x / 16.0), t = std::min(t, q.y / 16.0), b = std::max(b, q.y / 16.0);
    if (l > r) {
      area_ = {};
    } else {
      auto clampTo = [](double v) { return static_cast<LONG>(std::clamp(v, -2e9, 2e9)); };
      area_ = Intersect(area_, {clampTo(std::floor(l - margin)), clampTo(std::floor(t - margin)),
                                clampTo(std::ceil(r + margin) + 1), clampTo(std::ceil(b + margin) + 1)});
    }
    rows_.assign(Empty(area_) ? 0 : area_.bottom - area_.top, {});
  }
  const RECTL& Area() const { return area_; }
  void Add(int64_t y, int64_t x0, int64_t x1) {
    if (y < area_.top || y >= area_.bottom) return;
    x0 = std::max<int64_t>(x0, area_.left), x1 = std::min<int64_t>(x1, area_.right);
    if (x0 >= x1) return;
    rows_[y - area_.top].push_back({static_cast<LONG>(x0), static_cast<LONG>(x1)});
    // Many pieces over the same rows are merged as they come, so memory
    // follows the area, not the number of pieces.
    if (++spans_ > 4 * rows_.size() + (1u << 20)) {
      Normalise();
      spans_ = 0;
      for (const auto& row : rows_) spans_ += row.size();
    }
  }
  // Sorts each row and merges what overlaps or touches.
  void Normalise() {
    for (auto& row : rows_) {
      if (row.size() < 2) continue;
      std::sort(row.begin(), row.end());
      size_t k = 0;
      for (size_t i = 1; i < row.size(); ++i) {
        if (row[i].first <= row[k].second)
          row[k].second = std::max(row[k].second, row[i].second);
        else
          row[++k] = row[i];
      }
      row.resize(k + 1);
    }
  }
  const std::vector<std::pair<LONG, LONG>>& Row(LONG y) const { return rows_[y - area_.top]; }
  // The bounds of what is covered (empty when nothing is).
  RECTL Bounds() const {
    RECTL b{area_.right, area_.bottom, area_.left, area_.top};
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].empty()) continue;
      const LONG y = area_.top + static_cast<LONG>(i);
      b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
      b.left = std::min(b.left, rows_[i].front().first), b.right = std::max(b.right, rows_[i].back().second);
    }
    return Empty(b) ? RECTL{} : b;
  }

 private:
  RECTL area_;
  std::vector<std::vector<std::pair<LONG, LONG>>> rows_;
  size_t spans_ = 0;
};

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int dir;
};

// Scan-converts polygons: winding counts nonzero, alternate odd.
void FillPolygons(const std::vector<Polygon>& polygons, bool winding, Coverage* out) {
  std::vector<Edge> edges;
  for (const Polygon& poly : polygons) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const P a = poly[i], b = poly[(i + 1) % poly.size()];
      if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
      edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  double top = edges.front().y0, bottom = edges.front().y1;
  for (const Edge& e : edges) bottom = std::max(bottom, e.y1);
  const RECTL& area = out->Area();
  const int64_t y0 = std::max<int64_t>(area.top, static_cast<int64_t>(std::ceil(std::max(top, -4e18))));
  const int64_t y1 = std::min<int64_t>(area.bottom, static_cast<int64_t>(std::ceil(std::min(bottom, 4e18))));
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  size_t next = 0;
  for (int64_t y = y0; y < y1; ++y) {
    const double yc = static_cast<double>(y);
    while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [yc](const Edge* e) { return e->y1 <= yc; }),
                 active.end());
    crossings.clear();
    for (const Edge* e : active)
      if (e->y0 <= yc) crossings.push_back({e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += crossings[i].second;
      const bool inside = winding ? count != 0 : (i % 2) == 0;
      if (!inside) continue;
      const double xa = std::clamp(crossings[i].first, -4e18, 4e18);
      const double xb = std::clamp(crossings[i + 1].first, -4e18, 4e18);
      out->Add(y, static_cast<int64_t>(std::ceil(xa)), static_cast<int64_t>(std::ceil(xb)));
    }
  }
}

P ToPixels(POINTFIX q) { return {q.x / 16.0, q.y / 16.0}; }

// The part [t0, t1] of the segment a-b inside `area` grown by `margin`;
// false when none is.
bool ClipRange(P a, P b, const RECTL& area, double margin, double* t0, double* t1) {
  *t0 = 0, *t1 = 1;
  const double d[2] = {b.x - a.x, b.y - a.y}, lo[2] = {area.left - margin, area.top - margin};
  const double hi[2] = {area.right + margin, area.bottom + margin}, at[2] = {a.x, a.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (at[k] < lo[k] || at[k] > hi[k]) return false;
      continue;
    }
    double u0 = (lo[k] - at[k]) / d[k], u1 = (hi[k] - at[k]) / d[k];
    if (u0 > u1) std::swap(u0, u1);
    *t0 = std::max(*t0, u0), *t1 = std::min(*t1, u1);
  }
  return *t0 <= *t1;
}

// The pieces of a wide line, each scan-converted as it comes: the stroke
// is their union. Pieces wholly outside the area are dropped.
class Pieces {
 public:
  explicit Pieces(Coverage* out) : out_(out) {}
  void Add(Polygon poly) {
    if (poly.size() < 3) return;
    const RECTL& a = out_->Area();
    double l = poly[0].x, r = l, t = poly[0].y, b = t;
    for (const P& p : poly) l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
    if (r < a.left - 1 || l > a.right + 1 || b < a.top - 1 || t > a.bottom + 1) return;
    one_[0] = std::move(poly);
    FillPolygons(one_, true, out_);
  }
  void Circle(P c, double r) {
    // Enough sides that no side strays more than the flatness from the arc.
    const double tol = ze::gdi::kFlatnessFix / 16.0;
    int n = r <= tol ? 8 : static_cast<int>(std::ceil(M_PI / std::acos(1 - tol / r)));
    n = std::clamp(n, 8, 256);  // within the flatness up to a radius of some 3000 pixels
    Polygon poly;
    for (int i = 0; i < n; ++i) poly.push_back({c.x + r * std::cos(2 * M_PI * i / n), c.y + r * std::sin(2 * M_PI * i / n)});
    Add(std::move(poly));
  }

 private:
  Coverage* out_;
  std::vector<Polygon> one_ = std::vector<Polygon>(1);
};

struct Pen {
  double half;  // half the width, pixels
  ULONG join, cap;
  double miterLimit;
};

// One open or closed run of points as pieces.
void WidenRun(const std::vector<P>& run, bool closed, const Pen& pen, Pieces* out) {
  std::vector<P> pts;
  for (const P& p : run)
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
  if (closed && pts.size() > 2 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) pts.pop_back();
  closed = closed && pts.size() > 2;
  const double h = pen.half;
  if (pts.size() == 1) {
    if (pen.cap == ENDCAP_ROUND) out->Circle(pts[0], h);
    if (pen.cap == ENDCAP_SQUARE)
      out->Add({{pts[0].x - h, pts[0].y - h}, {pts[0].x + h, pts[0].y - h}, {pts[0].x + h, pts[0].y + h},
                {pts[0].x - h, pts[0].y + h}});
    return;
  }
  const size_t segments = closed ? pts.size() : pts.size() - 1;
  auto dir = [&](size_t i) {
    const P a = pts[i % pts.size()], b = pts[(i + 1) % pts.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return P{(b.x - a.x) / len, (b.y - a.y) / len};
  };
  for (size_t i = 0; i < segments; ++i) {
    P a = pts[i], b = pts[(i + 1) % pts.size()];
    const P d = dir(i), n{-d.y * h, d.x * h};
    if (!closed && pen.cap == ENDCAP_SQUARE) {
      if (i == 0) a = {a.x - d.x * h, a.y - d.y * h};
      if (i + 1 == segments) b = {b.x + d.x * h, b.y + d.y * h};
    }
    out->Add({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}});
  }
  if (!closed && pen.cap == ENDCAP_ROUND) {
    out->Circle(pts.front(), h);
    out->Circle(pts.back(), h);
  }
  // Joins at every inner vertex, and for a closed run at its start too.
  const size_t first = closed ? 0 : 1, last = closed ? pts.size() : pts.size() - 1;
  for (size_t v = first; v < last; ++v) {
    const P c = pts[v];
    if (pen.join == JOIN_ROUND) {
      out->Circle(c, h);
      continue;
    }
    const P d1 = dir(v + pts.size() - 1), d2 = dir(v);
    for (int side : {1, -1}) {
      const P a{c.x - side * d1.y * h, c.y + side * d1.x * h}, b{c.x - side * d2.y * h, c.y + side * d2.x * h};
      const double cross = d1.x * d2.y - d1.y * d2.x;
      if (pen.join == JOIN_MITER && std::fabs(cross) > 1e-12) {
        // The outer edges meet ahead of a along d1.
        const double t = ((b.x - a.x) * d2.y - (b.y - a.y) * d2.x) / cross;
        const P m{a.x + d1.x * t, a.y + d1.y * t};
        if (t > 0 && std::hypot(m.x - c.x, m.y - c.y) <= pen.miterLimit * h) {
          out->Add({c, a, m, b});
          continue;
        }
      }
      out->Add({c, a, b});
    }
  }
}

// The dashes of a run: pieces of it `on` by the style, lengths in pixels.
struct Dasher {
  std::vector<double> style;  // dash, gap, dash ... (a gap first: starts at index 1)
  double total = 0;
  size_t index = 0;
  double left = 0;  // of the current entry

  bool On() const { return index % 2 == 0; }
  void Start(double offset) {
    total = 0;
    for (double s : style) total += s;
    index = 0;
    left = style.empty() ? 0 : style[0];
    if (total <= 0) return;
    Advance(0);  // past entries of no length
    offset = std::fmod(offset, total);
    while (offset > 0) {
      const double step = std::min(offset, left);
      offset -= step;
      Advance(step);
    }
  }
  void Advance(double step) {
    if (step > left + total) step = left + std::fmod(step - left, total);  // whole periods change nothing
    left -= step;
    while (left <= 1e-9) {
      index = (index + 1) % style.size();
      left += style[index];
    }
  }
};

void DashRun(const std::vector<P>& pts, bool closed, const Pen& pen, Dasher* dash, const RECTL& area,
             Pieces* out) {
  // Only the parts of segments near the area make dashes; the rest only
  // moves the style on.
  const double margin = pen.half * std::max(1.5, pen.miterLimit) + 2;
  std::vector<P> piece;
  bool joined = false;  // the piece runs on from the previous segment's end
  const size_t segments = closed ? pts.size() : pts.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    const P a0 = pts[i], b = pts[(i + 1) % pts.size()];
    const double full = std::hypot(b.x - a0.x, b.y - a0.y);
    const P d{(b.x - a0.x) / full, (b.y - a0.y) / full};
    double t0, t1;
    if (!ClipRange(a0, b, area, margin, &t0, &t1)) {
      if (piece.size() > 1) WidenRun(piece, false, pen, out);
      piece.clear(), joined = false;
      dash->Advance(full);
      continue;
    }
    if (t0 > 0 || !joined) {
      if (piece.size() > 1) WidenRun(piece, false, pen, out);
      piece.clear();
      dash->Advance(full * t0);
    }
    P a = t0 > 0 ? P{a0.x + d.x * full * t0, a0.y + d.y * full * t0} : a0;
    const P end = t1 < 1 ? P{a0.x + d.x * full * t1, a0.y + d.y * full * t1} : b;
    if (dash->On() && piece.empty()) piece.push_back(a);
    double len = full * (t1 - t0);
    while (len > 0) {
      const double step = std::min(len, dash->left);
      a = step == len ? end : P{a.x + d.x * step, a.y + d.y * step};
      len -= step;
      const bool was = dash->On();
      if (was) piece.push_back(a);
      dash->Advance(step);
      if (was && !dash->On()) {
        WidenRun(piece, false, pen, out);
        piece.clear();
      } else if (!was && dash->On()) {
        piece = {a};
      }
    }
    joined = t1 >= 1;
    if (!joined) {
      if (piece.size() > 1) WidenRun(piece, false, pen, out);
      piece.clear();
      dash->Advance(full * (1 - t1));
    }
  }
  if (piece.size() > 1) WidenRun(piece, false, pen, out);
}

std::vector<P> Distinct(const Polyline& line) {
  std::vector<P> pts;
  for (POINTFIX q : line.points) {
    const P p = ToPixels(q);
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
  }
  if (line.closed && pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) pts.pop_back();
  return pts;
}

void GeometricStroke(const std::vector<Polyline>& lines, const LINEATTRS& la, XFORMOBJ* xform, Coverage* out) {
  const XFORML m = XformOf(xform);
  const double scale = std::sqrt(std::fabs(static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21));
  Pen pen{std::max(0.5, std::fabs(static_cast<double>(la.elWidth.e)) * scale) / 2, la.iJoin, la.iEndCap,
          std::max(1.0, static_cast<double>(la.eMiterLimit))};
  Dasher dash;
  if ((la.fl & LA_STYLED) && la.cstyle && la.pstyle) {
    if (la.fl & LA_STARTGAP) dash.style.push_back(0);
    for (ULONG i = 0; i < la.cstyle; ++i) dash.style.push_back(std::fabs(static_cast<double>(la.pstyle[i].e)) * scale);
    if (dash.style.size() % 2) dash.style.push_back(0);  // dash entries and gap entries pair up
    double total = 0;
    for (double s : dash.style) total += s;
    if (!(total >= 1.0 / 16)) dash.style.clear();  // a period under the point grid draws solid
  }
  if (!dash.style.empty()) dash.Start(std::fabs(static_cast<double>(la.elStyleState.e)) * scale);
  Pieces pieces(out);
  for (const Polyline& line : lines) {
    const std::vector<P> pts = Distinct(line);
    if (pts.empty()) continue;
    if (dash.style.empty() || pts.size() == 1)
      WidenRun(pts, line.closed && pts.size() > 2, pen, &pieces);
    else
      DashRun(pts, line.closed, pen, &dash, out->Area(), &pieces);
  }
}

// One-pixel lines. The style counts pixels along each segment's major axis
// (one style unit a pixel) and runs on across segments and figures.
void CosmeticStroke(const std::vector<Polyline>& lines, const LINEATTRS* la, Coverage* out) {
  std::vector<LONG> style;
  bool alternate = false, startGap = false;
  if (la) {
    alternate = la->fl & LA_ALTERNATE;
    startGap = la->fl & LA_STARTGAP;
    if ((la->fl & LA_STYLED) && la->cstyle && la->pstyle)
      for (ULONG i = 0; i < la->cstyle; ++i) style.push_back(std::max<LONG>(0, la->pstyle[i].l));
  }
  // An odd array runs twice, dashes and gaps swapping roles the second time.
  if (style.size() % 2) style.insert(style.end(), style.begin(), style.end());
  int64_t total = 0;
  for (LONG s : style) total += s;
  if (!total) style.clear();
  int64_t phase = la ? (static_cast<ULONG>(la->elStyleState.l) >> 16) : 0;
  if (total) phase %= total;
  auto on = [&](int64_t at) {
    if (alternate) return (at & 1) == 0;
    if (style.empty()) return true;
    int64_t p = at % total;
    size_t i = 0;
    while (p >= style[i]) p -= style[i++];
    return (i % 2 == 0) != startGap;
  };
  auto round = [](FIX v) { return static_cast<int64_t>(((static_cast<int64_t>(v) >> 3) + 1) >> 1); };
  for (const Polyline& line : lines) {
    std::vector<POINTFIX> pts = line.points;
    if (line.closed && pts.size() > 1) pts.push_back(pts.front());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const int64_t x0 = round(pts[i].x), y0 = round(pts[i].y), x1 = round(pts[i + 1].x), y1 = round(pts[i + 1].y);
      const int64_t dx = x1 - x0, dy = y1 - y0, steps = std::max(std::llabs(dx), std::llabs(dy));
      // Only the steps that reach the area are walked.
      double t0, t1;
      if (!steps || !ClipRange({double(x0), double(y0)}, {double(x1), double(y1)}, out->Area(), 2, &t0, &t1)) {
        phase += steps;
        continue;
      }
      const int64_t k0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(t0 * steps)) - 1);
      const int64_t k1 = std::min<int64_t>(steps, static_cast<int64_t>(std::ceil(t1 * steps)) + 1);
      phase += k0;
      // The minor coordinate rounded to the nearest, halves away from the start.
      for (int64_t k = k0; k < steps; ++k, ++phase) {
        if (k >= k1) {
          phase += steps - k;
          break;
        }
        if (!on(phase)) continue;
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        const int64_t num = 2 * k * std::llabs(minor) + std::llabs(major);
        const int64_t offset = (minor < 0 ? -1 : 1) * (num / (2 * std::llabs(major)));
        const int64_t x = xMajor ? x0 + (dx < 0 ? -k : k) : x0 + offset;
        const int64_t y = xMajor ? y0 + offset : y0 + (dy < 0 ? -k : k);
        out->Add(y, x, x + 1);
      }
    }
  }
}

// What a call may cover: the target, within the clip's bounds.
RECTL Limit(const SURFOBJ* target, const CLIPOBJ* clip) {
  RECTL area{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy};
  if (clip && clip->iDComplexity != DC_TRIVIAL) area = Intersect(area, clip->rclBounds);
  return area;
}

bool FillCoverage(PATHOBJ* path, FLONG options, Coverage* out) {
  std::vector<ze::gdi::detail::Polyline> lines;
  if (!FlattenPath(path, &lines)) return false;
  out->Open(lines, 1);
  std::vector<Polygon> polygons;
  for (const auto& line : lines) {  // every figure is closed for a fill
    Polygon poly;
    for (POINTFIX q : line.points) poly.push_back(ToPixels(q));
    polygons.push_back(std::move(poly));
  }
  FillPolygons(polygons, options & FP_WINDINGMODE, out);
  out->Normalise();
  return true;
}

bool StrokeCoverage(PATHOBJ* path, XFORMOBJ* xform, const LINEATTRS* line, Coverage* out) {
  std::vector<ze::gdi::detail::Polyline> lines;
  if (!FlattenPath(path, &lines)) return false;
  double margin = 2;
  if (line && (line->fl & LA_GEOMETRIC)) {
    // Half the width, as far as a miter or a square cap's corner reaches.
    const XFORML m = XformOf(xform);
    const double scale = std::sqrt(std::fabs(static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21));
    const double half = std::fabs(static_cast<double>(line->elWidth.e)) * scale / 2;
    margin += half * std::max(1.5, static_cast<double>(line->eMiterLimit));
  }
  out->Open(lines, std::isfinite(margin) ? margin : 4e9);
  if (line && (line->fl & LA_GEOMETRIC))
    GeometricStroke(lines, *line, xform, out);
  else
    CosmeticStroke(lines, line, out);
  out->Normalise();
  return true;
}

// Paints covered pixels inside the clip.
void Paint(const Coverage& cover, CLIPOBJ* clip, SpanPainter& painter) {
  for (const RECTL& v : VisibleRects(clip, cover.Area()))
    for (LONG y = v.top; y < v.bottom; ++y)
      for (const auto& [x0, x1] : cover.Row(y)) painter.Span(y, std::max(x0, v.left), std::min(x1, v.right));
}

BOOL EngineStroke(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                  POINTL* brushOrigin, LINEATTRS* line, MIX mix, RECTL* drawn) {
  SpanPainter painter;
  if (!path || !brush || !painter.Begin(target, brush, brushOrigin, MixRop3(mix))) return FALSE;
  Coverage cover(Limit(target, clip));
  if (!StrokeCoverage(path, xform, line, &cover)) return FALSE;
  *drawn = cover.Bounds();
  Paint(cover, clip, painter);
  return TRUE;
}

BOOL EngineFill(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                FLONG options, RECTL* drawn) {
  SpanPainter painter;
  if (!path || !brush || !painter.Begin(target, brush, brushOrigin, MixRop3(mix))) return FALSE;
  Coverage cover(Limit(target, clip));
  if (!FillCoverage(path, options, &cover)) return FALSE;
  *drawn = cover.Bounds();
  Paint(cover, clip, painter);
  return TRUE;
}

// A refused path drawn as a blit of the brush through a region of the
// pixels it covers inside the clip.
BOOL BlitCoverage(SURFOBJ* target, const Coverage& cover, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                  MIX mix) {
  std::vector<RECTL> rects;
  for (const RECTL& v : VisibleRects(clip, cover.Area()))
    for (LONG y = v.top; y < v.bottom; ++y)
      for (const auto& [x0, x1] : cover.Row(y))
        if (std::max(x0, v.left) < std::min(x1, v.right))
          rects.push_back({std::max(x0, v.left), y, std::min(x1, v.right), y + 1});
  if (rects.empty()) return TRUE;
  CLIPOBJ* region = ze::gdi::MakeClipRegion(rects.data(), static_cast<ULONG>(rects.size()));
  if (!region) return FALSE;
  RECTL bounds = region->rclBounds;
  const ROP4 rop4 = MixRop3(mix) * 0x101u;
  const BOOL r = ze::gdi::DrawBitBlt(target, nullptr, nullptr, region, nullptr, &bounds, nullptr, nullptr, brush,
                                     brushOrigin, rop4);
  EngDeleteClip(region);
  return r;
}

bool Bitmap(const SURFOBJ* s) { return s && s->iType == STYPE_BITMAP; }

}  // namespace

BOOL EngStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  RECTL drawn{};
  const BOOL r = EngineStroke(target, path, clip, xform, brush, brushOrigin, line, mix, &drawn);
  RecordCall(INDEX_DrvStrokePath, MixRop3(mix) * 0x101u, &drawn, r);
  return r;
}

BOOL EngFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) {
  RECTL drawn{};
  const BOOL r = EngineFill(target, path, clip, brush, brushOrigin, mix, options, &drawn);
  RecordCall(INDEX_DrvFillPath, MixRop3(mix) * 0x101u, &drawn, r);
  return r;
}

BOOL EngStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mixFill, FLONG options) {
  RECTL filled{}, stroked{};
  BOOL r = EngineFill(target, path, clip, fill, brushOrigin, mixFill, options, &filled);
  if (r) r = EngineStroke(target, path, clip, xform, stroke, brushOrigin, line, mixFill, &stroked);
  RECTL drawn = filled;
  if (Empty(drawn))
    drawn = stroked;
  else if (!Empty(stroked))
    drawn = {std::min(drawn.left, stroked.left), std::min(drawn.top, stroked.top),
             std::max(drawn.right, stroked.right), std::max(drawn.bottom, stroked.bottom)};
  RecordCall(INDEX_DrvStrokeAndFillPath, MixRop3(mixFill) * 0x101u, &drawn, r);
  return r;
}

namespace ze::gdi {

BOOL DrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                    POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  SetBrushTarget(brush, target);
  auto f = detail::EntryAs<PFN_DrvStrokePath>(detail::HookedEntry(target, HOOK_STROKEPATH, INDEX_DrvStrokePath));
  if (f && f(target, path, clip, xform, brush, brushOrigin, line, mix)) return TRUE;
  if (!f && Bitmap(target)) return EngStrokePath(target, path, clip, xform, brush, brushOrigin, line, mix);
  if (!target || !path || !brush) return FALSE;
  Coverage cover(Limit(target, clip));
  if (!StrokeCoverage(path, xform, line, &cover)) return FALSE;
  return BlitCoverage(target, cover, clip, brush, brushOrigin, mix);
}

BOOL DrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options) {
  SetBrushTarget(brush, target);
  auto f = detail::EntryAs<PFN_DrvFillPath>(detail::HookedEntry(target, HOOK_FILLPATH, INDEX_DrvFillPath));
  if (f && f(target, path, clip, brush, brushOrigin, mix, options)) return TRUE;
  if (!f && Bitmap(target)) return EngFillPath(target, path, clip, brush, brushOrigin, mix, options);
  if (!target || !path || !brush) return FALSE;
  Coverage cover(Limit(target, clip));
  if (!FillCoverage(path, options, &cover)) return FALSE;
  return BlitCoverage(target, cover, clip, brush, brushOrigin, mix);
}

BOOL DrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                           LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mixFill, FLONG options) {
  SetBrushTarget(stroke, target);
  SetBrushTarget(fill, target);
  auto f = detail::EntryAs<PFN_DrvStrokeAndFillPath>(
      detail::HookedEntry(target, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath));
  if (f && f(target, path, clip, xform, stroke, line, fill, brushOrigin, mixFill, options)) return TRUE;
  if (!f && Bitmap(target))
    return EngStrokeAndFillPath(target, path, clip, xform, stroke, line, fill, brushOrigin, mixFill, options);
  // Refused: the fill, then the stroke, each as its own call.
  if (!DrawFillPath(target, path, clip, fill, brushOrigin, mixFill, options)) return FALSE;
  return DrawStrokePath(target, path, clip, xform, stroke, brushOrigin, line, mixFill);
}

}  // namespace ze::gdi
