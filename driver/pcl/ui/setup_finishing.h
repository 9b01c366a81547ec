#pragma once
// What the setup page keeps of the finisher: the punch setting brought in
// line with the punch unit and the document paper whenever the page is
// refilled, and the finishing list of the job option page refilled when
// the layout becomes a booklet or a poster.

#include <vector>

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// The punch choices for a punch unit (1750) and the source mask of the
// document paper's row: choice 0 is no punch.
std::vector<DWORD> SetupPunchChoices(BYTE punchUnit, DWORD sourceMask);
// Bits 16-18 of the finishing flags become the chosen hole count's value
// (1753); a punch the unit, the paper or a booklet does not take clears
// the whole punching word.
void ReconcileSetupPunch(UiState* state);

// List 245, when the page has it: strings 5400-5404 with the finishing
// values of the model's finisher type. The index of the DEVMODE's value
// (0 when none).
int FillFinishingCombo(HWND page, UiState* state);
