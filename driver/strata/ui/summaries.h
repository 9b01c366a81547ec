#pragma once
// What the pages show beside their controls: the layout preview's feed
// (item 30), the paper summary (31) and the settings summary (32), all from
// the working DEVMODE.

#include <string>
#include <vector>

#include "driver/strata/ui/strata_ui.h"

typedef struct HWND__* HWND;

struct StrataPreviewMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Whether the N-up cells keep the page's own orientation.
bool StrataIsNupCellUnrotated(const StrataDevmode& dm);
// The preview's messages in order, ending with the repaint. The poster's
// direction flag follows its tile orientation; `radio` receives the radio
// button (812 or 813) to select, or 0.
std::vector<StrataPreviewMessage> StrataLayoutPreviewMessages(StrataUiState* s, int* radio);
std::u16string StrataPaperSizeSummaryText(const StrataUiState* s);
// `parts`: 0x1 paper, source and media; 0x2 resolution; 0x4 colour.
std::u16string StrataSettingsSummaryText(const StrataUiState* s, int parts);

// A paper's name: a user paper's from the list (with its size), else the
// model's row (the default row for a paper it lacks), formatted with the
// DEVMODE's custom size and unit.
std::u16string StrataPaperName(const StrataUiState* s, LONG paper, bool withSize);

void StrataUpdateLayoutPreview(HWND dialog, StrataUiState* s);
void StrataShowPaperSizeSummary(HWND dialog, const StrataUiState* s);
void StrataShowSettingsSummary(HWND dialog, const StrataUiState* s, int parts);
