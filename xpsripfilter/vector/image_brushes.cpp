#include "xpsripfilter/vector/image_brushes.h"

#include <new>

#include "xpsripfilter/fonts/page_part_manager.h"

namespace zeprip {

RIP_Brush* RIP_ImageBrushSP::Clone() const {
  auto copy = std::unique_ptr<RIP_ImageBrushSP>(new (std::nothrow) RIP_ImageBrushSP());
  if (!copy) return nullptr;
  copy->originX = originX;
  copy->originY = originY;
  copy->opacity = opacity;
  copy->deviceMatrix = deviceMatrix;
  copy->brush_transform = brush_transform;
  copy->viewbox = viewbox;
  copy->viewport = viewport;
  copy->tile_mode = tile_mode;
  if (image) {
    copy->image.reset(new (std::nothrow) ImageSourceRef(*image));
    if (!copy->image) return nullptr;
    // Each holder keeps its own reference on the cached image.
    if (image->manager) copy->image->cache_index = image->manager->RegisterImage(image->image_uri, image->profile_uri);
  }
  return copy.release();
}

}  // namespace zeprip
