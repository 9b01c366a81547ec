#pragma once
// A person's mouse and keys on a rendered top-level window (platform/ui/
// window_view.h), turned into what the headless host already delivers:
// the control under the pointer is pressed, chosen, focused, scrolled or
// sent its mouse messages, and its dialog hears what the real control
// would tell it.

#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace ze::ui {

// A click of the left button at a point of the top window's picture: a
// button is pressed; a combo box drops its list (a click in the list
// chooses the entry, anywhere else closes it); an edit takes the focus
// with the caret at its end; a list row or tab is chosen; a trackbar's
// thumb goes to the point; an up-down or scroll-bar arrow steps; a window
// of a registered class gets WM_LBUTTONDOWN and WM_LBUTTONUP. Nothing
// happens on a disabled control. False when the click met no control.
bool ClickAt(HWND top, POINT picture);
// A key: a character is typed into the focused edit (backspace erases);
// Enter presses the default button (IDOK), Escape IDCANCEL, Space the
// focused button.
void KeyPressed(HWND top, UINT virtual_key, char16_t character);

}  // namespace ze::ui
