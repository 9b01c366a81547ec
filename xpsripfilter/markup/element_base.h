#pragma once
// The roots of the page's element tree: matrix and bounds values, the
// element, resourceable and page-element bases, the matrix transform, the
// canvas (also the page root) and the render context that carries clips
// down the tree while a page is turned into vector components.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xpsripfilter/markup/xps_status.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/records/vector_types.h"
#include "xpsripfilter/records/xps_matrix.h"

namespace wdkw {
class XPSDrvPPM;
}
namespace zepvector {
class Vector_PolygonComposite;
class Vector_PolygonComponent;
}  // namespace zepvector

namespace zepxps {

// Maps through a first, then through b.
AffineMatrix MultiplyMatrix(const AffineMatrix& a, const AffineMatrix& b);
inline void CopyMatrix(AffineMatrix* to, const AffineMatrix& from) { *to = from; }

// Maximum x, maximum y, minimum x, minimum y.
using BoundsRecord = ::BoundsRect;
constexpr BoundsRecord EmptyBounds() { return BoundsRect::Empty(); }
constexpr BoundsRecord UnboundedBounds() { return {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}; }
inline bool SameBounds(const BoundsRecord& a, const BoundsRecord& b) {
  return a.maxX == b.maxX && a.maxY == b.maxY && a.minX == b.minX && a.minY == b.minY;
}
// a becomes a ∩ b; true when they overlap strictly, else a is all zeros.
bool IntersectBounds(BoundsRecord* a, const BoundsRecord& b);

// A colour of a brush or gradient stop: alpha, the manager's colour index and
// the usage code (0 solid, 1 sRGB-interpolated stop, 2 scRGB-interpolated).
struct ColorRef {
  uint8_t alpha = 0;
  int32_t index = 0;
  int32_t usage = 0;
};

class XPS_Brush;
class XPS_Geometry;
class XPS_PageElement;
class XPS_PathGeometry;
class RenderContext;

// Pool-14 allocation for the element objects that live in the markup pool: a
// failed allocation gives null from the nothrow form and bad_alloc otherwise.
// In line: a page's tree makes and frees hundreds of thousands of them.
inline void* MarkupPoolAlloc(size_t size) noexcept { return MemPoolObjectAlloc(kPoolMarkup, size); }
inline void MarkupPoolFree(void* p) noexcept { MemPoolObjectFree(kPoolMarkup, p); }
// The markup pool as a container's allocator, for the element tree's lists.
template <class T>
struct MarkupPoolAllocator {
  using value_type = T;
  MarkupPoolAllocator() = default;
  template <class U>
  MarkupPoolAllocator(const MarkupPoolAllocator<U>&) noexcept {}
  // The pool bumps by the exact size: every block is a multiple of 8 bytes
  // so that the element made after a string is aligned too.
  static_assert(alignof(T) <= 8);
  T* allocate(size_t n) {
    if (n > (SIZE_MAX - 7) / sizeof(T)) throw std::bad_alloc();
    void* p = MarkupPoolAlloc((n * sizeof(T) + 7) & ~size_t{7});
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { MarkupPoolFree(p); }
  template <class U>
  bool operator==(const MarkupPoolAllocator<U>&) const noexcept { return true; }
};

// Element text in the markup pool (a glyph run's font, characters and
// indices): no heap block per element.
using MarkupText = std::basic_string<char16_t, std::char_traits<char16_t>, MarkupPoolAllocator<char16_t>>;

#define ZE_MARKUP_POOL_OBJECT ZE_MEMPOOL_OBJECT(kPoolMarkup)

// Every element lives in the markup pool: a page's tree is thousands of
// small objects, and the pool's arenas hand them out and take them back
// without the heap's per-block bookkeeping.
class XPS_Element {
 public:
  ZE_MARKUP_POOL_OBJECT
  XPS_Element() = default;
  virtual ~XPS_Element() = default;
  XPS_Element& operator=(const XPS_Element&) = delete;
  // A debug dump as indented markup; nothing in the page pipeline calls it.
  virtual bool WriteMarkup(std::u16string_view, int, std::u16string*) const { return false; }
  // A copy of the element, or null when memory is short. The flag matters to
  // canvases' children only.
  virtual std::unique_ptr<XPS_Element> Clone(int flag = 0) const = 0;
  // The element as page content (a canvas, path or glyph run), else null.
  virtual XPS_PageElement* AsPageElement() { return nullptr; }

