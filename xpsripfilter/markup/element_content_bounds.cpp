// Content bounds of canvases: a canvas whose children all lie outside the
// clip is passed over with one comparison instead of a walk through its
// paths' figures. Only children whose rendering provably draws nothing
// outside their device bounds count; anything else leaves the bounds
// unknown and the canvas is rendered as before.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/markup/element_glyphs.h"
#include "xpsripfilter/markup/element_path.h"

namespace zepxps {
namespace {

// Far above the rounding of any chain of matrices and boxes below (a few
// units of 2^-53 of the magnitude per step), far below anything visible.
constexpr double kRoundingShare = 0x1p-30;

bool Finite(const BoundsRecord& b, double magnitude) {
  return std::isfinite(b.minX) && std::isfinite(b.maxX) && std::isfinite(b.minY) && std::isfinite(b.maxY) &&
         std::isfinite(magnitude);
}

double AbsMax(double a, double b) { return std::max(std::fabs(a), std::fabs(b)); }

// The box through the matrix, edge by edge; the magnitude grows to bound
// the absolute terms of the mapped values.
void MapBox(const AffineMatrix& m, BoundsRecord* b, double* magnitude) {
  const double ax = AbsMax(b->minX, b->maxX), ay = AbsMax(b->minY, b->maxY);
  const double reach = std::max(*magnitude, std::max(ax, ay));
  *magnitude = (std::fabs(m.m11) + std::fabs(m.m12) + std::fabs(m.m21) + std::fabs(m.m22)) * reach + std::fabs(m.dx) +
               std::fabs(m.dy);
  auto span = [](double k, double lo, double hi, double* out_lo, double* out_hi) {
    const double a = k * lo, c = k * hi;
    *out_lo = std::min(a, c);
    *out_hi = std::max(a, c);
  };
  double xx0, xx1, yy0, yy1;
  span(m.m11, b->minX, b->maxX, &xx0, &xx1);
  span(m.m22, b->minY, b->maxY, &yy0, &yy1);
  // Most transforms only move and scale.
  if (m.m21 == 0 && m.m12 == 0) {
    *b = {xx1 + m.dx, yy1 + m.dy, xx0 + m.dx, yy0 + m.dy};
    return;
  }
  double xy0, xy1, yx0, yx1;
  span(m.m21, b->minY, b->maxY, &xy0, &xy1);
  span(m.m12, b->minX, b->maxX, &yx0, &yx1);
  *b = {xx1 + xy1 + m.dx, yx1 + yy1 + m.dy, xx0 + xy0 + m.dx, yx0 + yy0 + m.dy};
}

void Grow(BoundsRecord* b, double by) {
  b->maxX += by;
  b->maxY += by;
  b->minX -= by;
  b->minY -= by;
}

// The box of every point the figure's bounds are made of, as they stand:
// the figure's start, each segment's current point and points, and an
// arc's own bounds. That holds the figure's bounds under any matrix (up to
// rounding); a point that is not a number drops out under any matrix too.
void IncludeFigure(const XPS_PathFigure& f, BoundsRecord* box) {
  box->Include(f.start.x, f.start.y);
  XpsPoint current = f.start;
  for (const auto& s : f.segments) {
    box->Include(current.x, current.y);
    if (s->BoundedByPoints()) {
      for (const XpsPoint& p : s->points) box->Include(p.x, p.y);
    } else {
      box->Merge(s->GetSegmentBounds(current, AffineMatrix()));
    }
    current = s->GetLastPoint();
  }
}

ContentExtent Nothing() { return {ContentExtent::kNothing}; }

}  // namespace

// Path rendering returns before any output when its device bounds (the
// data's figure bounds under the device matrix, grown for a stroke) miss
// the clip bounds; a path with its own clip changes those clip bounds first
// and a merged group always adds its group, so both stay unknown.
ContentExtent XPS_Path::DrawnExtent() const {
  if (!data) return Nothing();
  if (clip || IsMergedGroup() || typeid(*data) != typeid(XPS_PathGeometry)) return {};
  const auto& g = static_cast<const XPS_PathGeometry&>(*data);
  ContentExtent e{ContentExtent::kBox};
  for (const auto& f : g.figures) IncludeFigure(*f, &e.box);
  // No point at all, or one beyond the finite.
  if (!(e.box.minX <= e.box.maxX && e.box.minY <= e.box.maxY) || !Finite(e.box, 0)) return {};
  e.magnitude = std::max(AbsMax(e.box.minX, e.box.maxX), AbsMax(e.box.minY, e.box.maxY));
  MapBox(g.transform, &e.box, &e.magnitude);
  if (stroke) {
    // The widest stroke the renderer may grow the bounds by: half the
    // thickness, times the miter limit for miter joins, in the path's
    // coordinates (and at least a device pixel, added at the end).
    double h = stroke_thickness / 2;
    if (stroke_line_join == kJoinMiter) h *= stroke_miter_limit;
    if (!std::isfinite(h)) return {};
    Grow(&e.box, std::fabs(h));
    e.magnitude += std::fabs(h);
    e.stroked = true;
  }
  MapBox(render_transform, &e.box, &e.magnitude);
  if (!Finite(e.box, e.magnitude)) return {};
  return e;
}

ContentExtent XPS_Canvas::DrawnExtent() const {
  if (opacity == 0.0 || children.empty() || content.kind == ContentExtent::kNothing) return Nothing();
  // A group (opacity, mask) is added even when empty; a clip of its own
  // changes the clip bounds its children see.
  if (opacity != 1.0 || opacity_mask || clip || content.kind != ContentExtent::kBox) return {};
  ContentExtent e = content;
  MapBox(render_transform, &e.box, &e.magnitude);
  if (!Finite(e.box, e.magnitude)) return {};
  return e;
}

// Such a run returns before anything else; any other needs its font.
ContentExtent XPS_Glyphs::DrawnExtent() const {
  return opacity == 0 || font_rendering_em_size == 0 ? Nothing() : ContentExtent{};
}

void NoteCanvasContent(XPS_Canvas* canvas, const XPS_PageElement& child) {
  const ContentExtent e = child.DrawnExtent();
  ContentExtent& c = canvas->content;
  if (e.kind == ContentExtent::kNothing || c.kind == ContentExtent::kUnknown) return;
  if (e.kind == ContentExtent::kUnknown) {
    c.kind = ContentExtent::kUnknown;
    return;
  }
  c.kind = ContentExtent::kBox;
  c.box.Merge(e.box);
  c.magnitude = std::max(c.magnitude, e.magnitude);
  c.stroked = c.stroked || e.stroked;
}

bool ContentOutsideClip(const XPS_Canvas& canvas, const AffineMatrix& matrix, const BoundsRecord& v) {
  if (canvas.content.kind == ContentExtent::kNothing) return true;  // no child draws anything
  if (canvas.content.kind != ContentExtent::kBox) return false;
  // Empty clip bounds can compare equal to a path's bounds, which then
  // renders on.
  if (!(v.minX < v.maxX && v.minY < v.maxY)) return false;
  BoundsRecord s = canvas.content.box;
  double magnitude = canvas.content.magnitude;
  MapBox(matrix, &s, &magnitude);
  Grow(&s, (canvas.content.stroked ? 1.0 : 0.0) + (1 + magnitude) * kRoundingShare);
  return v.minX >= s.maxX || s.minX >= v.maxX || v.minY >= s.maxY || s.minY >= v.maxY;
}

}  // namespace zepxps
