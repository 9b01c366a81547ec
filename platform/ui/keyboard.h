#pragma once
// The keyboard state without a keyboard: a test or host presses and
// releases keys, GetKeyState answers from that.

#include "platform/base/types.h"

#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_F1 0x70

// Negative while the key is down.
SHORT GetKeyState(int key);

namespace ze::ui {
void SetKeyDown(int key, bool down);
}  // namespace ze::ui
