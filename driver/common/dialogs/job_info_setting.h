#pragma once
// The settings dialog of the job-information watermark module the model's
// capability file names ("JobInfoWMK"), opened for one printer.

#include "platform/base/types.h"
#include "platform/ui/window.h"

// The module's answer; 0 when the module, its entry or the printer's name
// cannot be had.
int CallJobInfoWmkSetting(HWND owner, HANDLE printer, LPCWSTR model);
// The same for the module at `modulePath` (a module whose family finds it
// by its own rule).
int CallJobInfoWmkSettingAt(HWND owner, HANDLE printer, LPCWSTR modulePath);
