#pragma once
// The global values the injected prolog leaves for the printer's procsets:
// pages per sheet, orientation, colour, the card flag, and the print-position
// adjustment of the front and back pages.

#include <string>

#include "platform/spooler/devmode.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/render/job_header.h"

// n / 100 with two decimals ("-1.23", "0.05"), for values of up to five digits.
std::string FormatHundredths(int n);

// Pages per sheet of the driver's pages-per-sheet choice.
int GetNupCount(int nup_index);

// ZE@NupNumber, ZE@Orientation, ZE@ColorMono and, with an active card
// module, ZE@ICCARD. True when every text was taken.
bool WriteGlobalDictValues(PsOutput& out, const PsOemDevmode& dm, const DEVMODEW& public_dm, bool card_active);

// The position adjustment values, when the part asks for them and the job
// prints one page per sheet.
void WriteDuplexCorrection(PsOutput& out, const PsOemDevmode& dm, const DEVMODEW& public_dm);
