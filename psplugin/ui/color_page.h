#pragma once
// The Colour page (template 111): colour mode, toner saving, 100% black,
// custom gamma, the colour detail dialogs and the swatch program; the
// choices on the item map's selections and the sheet state's colour
// correction and gamma words, written into the DEVMODE part when the page
// is left.

#include "platform/ui/property_sheet.h"
#include "psplugin/ui/sheet_state.h"

inline constexpr UINT kColorPage = 111;
inline constexpr UINT kSwatchMissing = 10060, kSwatchCaption = 10061;

enum : int {
  kColorPictureFirst = 1600,  // 1600-1604
  kColorModeFirst = 1605,     // 1605-1609: automatic, office, graphic pro, none, greyscale
  kOfficeButton = 1610,
  kGammaList = 1613,
  kSwatchButton = 1614,
  kGraphicProButton = 1616,
  kColorGroup = 1617,
  kCustomGamma = 1618,
  kTonerLabel = 1590,
  kTonerList = 1591,
  kBlackToner = 1592,
  kColorAdvancedButton = 1215,
  kColorLink = 1392,
  kColorDefaults = 10000,
  kColorLinkPicture = 10001,
};

// Added only when the driver has a colour item; the page's handle or null.
HPROPSHEETPAGE AddColorPage(PsUiSheetState& state);
INT_PTR CALLBACK ColorPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The colour information file the capability key CCMInfoFile names, in
// the driver's folder; empty when none is named.
std::u16string CcmInfoFilePath(const PsUiSheetState& state);
