#pragma once
// The one-time notice about duplex printing from tray 1 (template 3912),
// kept per printer in the printer data value "DuplexTray".

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

struct DuplexTrayQuestion {
  UiState* state;
  UINT textId;  // 4243
  DWORD checked;
  const char16_t* valueName;  // "DuplexTray"
};

// Shows the notice when `sourceId` is 1, `asked` is nonzero and the printer
// data value is 0 or missing.
void AskDuplexTrayIfNeeded(HWND page, UiState* state, WORD sourceId, int asked);
INT_PTR CALLBACK DuplexTrayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
