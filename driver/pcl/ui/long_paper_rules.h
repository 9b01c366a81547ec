#pragma once
// What the setup page does when a long paper becomes the document paper:
// the copies rule (short banners print only in batches the cutter takes),
// the print quality rule, and a stored long paper's values taken as the
// ones the graphics module reads.

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// With a margin (dots) and paper length (0.1 mm): true, after a warning,
// when dmCopies did not fit the length and became 1.
bool ApplyLongPaperCopiesRule(HWND owner, UiState* state, LONG marginDots, LONG lengthTenthMm);
// The two finest qualities are not offered on long paper.
void ApplyLongPaperQualityRule(HWND owner, UiState* state);
// A stored long paper (ids 616-656) made the document paper.
void TakeStoredLongPaper(HWND owner, UiState* state, WORD paperId);
