#pragma once
// `--window`: the sheet on the X display (DISPLAY), for a person to use
// with the mouse and keys as the headless host's scripts do. Every modal
// dialog that opens meanwhile shows in a window of its own until it ends.

#include <string>

#include "platform/ui/property_sheet.h"

namespace drvui {

// Fails with status 2, saying so, when no X display can be opened.
void NeedDisplay();
// Shows the open sheet until the person presses OK (true) or Cancel or
// closes the window (false).
bool RunSheetWindow(ze::ui::OpenSheet& sheet, std::string& error);

}  // namespace drvui
