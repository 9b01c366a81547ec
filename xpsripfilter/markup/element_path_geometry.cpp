// The path geometry (figures with a fill rule and a transform) and the
// resource dictionary.
#include <algorithm>
#include <cmath>

#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepxps {

// Half the thickness, lengthened by the miter limit if one is given, is mapped through the matrix
// by absolute values, so rotation and mirroring cannot shrink it. Thickness 4 with miter 0 and an
// identity matrix widens each side by 2; a hairline still gets 1 unit per side.
void ExpandBoundsForStroke(BoundsRecord* b, const AffineMatrix& m, double thickness, double miter) {
  if (thickness == 0) return;
  double h = thickness / 2;
  if (miter != 0) h *= miter;
  const double ex = std::max((std::fabs(m.m21) + std::fabs(m.m11)) * h, 1.0);
  const double ey = std::max((std::fabs(m.m22) + std::fabs(m.m12)) * h, 1.0);
  b->maxX += ex;
  b->minX -= ex;
  b->maxY += ey;
  b->minY -= ey;
}

bool AddFigure(XPS_PathGeometry* geometry, std::unique_ptr<XPS_PathFigure> figure) {
  try {
    geometry->figures.push_back(std::move(figure));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::unique_ptr<XPS_Element> XPS_PathGeometry::Clone(int) const {
  auto copy = Create();
  if (!copy) return nullptr;
  copy->fill_rule = fill_rule;
  copy->transform = transform;
  // Reserving up front means emplace_back below need not grow the list after c has given up
  // ownership.
  copy->figures.reserve(figures.size());
  for (const auto& f : figures) {
    std::unique_ptr<XPS_Element> c = f->Clone(0);
    if (!c) return nullptr;
    copy->figures.emplace_back(static_cast<XPS_PathFigure*>(c.release()));
  }
  return copy;
}

// The caller owns the returned polygons. One figure that cannot be converted discards the whole
// result, so a partial shape is not returned.
zepvector::Vector_MultiPolygons* XPS_PathGeometry::CreatePolygons(const AffineMatrix& device) {
  auto* component = zepvector::Vector_MultiPolygons::Create(fill_rule);
  if (!component) return nullptr;
  for (const auto& f : figures) {
    zepvector::Vector_PolygonInternal* polygon = CreateFigurePolygon(*f, device, transform);
    if (!polygon) {
      delete component;
      return nullptr;
    }
    if (!zepvector::Vector_MultiPolygons::AddPolygon(polygon, component)) {
      delete component;
      return nullptr;
    }
  }
  return component;
}

void XPS_PathGeometry::GetBounds(BoundsRecord* result, const AffineMatrix& m, double thickness, double miter) const {
  const AffineMatrix full = MultiplyMatrix(transform, m);
  BoundsRecord b = EmptyBounds();
  for (const auto& f : figures) b.Merge(GetFigureBounds(*f, full));
  // The stroke is widened by m alone, while the figures were measured through transform and m: the
  // geometry's own transform moves the outline but does not scale the pen.
  ExpandBoundsForStroke(&b, m, thickness, miter);
  *result = b;
}

bool XPS_PathGeometry::IsRectangle(const AffineMatrix& m) const {
  return figures.size() == 1 && IsRectangleFigure(*figures[0], MultiplyMatrix(transform, m));
}

// Figures are released as they are cut, which keeps old and new outlines from piling up together.
// A figure that leaves no remainder is dropped from the list. On false the list keeps its length,
// with the entries already cut reset to null.
bool XPS_PathGeometry::ClipToRectangle(const BoundsRecord& r, const AffineMatrix& m) {
  const AffineMatrix full = MultiplyMatrix(transform, m);
  FigureList kept;
  kept.reserve(figures.size());
  for (auto& f : figures) {
    std::unique_ptr<XPS_PathFigure> cut;
    if (!ClipFigureToRectangle(*f, r, full, &cut)) return false;
    f.reset();
    if (cut) kept.push_back(std::move(cut));
  }
  figures = std::move(kept);
  return true;
}

bool XPS_PathGeometry::HasStrokedSegments() const {
  for (const auto& f : figures) {
    // A closed figure counts as stroked whatever its segments' flags say.
    if (f->is_closed) return true;
    for (const auto& s : f->segments)
      if (s->is_stroked) return true;
  }
  return false;
}

bool XPS_PathGeometry::HasFilledFigures() const {
  return std::any_of(figures.begin(), figures.end(), [](const auto& f) { return f->is_filled != 0; });
}

bool XPS_PathGeometry::OffsetFigures(const AffineMatrix& m, double d) {
  const AffineMatrix full = MultiplyMatrix(transform, m);
  for (auto& f : figures)
    if (!OffsetFigure(f.get(), full, d)) return false;
  return true;
}

// ---- resource dictionary ----

std::unique_ptr<XPS_Element> XPS_ResourceDictionary::Clone(int) const {
  auto copy = std::unique_ptr<XPS_ResourceDictionary>(new (std::nothrow) XPS_ResourceDictionary());
  if (!copy) return nullptr;
  // The enclosing dictionary is shared with the copy, not cloned, so it must outlive both.
  copy->outer = outer;
  for (const auto& [k, v] : entries) {
    std::unique_ptr<XPS_Element> c = v->Clone(0);
    if (!c) return nullptr;
    auto* r = static_cast<XPS_Resourceable*>(c.release());
    r->key = k;
    copy->entries.emplace(k, r);
  }
  return copy;
}

// The first entry under a key wins: a duplicate returns false and leaves the stored one in place.
bool XPS_ResourceDictionary::AddResource(std::unique_ptr<XPS_Resourceable> entry) {
  std::u16string k = entry->key;
  return entries.emplace(std::move(k), std::move(entry)).second;
}

// Inner dictionaries hide outer ones. The caller gets its own clone, and null means either an
// unknown key or a failed clone.
std::unique_ptr<XPS_Element> XPS_ResourceDictionary::FindResource(std::u16string_view key) const {
  for (const XPS_ResourceDictionary* d = this; d; d = d->outer) {
    auto it = d->entries.find(key);
    if (it != d->entries.end()) return it->second->Clone(0);
  }
  return nullptr;
}

}  // namespace zepxps
