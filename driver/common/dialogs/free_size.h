#pragma once
// The custom paper size dialog (templates 1900 and 1901): width and height
// in 0.1 mm shown in millimetres or inches, an envelope choice (1901), the
// model's limits; confirmed sizes lie within the limits.

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct SizeLimits;

struct FreeSizeRequest {
  SHORT width = 0, height = 0;  // 0.1 mm
  SHORT envelope = 0;           // 1: custom envelope
  SHORT unit = 0;               // 0 mm, 1 inch
  const SizeLimits* limits = nullptr;  // millimetre limits in 0.1 mm
  SHORT defaultWidth = 0, defaultHeight = 0;  // button 1950
  bool widerThanLong = false;  // a width above the height is allowed
  HMODULE strings = nullptr;
  WPARAM font = 0;
  // The Strata module's form: heights by the plain formulas (no 7.16-inch
  // rule) and a width edit of five characters.
  bool plainHeights = false;
  int widthChars = 6;
};

INT_PTR CALLBACK DialogDm_FreeSize(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// 0.1 mm to 0.01 inch and back, as the dialogs show them: 182.0 mm shows
// as 7.16 in; 7.16 in of height reads as 1820.
LONG TenthMmToHundredthInch(LONG tenthMm);
LONG HundredthInchToTenthMm(LONG hundredthInch);
// Heights follow the 7.16-inch rule both ways.
LONG HeightToHundredthInch(LONG tenthMm);
LONG HeightToTenthMm(LONG hundredthInch);
// An edit showing a size with one decimal (0.1 mm) or two (0.01 inch),
// marked unmodified; and read back, 0 for a text that does not parse.
void ShowSizeEdit(HWND dialog, int id, LONG value, bool inch);
LONG ReadSizeEdit(HWND dialog, int id, bool inch);
