#pragma once
// The pictures of the XPS plug-in's dialog module, drawn by code as 8-bit
// DIBs with magenta (index 0) transparent: the printer pictures whose tray
// outlines the setup page makes clickable, the image page's samples, the
// conflict dialog's warning, and the layout and watermark previews' pieces.

#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/raster_dc.h"

namespace ze::xpslang {

// Every printer picture is this many pixels square.
constexpr int kPrinterPictureSize = 140;

const std::vector<ZeDataResource>& XpsPictures();

}  // namespace ze::xpslang
