// The rendering of a leaf component into a layer or a display-list surface
// comes with the fill renderer; until it lands a component renders nothing.
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {

ResultPair Vector_MultiPolygons::RenderToLayer(double, double, bool, ImageBuffer** layer)
{
    if (layer != nullptr) *layer = nullptr;
    return {0, 0};
}

bool Vector_MultiPolygons::AddToSurface(PdlSurface*, bool) { return false; }

void DeleteComponentBrush(zeprip::RIP_Brush* brush) { delete brush; }

}  // namespace zepvector
