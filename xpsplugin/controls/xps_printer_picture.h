#pragma once
// The printer picture of the setup page (item 150, a region control): the
// picture of the model with its installed trays and one clickable outline
// per paper feeder.

#include <vector>

#include "platform/ui/paint.h"
#include "xpsplugin/settings/xps_sheet_state.h"

struct XpsPrinterPicture {
  int pictureId = 0;
  std::vector<std::vector<POINT>> regions;  // in region order, picture pixels
};

// `optionCode`: 0, 1, 2 optional trays, plus 8 for the picture whose first
// feeder has its other outline; anything else counts as 0. `modelId` is
// the model's wModelID, `operationPanel` bit 27 of its PRINTERINFO flags.
XpsPrinterPicture XpsChoosePrinterPicture(int modelId, bool operationPanel, int optionCode);
// Picture and regions to item 150 of `page` (1026, then 1025); the regions
// are the control's afterwards.
void SetPrinterPictureRegions(HWND page, int optionCode, const XpsSheetState* state);
