#pragma once
// Where the element tree meets the vector renderer: the composite that a
// page and every canvas group render into, and the hand-over of painting
// brushes to components.

#include <memory>

#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_polygon_composite.h"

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
