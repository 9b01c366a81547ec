#pragma once
// The Advanced dialog (template 204): mirror printing, job spooling on the
// printer's disk, ultra-fine lines, the maintenance cycle, and the job
// data's compression.

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kAdvancedDialog = 204;

// lParam: the sheet state. 1 for OK (the selections and the compression
// stored), 0 for Cancel.
INT_PTR CALLBACK PsAdvancedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
