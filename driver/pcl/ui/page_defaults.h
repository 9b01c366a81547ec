#pragma once
// Loaders that put one property page's fields of the working DEVMODE back
// to a settings source: 0 the model's defaults, 1 the selected saved
// driver setting (its paper fields only when the setting carries them).

#include "driver/pcl/ui/ui_state.h"

constexpr int kModelDefaultsSource = 0;
constexpr int kDriverSettingSource = 1;

void ResetSetupPageDefaults(UiState* state, int source);
void ResetLongPaperDefaults(UiState* state, int source);
void ResetPaperFeedDefaults(UiState* state, int source);
void ResetJobOptionDefaults(UiState* state, int source);
void ResetImagePageDefaults(UiState* state, int source);
void ResetColorAdjustDefaults(UiState* state, int source);
void ResetColorMatchingDefaults(UiState* state, int source);
void ResetDetailDefaults(UiState* state, int source);
void ResetWatermarkDefaults(UiState* state, int source);
void ResetFontDefaults(UiState* state, int source);
void ResetCodePrintDefaults(UiState* state, int source);
void ResetCodePrintPasswordDefaults(UiState* state, int source);

// Every loader with the model's defaults.
void ResetAllPagesToDefaults(UiState* state);
// Every loader with the selected setting's copies.
void ApplyDriverSettingToPages(UiState* state);
