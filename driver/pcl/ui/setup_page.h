#pragma once
// Lists the setup and job option pages share.

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// List 131: off, long edge, short edge (item data 1-3), leaving out the
// direction the finishing position rules out (the duplex value then flips
// to the other edge); picture 132 follows.
void FillDuplexCombo(HWND page, UiState* state);
