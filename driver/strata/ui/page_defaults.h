#pragma once
// The page resets of the document sheet: each puts one page's fields of the
// working DEVMODE back to a source, 0 the model's own records, 1 the saved
// driver setting last loaded (its paper fields only when it carries them).

#include "driver/strata/ui/strata_ui.h"

constexpr WORD kStrataModelSource = 0;
constexpr WORD kStrataSavedSource = 1;

extern "C" {
void StrataResetSetupPageDefaults(StrataUiState* s, WORD source);
void StrataResetPaperFeedDefaults(StrataUiState* s, WORD source);
void StrataResetJobOptionDefaults(StrataUiState* s, WORD source);
void StrataResetImagePageDefaults(StrataUiState* s, WORD source);
void StrataResetAdvancedDefaults(StrataUiState* s, WORD source);
void StrataResetWatermarkDefaults(StrataUiState* s, WORD source);
void StrataResetFontDefaults(StrataUiState* s, WORD source);
void StrataResetAllPagesToDefaults(StrataUiState* s);
}

// The memory class of a printer memory value in kilobytes.
int StrataMemoryClassOf(LONG kb);
