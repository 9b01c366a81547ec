#pragma once
// The long paper dialogs' arithmetic and size limits.

#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// Long paper lengths: 0.1 mm, 0.01 mm, 0.001 in and 600-dpi dots; integer
// arithmetic, the signed ones rounding the magnitude.
namespace long_paper_units {
LONG TenthMmToMilliInch(LONG v);
LONG MilliInchToTenthMm(LONG v);
LONG HundredthMmToMilliInch(LONG v);
LONG MilliInchToHundredthMm(LONG v);  // -52.625 in shows as the millimetre minimum
LONG MilliInchToDots(LONG v);
LONG HundredthMmToDots(LONG v);
LONG TenthMmToDots(LONG v);
LONG DotsToTenthMm(LONG v);
LONG DotsToMilliInch(LONG v);
LONG StartDotsToHundredthMm(LONG v);
LONG CutDotsToHundredthMm(LONG v);
}  // namespace long_paper_units

// The long paper size limits shown by the long paper dialogs: item `base`
// the maximum length (the model's custom maximum height), base + 1 the
// minimum length (12.7 mm, 0.500 in), base + 2 and base + 3 the maximum and
// minimum width of the model; millimetres with one decimal or inches with
// three.

constexpr LONG kLongPaperMinLengthTenthMm = 127;
constexpr LONG kLongPaperMinLengthMilliInch = 500;

void ShowLongPaperSizeLimits(HWND dialog, int base, bool inch, const ModelCaps* caps);
