#pragma once
// The printer sheet's items: the plug-in's own push button for getting the
// installed options, and the driver's installable options decorated for
// the option detection.

#include <array>

#include "platform/base/types.h"
#include "platform/oemplugin/oem_cui.h"
#include "psplugin/ui/feature_keywords.h"
#include "psplugin/ui/sheet_state.h"

inline constexpr DWORD kPrinterItemContextBytes = 168;
inline constexpr int kPrinterItemSlots = 15;

// The printer sheet's context, a zeroed block of the driver's plug-in heap.
struct PrinterItemContext {
  OEMCUIPPARAM* param;
  DWORD itemIndex[kPrinterItemSlots];
  LONG itemValue[kPrinterItemSlots];
  BOOL applying;  // from the apply until the page is active again
};
static_assert(sizeof(PrinterItemContext) <= kPrinterItemContextBytes);

// The selections of the installable-option items (option codes 3 and 5-12
// in this order) for what the printer reports; the memory item's option
// is the one whose name, less its last three characters, is the size.
std::array<LONG, 9> DetectedOptionValues(const InstalledOptions& options, const OPTITEM* items, DWORD count,
                                         bool windows6);
// Each driver item of those codes set to its value through the driver.
void ApplyDetectedOptions(OEMCUIPPARAM* param, IPrintOemDriverUI* driver, const std::array<LONG, 9>& values);

// The printer-mode CommonUIProp after the driver files are found: the count
// asked for first (1), then the plug-in's item and the printer walk, and a
// fresh document sheet state in the object.
HRESULT AddPrinterOptItems(PsUiObjectState& object, OEMCUIPPARAM* param);
LONG APIENTRY PrinterItemCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem);
