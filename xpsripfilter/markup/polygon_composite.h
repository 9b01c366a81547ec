#pragma once
// Where the element tree meets the vector renderer: the composite that a
// page and every canvas group render into, and the hand-over of device
// brushes to components.
//
// The vector renderer owns the composite's painting (layers, composition
// onto the page) and the painting brushes; until those land, this is the
// least composite the tree renders into: it keeps its components, bounds,
// opacity and group mark, and renders nothing onto the page.

#include <memory>

#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {

class Vector_PolygonComposite final : public Vector_PolygonComponent {
 public:
  // Null when memory is short.
  static Vector_PolygonComposite* Create() { return new (std::nothrow) Vector_PolygonComposite(); }
  // Grows the bounds by the component's and appends it (the composite owns
  // it from here). False, with the component deleted, when the list cannot
  // grow.
  static bool AddComponent(Vector_PolygonComposite* composite, Vector_PolygonComponent* component);

  Vector_PolygonComposite() = default;
  ~Vector_PolygonComposite() override;

  ImageBuffer* RasterizeToImage(bool) override { return nullptr; }
  bool FillIntoSurface(PdlSurface* surface, bool mono) override;
  // Hands every component on in list order and empties the list.
  ResultPair RenderOntoPage(double x, double y, ImageBuffer* page, bool mono) override;
  ResultPair RenderToLayer(double, double, bool, ImageBuffer** layer) override {
    if (layer) *layer = nullptr;
    return {0, 0};
  }
  bool DumpMarkup(int, std::ostream&) override { return true; }
  bool AddToSurface(PdlSurface* surface, bool mono) override { return FillIntoSurface(surface, mono); }

  PoolPtrVector<Vector_PolygonComponent> components;  // owned
  uint8_t merged_group = 0;
};

}  // namespace zepvector

namespace zepxps {

enum class BrushSlot { kFill, kOpacityMask };

// Moves a device brush into a component: a fill into a leaf's brush (a
// composite has none and the brush is released), a mask into the opacity
// mask. With a sink installed (tests watch brushes there) the sink takes it.
using ComponentBrushSink = void (*)(zepvector::Vector_PolygonComponent* component, BrushSlot slot,
                                    std::unique_ptr<zeprip::RIP_Brush> brush);
void MoveBrushIntoComponent(zepvector::Vector_PolygonComponent* component, BrushSlot slot,
                            std::unique_ptr<zeprip::RIP_Brush> brush);
ComponentBrushSink SetComponentBrushSink(ComponentBrushSink sink);

}  // namespace zepxps
