#pragma once
// The colour detail dialogs of the Colour page: Advanced (template 200),
// Office Color Details (118) and Graphics Pro Details (119). Each works on
// copies of the item map's selections it shows and writes them back on OK
// (1); Cancel (0) leaves the map as it was.

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kAdvancedColorDialog = 200;
inline constexpr UINT kOfficeColorDialog = 118;
inline constexpr UINT kGraphicProDialog = 119;
inline constexpr UINT kSpecialColorWarning = 10062;

enum : int {
  kAlwaysHalftone = 1301,
  kOverprint = 1302,
  kSeparationLabel = 1303,
  kSeparationList = 1304,
  kGreyHalftones = 1305,
  kSpecialColorSpace = 1307,
  kInkSimulation = 1211,
  kBlackFinishFirst = 1254,  // 1254-1256
  kRgbSetting = 1266,
  kUseCorrection = 1267,
  kCorrectionList = 1268,
  kMatchingFirst = 1651,  // 1651-1655
  kRgbProfile = 1658,
  kPrecisionBar = 1660,
  kOutputProfile = 1662,
  kIntentLabel = 1663,
  kIntentList = 1664,
  kGraphicBlackFinish = 1667,
  kPureBlack = 1676,
  kPreserveBlack = 1677,
  kCmykInputProfile = 1680,
  kProfileKindFirst = 1681,  // 1681-1682
  kCmykLinkProfile = 1684,
  kSimulationProfile = 1691,
  kColorDialogDefaults = 10000,
};

INT_PTR CALLBACK AdvancedColorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK OfficeColorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK GraphicProDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
