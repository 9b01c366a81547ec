#pragma once
// The driver-setting controls every option dialog carries: combo 141 of
// the saved settings, save (142), delete (143) and the reset of all pages
// (21). The module hands its own steps; null steps do nothing.

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct DriverSettingSteps {
  void (*fill)(HWND dialog, void* context) = nullptr;
  bool (*selected)(HWND dialog, void* context) = nullptr;  // true when the DEVMODE changed
  void (*save)(HWND dialog, void* context) = nullptr;
  void (*remove)(HWND dialog, void* context) = nullptr;
  void (*resetAll)(void* context) = nullptr;
};

enum class SettingCommand { kNotOurs, kDone, kRefreshed, kReset };
// Commands 141 (CBN_SELCHANGE), 142, 143 and 21. A selection that changed
// the DEVMODE calls `refresh` with keepCombo true (kRefreshed); 21 resets
// every page and calls it with false (kReset: the caller tells the sheet).
SettingCommand AnswerSettingCommand(HWND dialog, const DriverSettingSteps& steps, void* context, int id, int code,
                                    void (*refresh)(HWND dialog, void* request, bool keepCombo), void* request);
