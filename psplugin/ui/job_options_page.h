#pragma once
// The Job Options page (template 113): print quality, image smoothing,
// trapping, job type, copies, collation and scale, all on the item map's
// working selections; leaving the page checks the numbers and hands the
// selections to the driver.

#include "platform/ui/property_sheet.h"
#include "psplugin/ui/sheet_state.h"

inline constexpr UINT kJobOptionsPage = 113;
inline constexpr UINT kInvalidSettingsMessage = 10050;  // "One or more of your settings are invalid."
inline constexpr UINT kCopiesWarningMessage = 10054;
inline constexpr UINT kWarningCaption = 10041;
inline constexpr UINT kScaleRangeString = 7001;  // "( %d-%d %% )"
inline constexpr UINT kCardSecurePrintString = 7010;  // "Card Secure Print"

// Control ids.
enum : int {
  kQualityPicture = 1501,
  kQualityFirst = 1545,  // 1545-1547: quality 0-2
  kImageSmoothing = 1558,
  kTrappingLabel = 1549,
  kTrappingList = 1550,
  kJobTypeFirst = 1508,  // 1508-1511: job type 0-3
  kJobTypeSetting = 1512,
  kCopiesLabel = 1513,
  kCopiesEdit = 1514,
  kCopiesSpin = 1515,
  kCollate = 1518,
  kScaleEdit = 1532,
  kScaleSpin = 1533,
  kScaleRange = 1534,
  kCopiesEdit2 = 1811,
  kCopiesSpin2 = 1812,
  kCollate2 = 1813,
  kScaleEdit2 = 1815,
  kScaleSpin2 = 1816,
  kScaleRange2 = 1817,
  kWatermarkButton = 1535,
  kOverlayButton = 1536,
  kAdvancedButton = 1537,
  kAboutButton = 1559,
  kJobLinkPicture = 10001,
  kDefaults = 10000,
};

// Adds the page (its template in the user's language when the module has
// it) to the sheet; the page's handle, or null.
HPROPSHEETPAGE AddJobOptionsPage(PsUiSheetState& state);

INT_PTR CALLBACK PsJobOptionPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Scale, then copies, against the driver items' bounds; on the first
// failure message 10050 and that edit selected. True when both hold.
bool ValidateJobOptionValues(HWND page, PsUiSheetState& state);
