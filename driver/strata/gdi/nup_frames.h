#pragma once
// Frame lines around the cells of a plain n-up sheet, drawn into the black
// page plane just before the sheet goes out.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

// Whether the sheet of this job gets frames: plain n-up of more than one
// cell with the frame option set.
bool StrataSheetFramed(const StrataPdev* pdev);
// The frames of one sheet into `k`, a one-bit plane of `bytesPerLine` bytes a
// line (in the banding model's two-bit layout, four lines a pixel row); the
// vertical lines start their pattern at `phase`.
void DrawNupFrames(StrataPdev* pdev, BYTE* k, LONG phase);
