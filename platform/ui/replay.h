#pragma once
// What a page of the application's printer DC recorded
// (platform/gdi/drawn_marks.h), drawn onto a DC of the rasterising kind,
// so that a page's marks can be looked at and measured.

#include <vector>

#include "platform/gdi/drawn_marks.h"
#include "platform/ui/raster_dc.h"

namespace ze::ui {

// In the set-up the marks were recorded with: text colour the mark's,
// background white and transparent, text aligned by its bottom, pens and
// fills by R2_MASKPEN. Text paths are filled with the mark's 8 x 8 pattern
// (0 bits in the mark's colour), or solid when the pattern is all zero;
// fills are solid rectangles.
// The DC's settings and selections are as before afterwards.
bool ReplayDrawing(HDC target, const std::vector<ze::gdi::DrawnMark>& marks);

}  // namespace ze::ui
