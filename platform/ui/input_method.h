#pragma once
// Input contexts of windows without a screen: every window starts with the
// thread's default context; a window given none takes no composed input.

#include "platform/ui/window.h"

typedef struct HIMC__* HIMC;

// The window's context becomes `context`; the one it had.
HIMC ImmAssociateContext(HWND window, HIMC context);

namespace ze::ui {
bool HasInputContext(HWND window);
}  // namespace ze::ui
