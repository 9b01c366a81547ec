#pragma once
// The custom pages-per-sheet grid (DialogDm_POSCustom): columns and rows
// (1-32) and the portrait and landscape page orders, written into the
// layout block of the working DEVMODE on OK. Nothing in the sheets opens
// it; the module exports it.

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct NupGridRequest {
  BYTE* devmode = nullptr;  // the layout block at 220, alike in every family
  HMODULE strings = nullptr;
  WPARAM font = 0;
};

INT_PTR CALLBACK DialogDm_POSCustom(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