 protected:
  XPS_Element(const XPS_Element&) = default;
};

// A resource's key. Only dictionary entries have one, so the text lives in
// the markup pool behind one pointer, made when a key is set: every element
// of the tree carries the field.
class ResourceKey {
 public:
  ResourceKey() = default;
  // Copies and assignments throw bad_alloc when the pool is out of room;
  // Set answers false instead.
  ResourceKey(const ResourceKey& other) { *this = other.view(); }
  ResourceKey(ResourceKey&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  ~ResourceKey() { delete text_; }
  ResourceKey& operator=(const ResourceKey& other) {
    if (this != &other) *this = other.view();
    return *this;
  }
  ResourceKey& operator=(ResourceKey&& other) noexcept {
    if (this != &other) {
      delete text_;
      text_ = other.text_;
      other.text_ = nullptr;
    }
    return *this;
  }
  ResourceKey& operator=(std::u16string_view text) {
    if (!Set(text)) throw std::bad_alloc();
    return *this;
  }
  ResourceKey& operator=(const char16_t* text) { return *this = std::u16string_view(text); }
  [[nodiscard]] bool Set(std::u16string_view text) noexcept;

  // The empty string when no key is set.
  operator const std::u16string&() const;
  std::u16string_view view() const { return text_ ? std::u16string_view(*text_) : std::u16string_view(); }
  bool empty() const { return !text_ || text_->empty(); }
  // Whether a text record is held (its memory may lie outside the pool).
  bool HoldsText() const { return text_ != nullptr; }
  void clear() {
    delete text_;
    text_ = nullptr;
  }

 private:
  struct Text : std::u16string {
    ZE_MARKUP_POOL_OBJECT
    explicit Text(std::u16string_view text) : std::u16string(text) {}
  };

  Text* text_ = nullptr;
};

// A matrix kept beside an element: its effective transform once computed
// (only the parents of glyph runs and visual brushes ever ask for it) or its
// render transform.
struct EffectiveTransformCache {
  ZE_MARKUP_POOL_OBJECT
  AffineMatrix matrix;
};

// Anything that can stand in a resource dictionary.
class XPS_Resourceable : public XPS_Element {
 public:
  virtual AffineMatrix GetEffectiveTransform() { return {}; }

  ResourceKey key;
  std::unique_ptr<EffectiveTransformCache> effective_cache;  // null until computed
  XPS_Resourceable* parent = nullptr;  // not owned
};

// The element's effective transform, computed once and kept (computed again
// each time when the record cannot be had).
AffineMatrix GetCachedEffectiveTransform(XPS_Resourceable* element);

class XPS_GraphicsObject : public XPS_Resourceable {};

// A page element's RenderTransform. Most paths and glyph runs have none, so
// a matrix other than the identity (bit for bit) is kept beside the element.
class ElementTransform {
 public:
  ElementTransform() = default;
  // Copies and assignments throw bad_alloc when the pool is out of room;
  // Set answers false instead, the transform unchanged.
  ElementTransform(const ElementTransform& other) { *this = other.get(); }
  ElementTransform& operator=(const ElementTransform& other) { return *this = other.get(); }
  ElementTransform& operator=(const AffineMatrix& m) {
    if (!Set(m)) throw std::bad_alloc();
    return *this;
  }
  [[nodiscard]] bool Set(const AffineMatrix& m) noexcept;

