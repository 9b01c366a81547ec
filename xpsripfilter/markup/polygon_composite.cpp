/*
 * Passes ownership of a device brush to a raw brush slot of a renderer component, deleting the
 * brush held there before, unless an installed sink takes it instead.
 */
#include "xpsripfilter/markup/polygon_composite.h"

namespace zepxps {
namespace {

ComponentBrushSink g_brush_sink = nullptr;

}  // namespace

void MoveBrushIntoComponent(zepvector::Vector_PolygonComponent* component, BrushSlot slot,
                            std::unique_ptr<zeprip::RIP_Brush> brush) {
  // A null brush leaves the slot as it is; it does not clear it.
  if (!brush || !component) return;
  if (g_brush_sink) {
    g_brush_sink(component, slot, std::move(brush));
    return;
  }
  zeprip::RIP_Brush** place = nullptr;
  if (slot == BrushSlot::kOpacityMask) {
    place = &component->opacityMask;
  } else if (auto* leaf = dynamic_cast<zepvector::Vector_MultiPolygons*>(component)) {
    place = &leaf->brush;
  }
  if (!place) return;
  zepvector::DeleteComponentBrush(*place);
  *place = brush.release();
}

// Answers the former sink so that a caller can put it back; null restores direct placement.
ComponentBrushSink SetComponentBrushSink(ComponentBrushSink sink) {
  ComponentBrushSink previous = g_brush_sink;
  g_brush_sink = sink;
  return previous;
}

}  // namespace zepxps
