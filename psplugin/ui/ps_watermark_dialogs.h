#pragma once
// The Watermarks dialog (template 112: the list, New, Edit, Delete and the
// two flags), the Watermark edit dialog (114: one watermark's text, size,
// angle, frame, position, adjustment, font and colour) and the Font dialog
// (115), each with the preview, on the sheet's watermark list.

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kWatermarksDialog = 112;
inline constexpr UINT kWatermarkEditDialog = 114;
inline constexpr UINT kWatermarkFontDialog = 115;

enum : int {
  kWmList = 1401,
  kWmDelete = 1402,
  kWmNew = 1403,
  kWmEdit = 1404,
  kWmFirstPageOnly = 1437,
  kWmBackground = 1448,
  kWmText = 1411,
  kWmSize = 1413,
  kWmSizeBar = 1414,
  kWmAngle = 1416,
  kWmAngleBar = 1417,
  kWmFontButton = 1418,
  kWmColorButton = 1419,
  kWmXSpin = 1421,
  kWmYSpin = 1422,
  kWmX = 1432,
  kWmY = 1434,
  kWmFrameFirst = 1439,  // 1439-1442: none, circle, single, double
  kWmPosition = 1443,
  kWmFontList = 1450,
  kWmFontName = 1451,
  kWmStyleList = 1453,
  kWmStyleName = 1454,
  kWmSizeList = 1456,
  kWmSizeField = 1457,
};

// 1 on OK (the selected watermark into the DEVMODE part), 0 on Cancel (the
// list as it was when the dialog opened).
INT_PTR CALLBACK PsWatermarksDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// On the list's edit buffer: 1 on OK, 2 on Cancel.
INT_PTR CALLBACK PsWatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK PsWatermarkFontDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The index of a size in the Font dialog's list of sixteen, 255 for none.
int FontSizeToListIndex(DWORD size);

struct PsUiSheetState;
// Apply and reset of the sheet: the list into the plug-in INI (apply only)
// and freed, when it was read.
void SavePsWatermarkList(PsUiSheetState& state);
void FreePsWatermarkList(PsUiSheetState& state);
