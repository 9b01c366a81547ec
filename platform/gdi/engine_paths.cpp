// The engine's paths and transforms. A path is a list of figures, each a
// start point and runs of lines or curves; its enumeration is made once per
// PATHOBJ_vEnumStart as records the driver reads in place.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/engine_internal.h"
#include "platform/gdi/engine_paths_internal.h"

namespace {

struct Run {
  bool bezier;
  std::vector<POINTFIX> points;
};

struct Figure {
  POINTFIX start{};
  std::vector<Run> runs;
  bool closed = false;
};

struct Record {
  FLONG flags;
  std::vector<POINTFIX> points;
};

struct Path {
  PATHOBJ obj{};
  std::vector<Figure> figures;
  bool open = false;  // the last figure takes more lines
  bool onlyEllipses = true;
  ULONG batch = 0;
  std::vector<Record> records;
  size_t next = 0;
  bool started = false;
};

struct Xform {
  XFORMOBJ obj{};
  XFORML m{};
};

std::mutex g_lock;
std::map<const PATHOBJ*, std::unique_ptr<Path>> g_paths;
std::map<const XFORMOBJ*, std::unique_ptr<Xform>> g_xforms;

Path* FindPath(const PATHOBJ* p) {
  auto it = g_paths.find(p);
  return it == g_paths.end() ? nullptr : it->second.get();
}

// The records of a path: a figure's runs in order, the first with
// PD_BEGINSUBPATH (a curve first gets its start point as a record alone),
// the last with PD_ENDSUBPATH and, closed, PD_CLOSEFIGURE; each run cut
// into records of at most `batch` points, curves kept whole.
std::vector<Record> MakeRecords(const Path& p) {
  std::vector<Record> out;
  for (const Figure& f : p.figures) {
    const size_t first = out.size();
    std::vector<POINTFIX> pending{f.start};  // the start point waits for the first line run
    for (const Run& r : f.runs) {
      if (r.bezier && !pending.empty()) {
        out.push_back({0, pending});
        pending.clear();
      }
      std::vector<POINTFIX> points = pending;
      pending.clear();
      points.insert(points.end(), r.points.begin(), r.points.end());
      size_t limit = p.batch ? p.batch : points.size();
      if (r.bezier) limit = std::max<size_t>(3, limit / 3 * 3);
      for (size_t at = 0; at < points.size(); at += limit) {
        const size_t n = std::min(limit, points.size() - at);
        out.push_back({r.bezier ? PD_BEZIERS : 0u,
                       std::vector<POINTFIX>(points.begin() + at, points.begin() + at + n)});
      }
    }
    if (!pending.empty()) out.push_back({0, pending});
    out[first].flags |= PD_BEGINSUBPATH;
    out.back().flags |= PD_ENDSUBPATH | (f.closed ? PD_CLOSEFIGURE : 0u);
  }
  return out;
}

void Update(Path* p) {
  ULONG curves = 0;
  bool beziers = false, integers = true;
  for (const Figure& f : p->figures) {
    integers = integers && !(f.start.x & 15) && !(f.start.y & 15);
    for (const Run& r : f.runs) {
      curves += static_cast<ULONG>(r.bezier ? r.points.size() / 3 : r.points.size());
      beziers = beziers || r.bezier;
      for (const POINTFIX& q : r.points) integers = integers && !(q.x & 15) && !(q.y & 15);
    }
    curves += f.closed ? 1 : 0;
  }
  p->obj.cCurves = curves;
  p->obj.fl = (beziers ? PO_BEZIERS : 0u) | (integers ? PO_ALL_INTEGERS : 0u) |
              (p->onlyEllipses && !p->figures.empty() ? PO_ELLIPSE : 0u);
  p->started = false;
}

// The figure lines and curves go on, opened at (0, 0) when there never was one.
// After a closed figure the next starts where that one did.
Figure* Current(Path* p) {
  if (!p->open) {
    p->figures.push_back({p->figures.empty() ? POINTFIX{0, 0} : p->figures.back().start, {}, false});
    p->open = true;
  }
  return &p->figures.back();
}

void Append(Path* p, bool bezier, const POINTFIX* points, ULONG count) {
  Figure* f = Current(p);
  if (f->runs.empty() || f->runs.back().bezier != bezier) f->runs.push_back({bezier, {}});
  f->runs.back().points.insert(f->runs.back().points.end(), points, points + count);
  p->onlyEllipses = false;
  Update(p);
}

double Distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(px - ax, py - ay);
  return std::fabs((px - ax) * dy - (py - ay) * dx) / len;
}

