#pragma once
// The image page (template 302): the colour mode by radio or sample
// picture, the detail dialog of the mode, the colour density option, toner
// save and the colour swatch program.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"

// Radios of the five colour modes (on short-menu models 388 and 389 stand
// for the last two).
constexpr int kImageColour = 386, kImageOffice = 387, kImageMatching = 388, kImageNoAdjust = 389, kImageMono = 390;
constexpr int kImageSwatch = 380, kImageDensity = 317, kImageTonerSave = 395, kImageTonerLevel = 397;

// The fields of colour mode `mode` (386-390) into the working DEVMODE.
void ApplyColorMode(DriverDevmode& dm, int mode);
// The mode the DEVMODE's fields name (386-390).
int CurrentColorMode(const DriverDevmode& dm);