  const AffineMatrix& get() const { return matrix_ ? matrix_->matrix : kIdentity; }
  operator const AffineMatrix&() const { return get(); }
  bool operator==(const AffineMatrix& m) const { return get() == m; }

 private:
  static constexpr AffineMatrix kIdentity{};
  std::unique_ptr<EffectiveTransformCache> matrix_;
};

// What a page element can draw, in its parent's coordinates: nothing at
// all, nothing outside a box, or unknown here. The box holds the element's
// device bounds once mapped by the parent's device matrix and widened by
// ContentOutsideClip; magnitude bounds the absolute terms behind the box
// (whose rounding is a tiny share of it); stroked: the renderer grows the
// bounds by up to a further device pixel.
struct ContentExtent {
  enum Kind : uint8_t { kNothing, kBox, kUnknown } kind = kUnknown;
  bool stroked = false;
  BoundsRecord box = EmptyBounds();
  double magnitude = 0;
};

// Canvas, Path and Glyphs.
class XPS_PageElement : public XPS_GraphicsObject {
 public:
  XPS_PageElement();
  ~XPS_PageElement() override;

  AffineMatrix GetEffectiveTransform() override;
  XPS_PageElement* AsPageElement() override { return this; }
  virtual bool CanMerge(XPS_PageElement* candidate, int mode);
  virtual XPS_PageElement* AsMergeCandidate() { return nullptr; }
  // Takes the element over; false (the element is given back untouched) when
  // it cannot.
  virtual bool Merge(std::unique_ptr<XPS_PageElement>* element);
  virtual void Render(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
                      zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag) = 0;
  virtual bool HasTransparentBrush() = 0;
  // Whether the element and everything it owns can be given up by releasing
  // the markup pool's blocks, without its destructors: nothing under it
  // holds memory outside the pool or a resource (a brush other than a solid
  // colour, a geometry other than a path geometry, vector polygons, a key's
  // text, a dash array), which the checked members' types pin
  // (element_pool_drop.cpp). A canvas answers for its children as they were
  // added. Glyph runs stay registered with the page's manager:
  // ReleasePageTree forgets them.
  virtual bool DropsWithPool() const { return false; }
  // Only elements whose rendering provably draws nothing outside their
  // device bounds answer more than unknown (element_content_bounds.cpp).
  virtual ContentExtent DrawnExtent() const { return {}; }

  double opacity = 1.0;
  std::unique_ptr<XPS_Brush> opacity_mask;
  std::unique_ptr<XPS_Geometry> clip;
  ElementTransform render_transform;

 protected:
  // The page-element part of a copy: opacity, transform, and clones of clip
  // and mask parented to the copy; no key, no parent, empty cache. False when
  // a clone could not be made.
  bool CopyPageElementInto(XPS_PageElement* copy) const;
};

// Opacity not exactly 1, a mask, or a transparent brush.
bool NeedsTransparencyGroup(XPS_PageElement* element);
bool SetElementMatrix(XPS_PageElement* element, const AffineMatrix& matrix);

class XPS_MatrixTransform final : public XPS_Resourceable {
 public:
  static std::unique_ptr<XPS_MatrixTransform> Create() {
    return std::unique_ptr<XPS_MatrixTransform>(new (std::nothrow) XPS_MatrixTransform());
  }
  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  const AffineMatrix& GetMatrix() const { return matrix; }

  AffineMatrix matrix;
};

bool SetElementMatrixFromTransform(XPS_PageElement* element, const XPS_MatrixTransform& transform);

// A canvas's children and a path's merged group: their storage in the
// markup pool with the elements.
using PageElementList =
    std::vector<std::unique_ptr<XPS_PageElement>, MarkupPoolAllocator<std::unique_ptr<XPS_PageElement>>>;

class XPS_Canvas final : public XPS_PageElement {
 public:
  XPS_Canvas() = default;
  ~XPS_Canvas() override;

