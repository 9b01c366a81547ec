#pragma once
// The printer sheet's items: the plug-in's own push button for getting the
// installed options, and the driver's installable options decorated for
// the option detection.

#include "platform/base/types.h"
#include "platform/oemplugin/oem_cui.h"
#include "psplugin/ui/sheet_state.h"

inline constexpr DWORD kPrinterItemContextBytes = 168;

// The printer-mode CommonUIProp after the driver files are found: the count
// asked for first (1), then the plug-in's item and the printer walk, and a
// fresh document sheet state in the object.
HRESULT AddPrinterOptItems(PsUiObjectState& object, OEMCUIPPARAM* param);
LONG APIENTRY PrinterItemCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem);
