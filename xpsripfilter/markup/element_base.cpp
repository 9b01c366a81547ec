/*
 * Carries matrices, clips and opacity down the page's element tree while it is turned into vector
 * components, and copies parts of that tree. RenderElementTree starts with an unclipped context;
 * each canvas multiplies its own transform onto the matrix it receives, gives every child a
 * private clip context and draws into the target or into a group of its own. Effective transforms
 * take the opposite path, from an element up through its parents, and are cached on the way.
 * Children are added, and their parent pointers set, before either walk.
 */
#include "xpsripfilter/markup/element_base.h"

#include <cstring>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/markup/element_brushes.h"
#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/markup/polygon_composite.h"

namespace zepxps {

// The order matters: scaling by 2 and then moving by 10 gives dx 10, while moving by 10 and then
// scaling by 2 gives dx 20.
AffineMatrix MultiplyMatrix(const AffineMatrix& a, const AffineMatrix& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21,         a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,         a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx,    a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

bool IntersectBounds(BoundsRecord* a, const BoundsRecord& b) {
  if (b.minX < a->maxX && a->minX < b.maxX && b.minY < a->maxY && a->minY < b.maxY) {
    if (b.maxX < a->maxX) a->maxX = b.maxX;
    if (b.maxY < a->maxY) a->maxY = b.maxY;
    if (b.minX > a->minX) a->minX = b.minX;
    if (b.minY > a->minY) a->minY = b.minY;
    return true;
  }
  *a = {0, 0, 0, 0};
  return false;
}

// The shared static string lets a reference be returned even when no text record exists.
ResourceKey::operator const std::u16string&() const {
  static const std::u16string kNone;
  return text_ ? *text_ : kNone;
}

// An empty text makes no record, but one already held is kept and emptied, so HoldsText stays
// true.
bool ResourceKey::Set(std::u16string_view text) noexcept {
  try {
    if (text_) {
      text_->assign(text);
    } else if (!text.empty()) {
      text_ = new (std::nothrow) Text(text);
      if (!text_) return false;
    }
    return true;
  } catch (const std::bad_alloc&) {  // a key beyond the short-string room
    return false;
  }
}

// The comparison is by bytes, so a matrix holding -0.0 gets a record although it equals the
// identity in value. Once a record exists it is overwritten in place, even by the identity, and
// Set can no longer fail.
bool ElementTransform::Set(const AffineMatrix& m) noexcept {
  if (matrix_) {
    matrix_->matrix = m;
  } else if (std::memcmp(&m, &kIdentity, sizeof m) != 0) {
    matrix_.reset(new (std::nothrow) EffectiveTransformCache{m});
    if (!matrix_) return false;
  }
  return true;
}

// The kept matrix is not refreshed when this element's or an ancestor's transform changes later,
// so transforms must be final before the first call, or effective_cache reset.
AffineMatrix GetCachedEffectiveTransform(XPS_Resourceable* element) {
  if (element->effective_cache) return element->effective_cache->matrix;
  const AffineMatrix m = element->GetEffectiveTransform();
  element->effective_cache.reset(new (std::nothrow) EffectiveTransformCache{m});
  return m;
}

// ---- page element ----

XPS_PageElement::XPS_PageElement() = default;

// Defined here because the header only forward-declares the brush and geometry classes, which
// unique_ptr needs complete to delete.
XPS_PageElement::~XPS_PageElement() {
  clip.reset();
  opacity_mask.reset();
  key.clear();
}

// The element's own transform applies first, then the parent's. Each ancestor caches its result,
// so siblings do not repeat the walk.
AffineMatrix XPS_PageElement::GetEffectiveTransform() {
  if (!parent) return render_transform;
  return MultiplyMatrix(render_transform, GetCachedEffectiveTransform(parent));
}

// By default nothing merges and AddChild appends. Overrides must accept a null candidate, which
// AddChild passes for elements that offer none.
bool XPS_PageElement::CanMerge(XPS_PageElement*, int) { return false; }
bool XPS_PageElement::Merge(std::unique_ptr<XPS_PageElement>*) { return false; }

// On false the copy is partly filled and must be thrown away. The clones are parented to the copy
// so that nothing in it points back to the original element.
bool XPS_PageElement::CopyPageElementInto(XPS_PageElement* copy) const {
  copy->opacity = opacity;
  if (!copy->render_transform.Set(render_transform)) return false;
  if (clip) {
    std::unique_ptr<XPS_Element> c = clip->Clone(0);
    if (!c) return false;
    copy->clip.reset(static_cast<XPS_Geometry*>(c.release()));
    copy->clip->parent = copy;
  }
  if (opacity_mask) {
    std::unique_ptr<XPS_Element> m = opacity_mask->Clone(0);
    if (!m) return false;
    copy->opacity_mask.reset(static_cast<XPS_Brush*>(m.release()));
    copy->opacity_mask->parent = copy;
  }
  return true;
}

// A canvas always answers true here, as its HasTransparentBrush is constant.
bool NeedsTransparencyGroup(XPS_PageElement* element) {
  if (element->opacity != 1.0 || element->opacity_mask) return true;
  return element->HasTransparentBrush();
}

bool SetElementMatrix(XPS_PageElement* element, const AffineMatrix& matrix) {
  return element->render_transform.Set(matrix);
}

bool SetElementMatrixFromTransform(XPS_PageElement* element, const XPS_MatrixTransform& transform) {
  return element->render_transform.Set(transform.matrix);
}

// Unlike a copied page element, this copy keeps the key, the parent and the cached transform.
std::unique_ptr<XPS_Element> XPS_MatrixTransform::Clone(int) const {
  auto copy = Create();
  if (!copy) return nullptr;
  if (!copy->key.Set(key.view())) return nullptr;
  if (effective_cache) {
    copy->effective_cache.reset(new (std::nothrow) EffectiveTransformCache{effective_cache->matrix});
    if (!copy->effective_cache) return nullptr;
  }
  copy->parent = parent;
  copy->matrix = matrix;
  return copy;
}

// ---- canvas ----

XPS_Canvas::~XPS_Canvas() { children.clear(); }

std::unique_ptr<XPS_Element> XPS_Canvas::Clone(int) const {
  auto copy = std::unique_ptr<XPS_Canvas>(new (std::nothrow) XPS_Canvas());
  if (!copy || !CopyPageElementInto(copy.get())) return nullptr;
  copy->is_page_root = is_page_root;
  copy->content.kind = ContentExtent::kUnknown;  // the copies' extents are not noted
  // Reserved up front because emplace_back below takes a raw pointer, which would leak if growing
  // the list threw.
  copy->children.reserve(children.size());
  for (const auto& child : children) {
    std::unique_ptr<XPS_Element> c = child->Clone(1);
    if (!c) return nullptr;
    auto* element = static_cast<XPS_PageElement*>(c.release());
    element->parent = copy.get();
    copy->children.emplace_back(element);
    // The copies bypass AddChild, so the flag is worked out here from each of them.
    if (!element->DropsWithPool()) copy->children_drop_with_pool = 0;
  }
  return copy;
}

// The element's parent is not set here; that is up to the caller.
bool XPS_Canvas::AddChild(std::unique_ptr<XPS_PageElement> element) {
  // Asked before a merge moves the element into the last child's group.
  if (children_drop_with_pool && !element->DropsWithPool()) children_drop_with_pool = 0;
  // Also noted before the merge, which may take the element away. Once unknown, the content stays
  // unknown.
  if (content.kind != ContentExtent::kUnknown) NoteCanvasContent(this, *element);
  if (!children.empty()) {
    XPS_PageElement* last = children.back().get();
    // Only the last child is asked, so a merge cannot change the drawing order. A refused merge
    // leaves the element in place for the append below.
    if (last->CanMerge(element->AsMergeCandidate(), is_page_root) && last->Merge(&element)) {
      // A merged group draws as one component whatever its paths' bounds.
      content.kind = ContentExtent::kUnknown;
      return true;
    }
  }
  // Most canvases hold a few children: one allocation instead of three.
  if (children.capacity() == 0) children.reserve(4);
  children.push_back(std::move(element));
  return true;
}

void XPS_Canvas::RenderChildren(XpsStatus* status, const AffineMatrix& r, const AffineMatrix& m,
                                RenderContext* context, zepvector::Vector_PolygonComposite* target,
                                uint8_t stroke_flag) {
  *status = XpsOk();
  // Each child gets its own copy of the clip, which its rendering may
  // change; a clip that is one rectangle reaches the child's context as its
  // bounds alone, so the bounds of its first copy serve every child.
  bool is_rectangle = false;
  BoundsRecord rectangle = EmptyBounds();
  for (const auto& child : children) {
    RenderContext own;
    own.CopyFrom(*context);
    std::unique_ptr<XPS_Geometry> k;
    if (is_rectangle) {
      own.IntersectClipRectangle(rectangle.minX, rectangle.minY, rectangle.maxX, rectangle.maxY);
    } else if (clip) {
      k.reset(static_cast<XPS_Geometry*>(clip->Clone(0).release()));
      if (!k) {
        *status = XpsFail(kXpsCreateFailed);
        return;
      }
      // The clip lies in the canvas's own coordinates, so it passes through the canvas's transform
      // and then the parent's matrix. This must precede AddClipGeometry, which reads device
      // bounds. The context may keep the bare pointer, so k has to live until the child has
      // rendered.
      k->transform = MultiplyMatrix(MultiplyMatrix(k->transform, render_transform), m);
      own.AddClipGeometry(k.get());
      if (k->IsRectangle(AffineMatrix())) {
        k->GetBounds(&rectangle, AffineMatrix(), 0, 0);
        is_rectangle = true;
      }
    }
    child->Render(status, r, &own, target, stroke_flag);
    // The first failure ends the loop; what earlier children added to the target stays there.
    if (status->failed()) return;
  }
}

void XPS_Canvas::Render(XpsStatus* status, const AffineMatrix& m, RenderContext* context,
                        zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag) {
  *status = XpsOk();
  if (opacity == 0.0 || children.empty()) return;
  const AffineMatrix r = MultiplyMatrix(render_transform, m);
  // With nothing to apply to the whole, the children draw straight into the target and no group is
  // made.
  if (opacity == 1.0 && !opacity_mask) {
    // Without a clip of its own the children see this context's clip.
    if (!clip && ContentOutsideClip(*this, r, context->GetClipBounds())) return;
    RenderChildren(status, r, m, context, target, stroke_flag);
    return;
  }
  // Opacity and mask act once on everything the canvas draws.
  zepvector::Vector_PolygonComposite* group = zepvector::Vector_PolygonComposite::Create();
  if (!group) {
    *status = XpsFail(kXpsCreateFailed);
    return;
  }
  RenderChildren(status, r, m, context, group, stroke_flag);
  // Two opaque children overlapping under opacity 0.5 give 0.5 in the overlap; applied to each
  // child separately it would be 0.75.
  if (opacity != 1.0) group->opacity = opacity;
  if (opacity_mask) {
    // The mask gets the same matrix as the children, and gets it before its device brush is taken.
    opacity_mask->SetDeviceTransform(r);
    MoveBrushIntoComponent(group, BrushSlot::kOpacityMask, opacity_mask->TakeDeviceBrush());
  }
  // The group is added even after a child failed, and the ok() test keeps that first failure from
  // being overwritten.
  if (!zepvector::Vector_PolygonComposite::AddComponent(target, group) && status->ok())
    *status = XpsFail(kXpsCreateFailed);
}

namespace {

// One figure from (x0, y0) through the three further corners.
std::unique_ptr<XPS_PathGeometry> RectangleGeometry(const XpsPoint& start, const XpsPoint (&corners)[3]) {
  auto g = XPS_PathGeometry::Create();
  auto f = XPS_PathFigure::Create();
  auto s = XPS_PolyLineSegment::Create();
  if (!g || !f || !s) return nullptr;
  f->start = start;
  for (const XpsPoint& p : corners)
    if (!s->AppendPoint(p)) return nullptr;
  f->segments.push_back(std::move(s));
  if (!AddFigure(g.get(), std::move(f))) return nullptr;
  return g;
}

}  // namespace

// The new clip is complete before it replaces the old one, so a failure leaves the root unchanged.
bool SetPageClipRect(XPS_Canvas* root, double width, double height) {
  auto g = RectangleGeometry({0, 0}, {{width, 0}, {width, height}, {0, height}});
  if (!g) return false;
  g->parent = root;
  root->clip = std::move(g);
  return true;
}

// ---- render context ----

RenderContext::~RenderContext() = default;

// Geometry pointers are borrowed and must outlive the copy. clip_rectangle_geometry is left out
// because GetClip builds it on demand.
void RenderContext::CopyFrom(const RenderContext& parent) {
  clip_geometries = parent.clip_geometries;
  has_clip_rectangle = parent.has_clip_rectangle;
  clip_rectangle = parent.clip_rectangle;
  clip_bounds = parent.clip_bounds;
}

// All rectangles fold into one: x ranges 0..100 and 50..200 leave 50..100. Rectangles that do not
// overlap leave zeros with the flag still set, so the context counts as clipped to nothing, not as
// unclipped.
void RenderContext::IntersectWith(const BoundsRecord& b, bool is_rectangle, XPS_Geometry* geometry) {
  IntersectBounds(&clip_bounds, b);
  if (is_rectangle) {
    if (!has_clip_rectangle) {
      clip_rectangle = b;
      has_clip_rectangle = 1;
    } else {
      IntersectBounds(&clip_rectangle, b);
    }
  } else {
    clip_geometries.push_back(geometry);
  }
}

bool RenderContext::AddClipGeometry(XPS_Geometry* geometry) {
  const AffineMatrix identity;
  BoundsRecord b = EmptyBounds();
  geometry->GetBounds(&b, identity, 0, 0);
  IntersectWith(b, geometry->IsRectangle(identity), geometry);
  return true;
}

void RenderContext::IntersectClipRectangle(double min_x, double min_y, double max_x, double max_y) {
  // BoundsRecord lists the maxima first, hence the swapped order. The null geometry is never
  // stored, as a rectangle is kept by value.
  IntersectWith({max_x, max_y, min_x, min_y}, true, nullptr);
}

// With two geometries and a rectangle, 0 and 1 give the geometries, 2 the rectangle and 3 null.
XPS_Geometry* RenderContext::GetClip(size_t i) {
  if (i < clip_geometries.size()) return clip_geometries[i];
  if (i != clip_geometries.size() || !has_clip_rectangle) return nullptr;
  const BoundsRecord& r = clip_rectangle;
  // Rebuilt on each such call, which frees the geometry an earlier call returned.
  clip_rectangle_geometry = RectangleGeometry({r.minX, r.minY}, {{r.maxX, r.minY}, {r.maxX, r.maxY}, {r.minX, r.maxY}});
  return clip_rectangle_geometry.get();
}

XpsStatus RenderElementTree(XPS_PageElement* element, const AffineMatrix& matrix,
                            zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag) {
  RenderContext context;  // released on every way out
  XpsStatus status;
  element->Render(&status, matrix, &context, target, stroke_flag);
  return status;
}

}  // namespace zepxps
