#pragma once
// The setting conflict and resolution conflict dialogs (template 2200):
// from the option check's masks and the change just made, the settings that
// would have to change, listed with their current and proposed values and
// applied to the working DEVMODE on OK. A proposal never changes the
// setting the user has just changed.

#include "driver/pcl/ui/option_constraints.h"
#include "driver/pcl/ui/ui_state.h"

// The action bits of the masks for the change in `state->changedSetting`
// (kind low, detail high).
DWORD ConflictActions(const UiState* state);
// The finishing position the finisher rules propose.
int ProposedFinishingPosition(const UiState* state);
// The actions applied to the working DEVMODE, in the dialog's order;
// `country` is the user's country number.
void ApplyConflictActions(UiState* state, DWORD actions, int country);