// Halves the curve until both controls lie within the flatness of the
// chord; the flattened lines then stay within it too.
void Subdivide(const double* x, const double* y, int depth, std::vector<POINTFIX>* out) {
  const double tol = ze::gdi::kFlatnessFix;
  if (depth >= 16 || (Distance(x[1], y[1], x[0], y[0], x[3], y[3]) <= tol &&
                      Distance(x[2], y[2], x[0], y[0], x[3], y[3]) <= tol)) {
    out->push_back({static_cast<FIX>(std::lround(x[3])), static_cast<FIX>(std::lround(y[3]))});
    return;
  }
  double lx[4], ly[4], rx[4], ry[4];
  const double x01 = (x[0] + x[1]) / 2, x12 = (x[1] + x[2]) / 2, x23 = (x[2] + x[3]) / 2;
  const double y01 = (y[0] + y[1]) / 2, y12 = (y[1] + y[2]) / 2, y23 = (y[2] + y[3]) / 2;
  const double xa = (x01 + x12) / 2, xb = (x12 + x23) / 2, ya = (y01 + y12) / 2, yb = (y12 + y23) / 2;
  const double xm = (xa + xb) / 2, ym = (ya + yb) / 2;
  lx[0] = x[0], lx[1] = x01, lx[2] = xa, lx[3] = xm;
  ly[0] = y[0], ly[1] = y01, ly[2] = ya, ly[3] = ym;
  rx[0] = xm, rx[1] = xb, rx[2] = x23, rx[3] = x[3];
  ry[0] = ym, ry[1] = yb, ry[2] = y23, ry[3] = y[3];
  Subdivide(lx, ly, depth + 1, out);
  Subdivide(rx, ry, depth + 1, out);
}

}  // namespace

VOID PATHOBJ_vEnumStart(PATHOBJ* path) {
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p) return;
  p->records = MakeRecords(*p);
  p->next = 0;
  p->started = true;
}

BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* out) {
  if (!out) return FALSE;
  *out = {};
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p) return FALSE;
  if (!p->started) {
    p->records = MakeRecords(*p);
    p->next = 0;
    p->started = true;
  }
  if (p->next >= p->records.size()) return FALSE;
  Record& r = p->records[p->next++];
  out->flags = r.flags;
  out->count = static_cast<ULONG>(r.points.size());
  out->pptfx = r.points.data();
  return p->next < p->records.size() ? TRUE : FALSE;
}

VOID PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* out) {
  if (!out) return;
  *out = {};
  std::lock_guard<std::mutex> hold(g_lock);
  const Path* p = FindPath(path);
  if (!p || p->figures.empty()) return;
  *out = {p->figures[0].start.x, p->figures[0].start.y, p->figures[0].start.x, p->figures[0].start.y};
  auto take = [out](POINTFIX q) {
    out->xLeft = std::min(out->xLeft, q.x), out->xRight = std::max(out->xRight, q.x);
    out->yTop = std::min(out->yTop, q.y), out->yBottom = std::max(out->yBottom, q.y);
  };
  for (const Figure& f : p->figures) {
    take(f.start);
    for (const Run& r : f.runs)
      for (const POINTFIX& q : r.points) take(q);
  }
}

VOID EngDeletePath(PATHOBJ* path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_paths.erase(path);
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* clip) {
  if (!clip) return nullptr;
  // 28.4 holds pixels to +-2^27; the region is cut there.
  constexpr LONG kFar = 1 << 26;
  std::vector<RECTL> rects = ze::gdi::detail::VisibleRects(clip, {-kFar, -kFar, kFar, kFar});
  if (clip->iDComplexity == DC_TRIVIAL) rects.clear();
  PATHOBJ* path = ze::gdi::CreatePath();
  for (const RECTL& r : rects) {
    const FIX l = r.left * 16, t = r.top * 16, rt = r.right * 16, b = r.bottom * 16;
    const POINTFIX corners[3] = {{rt, t}, {rt, b}, {l, b}};
    ze::gdi::MovePath(path, {l, t});
    ze::gdi::LinePath(path, corners, 3);
    ze::gdi::ClosePathFigure(path);
  }
  return path;
}

ULONG XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* out) {
  XFORML m{1, 0, 0, 1, 0, 0};
  if (xform) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_xforms.find(xform);
    if (it == g_xforms.end()) return DDI_ERROR;
    m = it->second->m;
  }
  if (out) *out = m;
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  return m.eDx != 0 || m.eDy != 0 ? GX_OFFSET : GX_IDENTITY;
}

namespace ze::gdi {

PATHOBJ* CreatePath() {
  auto p = std::make_unique<Path>();
  PATHOBJ* obj = &p->obj;
  Update(p.get());
  std::lock_guard<std::mutex> hold(g_lock);
  g_paths[obj] = std::move(p);
  return obj;
}

BOOL MovePath(PATHOBJ* path, POINTFIX to) {
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p) return FALSE;
  // A figure of a start point alone gives way to the new one.
  if (p->open && p->figures.back().runs.empty() && !p->figures.back().closed) p->figures.pop_back();
  p->figures.push_back({to, {}, false});
  p->open = true;
  p->onlyEllipses = false;
  Update(p);
  return TRUE;
}

