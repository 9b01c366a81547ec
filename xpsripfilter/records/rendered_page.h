#pragma once
// The rendered raster of one page as the page builder hands it to the raster
// writer. The raster belongs to the page builder; rows are printable-width
// pixels apart.

#include "platform/base/types.h"

namespace zepxps {

struct RenderedPage {
  BYTE* data = nullptr;  // raster data; none when the page did not render
  LONG printable_width = 0;
  LONG printable_height = 0;
  LONG bytes_per_pixel = 0;  // 4 colour, 1 grey
  LONG x_resolution = 0;
  LONG y_resolution = 0;
  LONG raster_width = 0;
  LONG raster_height = 0;
};

}  // namespace zepxps
