// The rendering of a leaf component into a layer or a display-list surface
// and the release of its brushes come with the fill renderer and the brush
// family; until they land a component renders nothing and carries no brush.
#include <cassert>

#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {

ResultPair Vector_MultiPolygons::RenderToLayer(double, double, bool, ImageBuffer** layer)
{
    if (layer != nullptr) *layer = nullptr;
    return {0, 0};
}

bool Vector_MultiPolygons::AddToSurface(PdlSurface*, bool) { return false; }

void DeleteComponentBrush(zeprip_emb::RIP_Brush* brush)
{
    assert(brush == nullptr && "brushes are released by the brush family");
    (void)brush;
}

}  // namespace zepvector
