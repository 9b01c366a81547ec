// A rendered petit page played back into fresh planes: a colour (or grey)
// plane and, for the alpha variant, an alpha plane.
#pragma once

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"

class PetitPageEditor;

namespace PetitPage {

// Colour modes of the playback: 1 grey (1 byte per pixel), 3 colour (4).
// 0 with *result the new planes, which the caller frees with FreePdlRaster
// and delete; -1 when the editor has no rendered page, the mode is -1, a
// plane cannot be allocated or a record is refused.
INT RasterizeWithAlpha(PetitPageEditor& editor, INT colourMode, PdlRasterHolder** result);
// The same without an alpha plane (its pointer stays null).
INT Rasterize(PetitPageEditor& editor, INT colourMode, PdlRasterHolder** result);

}  // namespace PetitPage
