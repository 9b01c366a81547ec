#pragma once
// What the current settings will do, shown on the set-up and job-option
// pages: the layout preview (item 30), the paper line (31), the cover
// line (33) and the settings summary (32).

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// The messages of the layout preview control.
constexpr UINT kPreviewSetLayout = 0x1121, kPreviewSetLimits = 0x111A, kPreviewSetOrientation = 0x1118;
constexpr UINT kPreviewSetPaper = 0x1117, kPreviewSetScale = 0x1119, kPreviewSetNup = 0x111B;
constexpr UINT kPreviewSetOutputPaper = 0x1120, kPreviewSetPaperKind = 0x111D, kPreviewSetDuplex = 0x111E;
constexpr UINT kPreviewSetBinding = 0x111F, kPreviewSetFinishing = 0x1122, kPreviewSetBookletFlag2 = 0x112C;
constexpr UINT kPreviewSetBookletFlag20 = 0x112D, kPreviewSetPoster = 0x1126, kPreviewSetPosterMarks = 0x1128;
constexpr UINT kPreviewSetPosterOverlap = 0x1129, kPreviewSetOverlapWidth = 0x112A;
constexpr UINT kPreviewSetPosterOrientation = 0x112B, kPreviewSetModule = 0x112E, kPreviewSetColour = 0x112F;
constexpr UINT kPreviewSetSignature = 0x1130, kPreviewRedraw = 0x111C;

constexpr size_t kSummaryChars = 768;

// Feeds the preview every setting it draws, in its order; the answer of
// the last message, its low word the orientation for paper 82.
LRESULT UpdateLayoutPreview(HWND dialog, UiState* state);
void ShowPaperSizeSummary(HWND dialog, UiState* state);
void ShowCoverPrintSummary(HWND dialog, UiState* state);
// Sections: bit 0 paper, bit 1 print quality, bit 2 colour.
void ShowSettingsSummary(HWND dialog, UiState* state, DWORD sections);
