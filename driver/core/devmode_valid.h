#pragma once
// The valid sets of the DEVMODE's fields that more than one pass applies
// (the builder's closing clamps, the merge, the validation): each replaces
// a value outside its set by the value the set names.

#include "driver/core/devmode.h"
#include "driver/core/field_clamp.h"

// A long-paper start or cut position that defers to the value in the
// user's units (3996, 4000).
constexpr LONG kLongPaperUserUnits = 50000;

// A paper id of the long (banner) papers: 278 and the user long papers.
inline bool IsLongPaperId(WORD paper) { return paper == 278 || (paper >= 616 && paper <= 656); }

// 420: low byte above 3 -> 1; high byte above 5 and not 0xFD-0xFF -> 0xFD.
void ClampImageMode(DriverDevmode& d);
// 462: low byte above 3 -> 1; a high byte other than 1 is cleared.
void ClampSelector462(DriverDevmode& d);
// 4388: above 3, only its low two bits stay.
void ClampTrueBlackSave(DriverDevmode& d);
// 4392-4412: a colour above 0xFFFFFF becomes the default grey of its kind.
void ClampBlackRgb(DriverDevmode& d);
// A scale percent: 1..400; 0 or less is 100.
void ClampScale(ze::LeI16& scale);
void ClampScale(ze::LeI32& scale);
// dmBitsPerPel of a UI quality (932): the finest screen at the best level
// (4 on short-menu models with true 1200 dpi), else 1. The builder and the
// merge give the same, so a default is a record the merge keeps.
DWORD BitsPerPelOfQuality(DWORD capsFlags, SHORT uiQuality);
// 1056: 33..100 percent, else 100.
void ClampImageThinning(DriverDevmode& d);
// 1736: 0..32767, or 50000 (the cut position in the user's units, 4000).
void ClampLongPaperCutAt(DriverDevmode& d);
// 2452: 0/1, else 0.
void ClampCodePrintType(DriverDevmode& d);
