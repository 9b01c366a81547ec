#pragma once
// The printer pictures of the Strata setup page: which picture and which
// feeder outlines the region control (item 150) shows for a model and its
// tray option code.

#include <vector>

#include "platform/ui/paint.h"

struct StrataPrinterPicture {
  int bitmapId = 0;
  // Region 1 a single point (chosen only by keyboard or message), region 2
  // the first feeder, then the trays from the top; picture pixels.
  std::vector<std::vector<POINT>> regions;
};

// `code`: 0, 1 or 2 optional trays (2 on models 24 and 25 only), 8 added
// for the variant first feeder; any other value (or 2 and 10 elsewhere)
// shows the row's code-0 picture. `operationPanel`: bit 0x8000000 of the
// model flags, which switches model 17 and the rows of unknown models.
StrataPrinterPicture ChooseStrataPrinterPicture(int modelId, bool operationPanel, int code);
// Each row's pictures, for the tests: every picture of the table with the
// largest region count it is shown with.
std::vector<StrataPrinterPicture> AllStrataPrinterPictures();

// Regions (winding) of the polygons, sent to item 150 after the picture:
// 1026 (wParam the module, lParam the bitmap id), then 1025. The control
// takes the regions over.
BOOL SendPictureRegions(HWND page, HMODULE resources, int bitmapId, const std::vector<std::vector<POINT>>& polygons);
