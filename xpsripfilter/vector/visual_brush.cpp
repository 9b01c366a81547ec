/*
 * Deep-copies a visual brush, including its visual and current scales, and computes those scales
 * from viewbox and viewport.
 */
#include "xpsripfilter/vector/visual_brush.h"

#include <new>


namespace zeprip {

RIP_VisualBrush::RIP_VisualBrush() = default;
RIP_VisualBrush::~RIP_VisualBrush() = default;

RIP_Brush* RIP_VisualBrush::Clone() const {
  auto copy = std::unique_ptr<RIP_VisualBrush>(new (std::nothrow) RIP_VisualBrush());
  if (!copy) return nullptr;
  copy->originX = originX;
  copy->originY = originY;
  copy->opacity = opacity;
  copy->deviceMatrix = deviceMatrix;
  copy->brush_transform = brush_transform;
  copy->viewbox = viewbox;
  copy->viewport = viewport;
  copy->tile_mode = tile_mode;
  copy->scale_x = scale_x;
  copy->scale_y = scale_y;
  if (visual) {
    std::unique_ptr<zepxps::XPS_Element> v = visual->Clone(0);
    // Without its visual the copy is abandoned, and unique_ptr frees the half-filled brush.
    if (!v) return nullptr;
    copy->visual.reset(static_cast<zepxps::XPS_PageElement*>(v.release()));
  }
  return copy.release();
}

void RIP_VisualBrush::PrepareVisualScale(const AffineMatrix&) {
  // A viewbox 50 wide in a viewport 100 wide gives 2; a zero extent falls back to 1, avoiding
  // division by zero.
  scale_x = viewbox.size.x != 0 ? viewport.size.x / viewbox.size.x : 1;
  scale_y = viewbox.size.y != 0 ? viewport.size.y / viewbox.size.y : 1;
}

}  // namespace zeprip
