#include "xpsripfilter/markup/polygon_composite.h"

namespace zepvector {

bool Vector_PolygonComposite::AddComponent(Vector_PolygonComposite* composite, Vector_PolygonComponent* component) {
  if (!composite->components.PushBack(component)) {
    delete component;
    return false;
  }
  if (component->minX < composite->minX) composite->minX = component->minX;
  if (component->minY < composite->minY) composite->minY = component->minY;
  if (component->maxX > composite->maxX) composite->maxX = component->maxX;
  if (component->maxY > composite->maxY) composite->maxY = component->maxY;
  return true;
}

Vector_PolygonComposite::~Vector_PolygonComposite() {
  for (Vector_PolygonComponent* c : components) delete c;
  components.Free();
}

bool Vector_PolygonComposite::FillIntoSurface(PdlSurface* surface, bool mono) {
  for (Vector_PolygonComponent* c : components)
    if (!c->FillIntoSurface(surface, mono)) return false;
  return true;
}

ResultPair Vector_PolygonComposite::RenderOntoPage(double x, double y, ImageBuffer* page, bool mono) {
  ResultPair result{0, 0};
  for (Vector_PolygonComponent* c : components) {
    const ResultPair r = c->RenderOntoPage(x, y, page, mono);
    if (r.code != 0 && result.code == 0) result = r;
    delete c;
  }
  components.Free();
  return result;
}

}  // namespace zepvector

namespace zepxps {
namespace {

ComponentBrushSink g_brush_sink = nullptr;

}  // namespace

void MoveBrushIntoComponent(zepvector::Vector_PolygonComponent* component, BrushSlot slot,
                            std::unique_ptr<zeprip::RIP_Brush> brush) {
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

ComponentBrushSink SetComponentBrushSink(ComponentBrushSink sink) {
  ComponentBrushSink previous = g_brush_sink;
  g_brush_sink = sink;
  return previous;
}

}  // namespace zepxps
