#pragma once
// The setup page's printer picture with its tray regions, and the device
// settings page's picture, for the model and its installed options.

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// optionWord: the DEVMODE's optional-source word, plus 8 when its bit 8 is
// clear and the paper source is 4 or 257 (the caller adds it).
void BuildPrinterPictureRegions(HWND page, WORD optionWord, UiState* state);
int GetPrinterPictureId(UiState* state, int trayCountPlusOne, WORD deviceOptions);
