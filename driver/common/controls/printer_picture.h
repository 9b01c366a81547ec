#pragma once
// Which printer picture and which tray outlines the region control shows
// for a model's picture family and its installed options.

#include <vector>

#include "platform/ui/paint.h"

struct PrinterPictureChoice {
  int pictureId = 0;
  std::vector<int> polygons;  // numbers of the outline table, in region order
};

// `option`: bits 0-2 the optional trays installed, bit 3 the open form; any
// higher bit, or more trays than the family has, gives the base list and
// picture. `hasAuto` and `hasManual`: sources 7 and 4 are in the model's
// list; `deviceOption`: bit 0 of the installed-options byte.
PrinterPictureChoice ChoosePrinterPicture(int family, unsigned option, bool hasAuto, bool hasManual,
                                          bool deviceOption);
// The outline `polygon` (1-31) in the control's client pixels.
std::vector<POINT> PrinterPicturePolygon(int polygon);
// The device settings page's picture: t = optional trays plus 1.
int PrinterPictureIdFor(int family, int t, bool deviceOption);
// Makes the regions (winding) and hands picture and regions to item 150 of
// the page: 1026, then 1025. The handles are the control's afterwards.
BOOL SendPrinterPictureRegions(HWND page, HMODULE resources, const PrinterPictureChoice& choice);
