#pragma once
// The PCL module's steps that the shared option dialogs take: its saved
// driver settings behind combo 141 and buttons 142, 143, and the reset of
// every page (21); the context is the UiState.

#include "driver/common/dialogs/setting_steps.h"

DriverSettingSteps PclDriverSettingSteps();
// The sheet told of a change made in a dialog its page opened.
void PclDialogChanged(HWND dialog, void* state);
