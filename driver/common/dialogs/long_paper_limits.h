#pragma once
// The long paper size limits shown by the long paper dialogs: item `base`
// the maximum length (the model's custom maximum height), base + 1 the
// minimum length (12.7 mm, 0.500 in), base + 2 and base + 3 the maximum and
// minimum width of the model; millimetres with one decimal or inches with
// three.

#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr LONG kLongPaperMinLengthTenthMm = 127;
constexpr LONG kLongPaperMinLengthMilliInch = 500;

void ShowLongPaperSizeLimits(HWND dialog, int base, bool inch, const ModelCaps* caps);
