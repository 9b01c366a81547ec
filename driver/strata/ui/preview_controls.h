#pragma once
// The Strata sheets' custom controls: their classes (registered for every
// sheet through the module's activation context), the two previews' window
// procedures under their exported names, and the printer picture of the
// setup page.

#include "driver/strata/ui/strata_ui.h"

// Registers the four classes with the sheet's dialog module; the sheet is
// built whatever the result (false when a class could not be registered).
bool StrataRegisterPreviewControls(const StrataUiState* s);
// At unload.
void StrataUnregisterPreviewControls();

// The printer picture and one region per feeder for item 150 of the page:
// the picture of the model's row for `trayCode` (0-2 optional trays, 8
// added for the variant first feeder) from the dialog module.
void StrataSetPrinterPictureRegions(HWND page, int trayCode, const StrataUiState* s);