  std::unique_ptr<XPS_Element> Clone(int flag = 0) const override;
  void Render(XpsStatus* status, const AffineMatrix& matrix, RenderContext* context,
              zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag) override;
  bool HasTransparentBrush() override { return true; }
  bool WriteMarkup(std::u16string_view name, int indent, std::u16string* out) const override;
  bool DropsWithPool() const override;
  ContentExtent DrawnExtent() const override;

  // Appends the element, or lets the last child merge it. False only when the
  // list cannot grow.
  bool AddChild(std::unique_ptr<XPS_PageElement> element);

  PageElementList children;
  uint8_t is_page_root = 0;
  // 1 while every child added (merged ones too) can be dropped with the
  // markup pool (DropsWithPool).
  uint8_t children_drop_with_pool = 1;
  // What the children can draw, in the canvas's coordinates, noted as they
  // are added (NoteCanvasContent): their extents' union, unknown as soon as
  // one is.
  ContentExtent content{ContentExtent::kNothing};

 private:
  void RenderChildren(XpsStatus* status, const AffineMatrix& r, const AffineMatrix& m, RenderContext* context,
                      zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag);
};

// The page root's rectangular clip (0,0)-(width,height). False when the
// geometry could not be made.
bool SetPageClipRect(XPS_Canvas* root, double width, double height);

// The clip state handed down the tree: each child works on its own copy.
class RenderContext {
 public:
  RenderContext() = default;
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  void CopyFrom(const RenderContext& parent);
  // The geometry's Transform already maps to device space; it stays the
  // caller's.
  bool AddClipGeometry(XPS_Geometry* geometry);
  void IntersectClipRectangle(double min_x, double min_y, double max_x, double max_y);
  size_t GetClipCount() const { return clip_geometries.size() + (has_clip_rectangle ? 1 : 0); }
  // Entry i; the last entry of a context with a clip rectangle is that
  // rectangle as a geometry, kept here. Null past the end or when memory is
  // short.
  XPS_Geometry* GetClip(size_t i);
  BoundsRecord GetClipBounds() const { return clip_bounds; }
  BoundsRecord GetClipRectangle() const { return clip_rectangle; }
  void DropClipRectangle() { has_clip_rectangle = 0; }

  std::vector<XPS_Geometry*> clip_geometries;
  BoundsRecord clip_rectangle = EmptyBounds();
  BoundsRecord clip_bounds = UnboundedBounds();
  uint8_t has_clip_rectangle = 0;
  std::unique_ptr<XPS_PathGeometry> clip_rectangle_geometry;

 private:
  void IntersectWith(const BoundsRecord& b, bool is_rectangle, XPS_Geometry* geometry);
};

// Adds what the child can draw to the canvas's content; a child whose
// drawing is not bounded here (glyph runs that draw, clipped or grouped
// elements, merged paths, other geometries) leaves it unknown.
void NoteCanvasContent(XPS_Canvas* canvas, const XPS_PageElement& child);
// True only when the canvas's children, rendered under the matrix within
// the clip bounds, provably draw nothing: their content bounds, widened for
// rounding, lie wholly outside clip bounds that are not empty (or the
// children draw nothing anywhere).
bool ContentOutsideClip(const XPS_Canvas& canvas, const AffineMatrix& matrix, const BoundsRecord& clip_bounds);

// The tree of a page that rendered (or failed only in rasterizing): when
// DropsWithPool, its objects go with the markup pool's blocks at the end of
// the page and the manager forgets the page's glyph runs; else it is torn
// down object by object. A tree whose rendering failed midway is torn down
// with reset() instead, as rendering may have left objects half handed over.
void ReleasePageTree(std::unique_ptr<XPS_Canvas> root, wdkw::XPSDrvPPM* manager);

// Renders the tree under a fresh context; the element's status unchanged.
XpsStatus RenderElementTree(XPS_PageElement* element, const AffineMatrix& matrix,
                            zepvector::Vector_PolygonComposite* target, uint8_t stroke_flag);

}  // namespace zepxps
