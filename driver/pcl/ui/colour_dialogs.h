#pragma once
// The image page's detail dialogs: office colour (303, and 305 on
// short-menu models), colour matching settings (304) and grey scale (303).
// Each edits copies of its DEVMODE fields and writes them only on OK.

#include "platform/base/types.h"
#include "platform/ui/window.h"

INT_PTR CALLBACK OfficeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK OfficeDlgProcAlt(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ColorSettingsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK GrayScaleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The sample's brightness: 5 darker for a colour DEVMODE whose word 936 is
// 1 with colour adjustment mode 2.
int SampleBrightness(int brightness, SHORT colourFlag, SHORT word936, SHORT adjustMode);
