#pragma once
// The pictures of the Strata dialog module, drawn by code: 8-bit DIBs with
// one 256-entry table (index 0 the colour the controls replace: magenta in
// the pictures with transparency, the button face or the ink in the others).
// Sizes are what the previews need: every sheet, strip and line picture is
// at least as large as the largest rectangle a 240-pixel control cuts from
// it.

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/raster_dc.h"

namespace ze::stratalang {

// An 8-bit DIB of w x h whose table starts with `colours` (the rest black),
// each pixel the index `paint` gives it; rows stored bottom-up.
std::vector<BYTE> PaletteDib(int w, int h, std::initializer_list<RGBQUAD> colours,
                             const std::function<BYTE(int x, int y)>& paint);

// A picture drawn by code, and the bitmap resources of a set of them (the
// resources point into the set's bytes).
struct Picture {
  UINT id;
  std::vector<BYTE> bytes;
};
std::vector<ZeDataResource> BitmapResources(const std::vector<Picture>& pictures);

// The printer pictures' tray outlines: region 1 a point, then the first
// feeder and the trays from the top; all inside a picture of
// kPrinterPictureWidth x kPrinterPictureHeight.
constexpr int kPrinterPictureWidth = 128, kPrinterPictureHeight = 136;

// Every picture of the module as a bitmap resource.
const std::vector<ZeDataResource>& StrataPictures();
// The permanent overlay (bitmap 420): 100 x 50 at 8 bits, stored top-down
// (a negative height); only the Strata dialog module carries it.
const ZeDataResource& StrataOverlayPicture();

}  // namespace ze::stratalang
