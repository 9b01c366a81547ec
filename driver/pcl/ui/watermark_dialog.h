#pragma once
// The watermark list dialog over the PCL DEVMODE's watermark fields.

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// Template 901; true when it ends with OK (the list then saved).
bool RunWatermarkListDialog(HWND owner, UiState* state);
