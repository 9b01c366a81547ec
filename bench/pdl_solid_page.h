#pragma once
// What the display-list benchmarks share: a page the petit page editor
// records at 600 dpi, painted with one opaque solid colour.

#include <cstring>

#include "xpsripfilter/pdl/page_editor.h"

namespace ze::bench {

inline void StartSolidPage(PetitPageEditor& editor, INT width, INT height)
{
    editor.StartPage();
    editor.SetPageSize(width, height);
    editor.BeginRecording(600, 600);
    editor.ResetSourcePattern();
    PdlSource solid;
    solid.kind = PdlSource::kSolid;
    const BYTE colour[4] = {0x20, 0x40, 0x60, 0x80};
    std::memcpy(solid.colour, colour, 4);
    solid.alphaFlag = 1;
    editor.SetPaintSource(3, solid);
}

}  // namespace ze::bench
