// Giving up a page's element tree with the markup pool's blocks. A page's
// tree is hundreds of thousands of small objects that live in the markup
// pool; walking them only to hand each back to the pool reads the whole tree
// once more at the end of the page. Where nothing under an element owns
// anything else, its memory simply goes with the pool's blocks.
#include <type_traits>
#include <typeinfo>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/markup/element_brushes.h"
#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/markup/element_glyphs.h"
#include "xpsripfilter/markup/element_path.h"
#include "xpsripfilter/markup/page_resources.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/vector/solid_brush.h"

namespace zepxps {
namespace {

// The members the checks below take for pool memory. A change of one of
// these types must come back here.
template <class List>
constexpr bool kInMarkupPool =
    std::is_same_v<typename List::allocator_type, MarkupPoolAllocator<typename List::value_type>>;
static_assert(kInMarkupPool<PageElementList> && kInMarkupPool<FigureList> && kInMarkupPool<SegmentList> &&
              kInMarkupPool<PointList> && kInMarkupPool<MarkupText>);
static_assert(std::is_same_v<decltype(XPS_PathGeometry::figures), FigureList> &&
              std::is_same_v<decltype(XPS_PathFigure::segments), SegmentList> &&
              std::is_same_v<decltype(XPS_Segment::points), PointList>);
static_assert(std::is_same_v<decltype(XPS_Glyphs::font_uri), MarkupText> &&
              std::is_same_v<decltype(XPS_Glyphs::indices), MarkupText> &&
              std::is_same_v<decltype(XPS_Glyphs::unicode_string), MarkupText> &&
              std::is_same_v<decltype(XPS_Glyphs::merged_runs), PageElementList>);
static_assert(std::is_same_v<decltype(XPS_Canvas::children), PageElementList> &&
              std::is_same_v<decltype(PathExtras::merged_children), PageElementList> &&
              std::is_same_v<decltype(PathExtras::merged_bounds), BoundsRecord>);
// What the elements keep beside them (transforms, effective transforms)
// and the solid colour's device brush are plain values in the pool.
static_assert(std::is_trivially_destructible_v<EffectiveTransformCache>);
static_assert(std::is_trivially_destructible_v<BoundsRecord> && std::is_trivially_destructible_v<XpsPoint>);

bool KeyDrops(const XPS_Resourceable& r) { return !r.key.HoldsText(); }

// A path geometry: figures, segments and points, all in the pool. Any other
// geometry class may own more.
bool GeometryDrops(const XPS_Geometry* g) { return !g || (typeid(*g) == typeid(XPS_PathGeometry) && KeyDrops(*g)); }

// A solid colour brush, or the plain brush a resource's clone is, holding a
// solid colour's device brush (or none, once it was handed over).
bool BrushDrops(const XPS_Brush* b) {
  if (!b) return true;
  if (!b->IsSolidColor() && typeid(*b) != typeid(XPS_Brush)) return false;
  return KeyDrops(*b) && (!b->device_brush || typeid(*b->device_brush) == typeid(zeprip::RIP_SolidColorBrush));
}

bool ListDrops(const PageElementList& list) {
  for (const auto& e : list)
    if (!e->DropsWithPool()) return false;
  return true;
}

bool PageElementDrops(const XPS_PageElement& e) {
  return KeyDrops(e) && GeometryDrops(e.clip.get()) && BrushDrops(e.opacity_mask.get());
}

}  // namespace

bool XPS_Canvas::DropsWithPool() const { return children_drop_with_pool && PageElementDrops(*this); }

bool XPS_Path::DropsWithPool() const {
  if (fill_polygons || stroke_polygons || !PageElementDrops(*this)) return false;
  if (!BrushDrops(fill.get()) || !BrushDrops(stroke.get()) || !GeometryDrops(data.get())) return false;
  const PathExtras* x = extras_.get();
  return !x || (x->dash_array.capacity() == 0 && ListDrops(x->merged_children));
}

bool XPS_Glyphs::DropsWithPool() const {
  return PageElementDrops(*this) && BrushDrops(fill.get()) && ListDrops(merged_runs);
}

void ReleasePageTree(std::unique_ptr<XPS_Canvas> root, wdkw::XPSDrvPPM* manager) {
  if (!root) return;
  // A block too large for the pool's arenas is mapped on its own and goes
  // back only when freed.
  MemPool* pool = PeekMemPool(kPoolMarkup);
  if (!root->DropsWithPool() || (pool && MemPoolHoldsLargeBlocks(pool))) {
    root.reset();
    return;
  }
  // The runs' own destructors would clear their entries; the page is over
  // and nothing asks for its runs again.
  if (manager) manager->GlyphRuns().clear();
  (void)root.release();  // its memory goes with the pool's blocks at the end of the page
}

}  // namespace zepxps
