/*
 * Makes deep copies of the device brushes, answers whether a solid brush is plain opaque black,
 * and works out a visual brush's scale. Each copy owns its own stop table, image reference, visual
 * or inner brush, while the page manager is shared by pointer. When a nested clone fails, the
 * half-made copy is freed and the caller gets null.
 */
#include "xpsripfilter/markup/device_brushes.h"

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/markup/page_resources.h"

namespace zeprip {
namespace {

// Catches bad_alloc both from the object itself and from what its copy constructor allocates, such
// as a gradient's stop table.
template <class T>
std::unique_ptr<RIP_Brush> CloneAs(const T& from) {
  try {
    return std::unique_ptr<RIP_Brush>(new T(from));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<RIP_Brush> RIP_SolidColorBrush::Clone() const { return CloneAs(*this); }

// Partial alpha or opacity, a missing manager or an index outside its colours all answer false.
// The mask ignores the low byte of the entry: 0x000000FF passes, 0x00000100 does not.
bool RIP_SolidColorBrush::IsOpaquePureBlack() const {
  if (color.alpha != 0xFF || opacity != 1.0 || !manager || color.index < 0) return false;
  const auto& colors = manager->Colors();
  if (static_cast<size_t>(color.index) >= colors.size()) return false;
  const auto& e = colors[static_cast<size_t>(color.index)];
  return e.kind != wdkw::XPSDrvPPM::ColorEntry::kContext && (e.color & 0xFFFFFF00u) == 0;
}

// The table is copied by value, so changing one brush's stops leaves its clone alone. A missing
// table stays missing, which HasTransparency reports as transparent.
RIP_GradientBrush::RIP_GradientBrush(const RIP_GradientBrush& o)
    : RIP_Brush(o),
      spread_method(o.spread_method),
      interpolation_mode(o.interpolation_mode),
      stops(o.stops ? std::make_unique<GradientStopTable>(*o.stops) : nullptr) {}

std::unique_ptr<RIP_Brush> RIP_LinearGradientBrush::Clone() const { return CloneAs(*this); }
std::unique_ptr<RIP_Brush> RIP_RadialGradientBrush::Clone() const { return CloneAs(*this); }

std::unique_ptr<RIP_Brush> RIP_ImageBrushSP::Clone() const {
  auto copy = std::unique_ptr<RIP_ImageBrushSP>(new (std::nothrow) RIP_ImageBrushSP());
  if (!copy) return nullptr;
  static_cast<RIP_TileBrush&>(*copy).opacity = opacity;
  copy->brush_transform = brush_transform;
  copy->device_transform = device_transform;
  copy->viewbox = viewbox;
  copy->viewport = viewport;
  copy->tile_mode = tile_mode;
  if (image) {
    // This copies the original holder's cache_index too; without a manager that index stands.
    copy->image.reset(new (std::nothrow) ImageSourceRef(*image));
    if (!copy->image) return nullptr;
    // Each holder keeps its own reference on the cached image.
    if (image->manager) copy->image->cache_index = image->manager->RegisterImage(image->image_uri, image->profile_uri);
  }
  return copy;
}

RIP_VisualBrush::~RIP_VisualBrush() = default;

std::unique_ptr<RIP_Brush> RIP_VisualBrush::Clone() const {
  auto copy = std::unique_ptr<RIP_VisualBrush>(new (std::nothrow) RIP_VisualBrush());
  if (!copy) return nullptr;
  copy->opacity = opacity;
  copy->brush_transform = brush_transform;
  copy->device_transform = device_transform;
  copy->viewbox = viewbox;
  copy->viewport = viewport;
  copy->tile_mode = tile_mode;
  copy->scale_x = scale_x;
  copy->scale_y = scale_y;
  if (visual) {
    std::unique_ptr<zepxps::XPS_Element> v = visual->Clone(0);
    if (!v) return nullptr;
    copy->visual.reset(static_cast<zepxps::XPS_PageElement*>(v.release()));
  }
  return copy;
}

// A viewbox 200 wide in a viewport 50 wide gives scale_x 0.25. A zero viewbox side gives 1 instead
// of a division by zero.
void RIP_VisualBrush::Prepare(const AffineMatrix&) {
  scale_x = viewbox.size.x != 0 ? viewport.size.x / viewbox.size.x : 1;
  scale_y = viewbox.size.y != 0 ? viewport.size.y / viewbox.size.y : 1;
}

std::unique_ptr<RIP_Brush> RIP_GlyphsBrush::Clone() const {
  auto copy = std::unique_ptr<RIP_GlyphsBrush>(new (std::nothrow) RIP_GlyphsBrush());
  if (!copy) return nullptr;
  copy->opacity = opacity;
  copy->brush_transform = brush_transform;
  copy->device_transform = device_transform;
  try {
    copy->glyph = glyph;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // A missing inner brush is no failure and stays null in the copy.
  if (inner && !(copy->inner = inner->Clone())) return nullptr;
  return copy;
}

}  // namespace zeprip