BOOL LinePath(PATHOBJ* path, const POINTFIX* points, ULONG count) {
  if (!points && count) return FALSE;
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p) return FALSE;
  if (count) Append(p, false, points, count);
  return TRUE;
}

BOOL BezierPath(PATHOBJ* path, const POINTFIX* points, ULONG count) {
  if ((!points && count) || count % 3) return FALSE;
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p) return FALSE;
  if (count) Append(p, true, points, count);
  return TRUE;
}

BOOL ClosePathFigure(PATHOBJ* path) {
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p || !p->open) return FALSE;
  p->figures.back().closed = true;
  p->open = false;
  Update(p);
  return TRUE;
}

BOOL EllipsePath(PATHOBJ* path, const RECTFX& box) {
  std::lock_guard<std::mutex> hold(g_lock);
  Path* p = FindPath(path);
  if (!p) return FALSE;
  const bool ellipses = p->onlyEllipses && (!p->open || p->figures.empty());
  if (p->open && p->figures.back().runs.empty() && !p->figures.back().closed) p->figures.pop_back();
  // Four quarter arcs with controls at the circle constant 4/3 (sqrt 2 - 1).
  const double k = 0.5522847498307936;
  const double cx = (static_cast<double>(box.xLeft) + box.xRight) / 2, cy = (static_cast<double>(box.yTop) + box.yBottom) / 2;
  const double rx = (static_cast<double>(box.xRight) - box.xLeft) / 2, ry = (static_cast<double>(box.yBottom) - box.yTop) / 2;
  auto at = [&](double x, double y) { return POINTFIX{static_cast<FIX>(std::lround(cx + x)), static_cast<FIX>(std::lround(cy + y))}; };
  Figure f;
  f.start = at(rx, 0);
  f.runs.push_back({true,
                    {at(rx, ry * k), at(rx * k, ry), at(0, ry), at(-rx * k, ry), at(-rx, ry * k), at(-rx, 0),
                     at(-rx, -ry * k), at(-rx * k, -ry), at(0, -ry), at(rx * k, -ry), at(rx, -ry * k), at(rx, 0)}});
  f.closed = true;
  p->figures.push_back(std::move(f));
  p->open = false;
  p->onlyEllipses = ellipses;
  Update(p);
  return TRUE;
}

void SetPathBatch(PATHOBJ* path, ULONG points) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Path* p = FindPath(path)) {
    p->batch = points;
    p->started = false;
  }
}

XFORMOBJ* MakeXform(const XFORML& matrix) {
  auto x = std::make_unique<Xform>();
  x->m = matrix;
  XFORMOBJ* obj = &x->obj;
  std::lock_guard<std::mutex> hold(g_lock);
  g_xforms[obj] = std::move(x);
  return obj;
}

void DeleteXform(XFORMOBJ* xform) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_xforms.erase(xform);
}

ULONG LivePathObjects() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<ULONG>(g_paths.size() + g_xforms.size());
}

namespace detail {

void FlattenBezier(POINTFIX from, const POINTFIX* c, std::vector<POINTFIX>* out) {
  const double x[4] = {static_cast<double>(from.x), static_cast<double>(c[0].x), static_cast<double>(c[1].x),
                       static_cast<double>(c[2].x)};
  const double y[4] = {static_cast<double>(from.y), static_cast<double>(c[0].y), static_cast<double>(c[1].y),
                       static_cast<double>(c[2].y)};
  Subdivide(x, y, 0, out);
  out->back() = c[2];  // the end point exactly, whatever the rounding
}

bool FlattenPath(PATHOBJ* path, std::vector<Polyline>* out) {
  out->clear();
  std::lock_guard<std::mutex> hold(g_lock);
  const Path* p = FindPath(path);
  if (!p) return false;
  for (const Figure& f : p->figures) {
    Polyline line;
    line.closed = f.closed;
    line.points.push_back(f.start);
    for (const Run& r : f.runs) {
      if (!r.bezier) {
        line.points.insert(line.points.end(), r.points.begin(), r.points.end());
        continue;
      }
      for (size_t i = 0; i + 3 <= r.points.size(); i += 3) FlattenBezier(line.points.back(), &r.points[i], &line.points);
    }
    out->push_back(std::move(line));
  }
  return true;
}

XFORML XformOf(XFORMOBJ* xform) {
  XFORML m{1, 0, 0, 1, 0, 0};
  if (XFORMOBJ_iGetXform(xform, &m) == DDI_ERROR) m = {1, 0, 0, 1, 0, 0};
  return m;
}

}  // namespace detail
}  // namespace ze::gdi
