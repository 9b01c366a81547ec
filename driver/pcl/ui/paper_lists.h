#pragma once
// The paper, output-paper, source and media lists of the setup page, the
// paper feed dialog and the device page: filled from the model's record,
// the user's papers and the working DEVMODE, whose current value is
// repaired when the model does not offer it. A list whose control the
// dialog lacks is skipped.

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

constexpr int kPaperSizeList = 112, kSourceList = 114, kMediaList = 116, kFitPaperList = 613, kCoverTrayList = 623,
              kCoverMediaList = 625;

// The index to select in list 112 (0 when nothing matches).
LRESULT FillPaperSizeCombo(HWND dialog, UiState* state);
LRESULT FillFitPaperCombo(HWND dialog, UiState* state);
// Kind 0: list 114 for the default source; kind 1: list 623 for the cover tray.
LRESULT FillPaperSourceCombo(HWND dialog, UiState* state, int kind);
// Selects the last entry of list 114 whose source is `sourceId`; 0 and no
// selection when none is.
LRESULT SelectPaperSourceComboItem(HWND dialog, UiState* state, WORD sourceId);
void BuildVisibleMediaList(UiState* state);
// Kind 0: list 116 for the media type; kind 1: list 625 for the cover media.
LRESULT FillMediaTypeCombo(HWND dialog, UiState* state, int kind);
// After a change of control `changed`: the lists it may affect, but itself.
void RefreshSetupPageCombos(HWND dialog, UiState* state, int changed);
// The source id of a list entry's item data (a standard row, or 256 + an
// extra row).
WORD SourceIdOfItem(const UiState* state, LONG_PTR data);
// The model's default paper id.
WORD DefaultPaperId(const UiState* state);
