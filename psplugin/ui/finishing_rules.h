#pragma once
// The finishing features (staple, punch, bind position, output bin) have no
// control of their own: each time the Job Options page opens their working
// selections are brought into line with the paper, duplex, page layout,
// orientation and the installed finisher and punch unit.

#include <string>

#include "platform/base/types.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/sheet_state.h"

struct FinishingInputs {
  std::string paper;   // the PageSize option keyword
  std::string duplex;  // "None": one-sided
  int punchUnit = 0;   // ZEPunchUnit Type1-Type4 as 1-4, else 0
  bool finisher = false;
  BYTE layout = 0;     // the driver's layout code: 1 and 3 turn the sheet, 6 is booklet
  bool portrait = true;
  SHORT paperSize = 0;  // the public dmPaperSize
};

int FinishingPaperClass(const std::string& paper, BYTE layout, bool portrait);
int FinishingClass(int paper_class, const std::string& duplex);
bool IsPunchAvailable(int unit, const std::string& paper, BYTE layout, bool portrait, LONG bind);
// The layout, the orientation item's selection and the punch unit in one byte.
BYTE LayoutSignature(BYTE layout, LONG orientation_sel, int unit);

// The rules on the item map's working selections (entries 31, 32, 41, 42,
// each only when present), with the last page start's paper and layout
// remembered in the part.
void ApplyFinishingRules(PsUiSheetState& state, const FinishingInputs& in, PsOemDevmode& part);

// The inputs as the page reads them: the features through the driver, the
// layout byte at offset 356 of the DEVMODE the driver hands over (its own
// part), the orientation of its public part.
FinishingInputs ReadFinishingInputs(const PsUiSheetState& state, const DEVMODEW* dm, DWORD dm_bytes);
