#pragma once
// A top-level window as the screen shows it, and as a list of its
// controls. Rendering draws the window's frame (a caption with its close
// and help buttons, when the style has one), its face, then every visible
// child: the predefined controls as platform/ui/control_paint.h draws them,
// windows of registered classes by their own WM_PAINT into their surface,
// child dialogs (property pages) with their controls; a dropped combo list
// lies over everything. Earlier siblings lie over later ones, as on
// Windows, where the first child is at the top.

#include <string>
#include <vector>

#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

namespace ze::ui {

// The size of the window's frame around its client area.
struct FrameSize {
  int left = 0, top = 0, right = 0, bottom = 0;
};
FrameSize FrameOf(HWND window);
// The whole window in a new 32-bit bitmap the caller deletes; null for no window.
HBITMAP RenderWindow(HWND window);
// The same written as PNG; false when it cannot be made or written.
bool WriteRenderedPng(HWND window, const std::string& path);
// One line per window, depth first from `window`: id, class, text, the
// rectangle in the top window's pixels, visible, enabled, and the check
// state or the selection (with its text) where the control has one.
std::string DescribeWindow(HWND window);
// What a person would find wrong with the window as it shows: a visible
// control that leaves its parent, two visible siblings that overlap
// (unless one holds the other: a group box or a frame, or a pair `allowed`
// names, by ids, or one is a copy of the other in its very place), a visible text that does not fit its control in the
// control's font or that has no font to be drawn in, a visible label,
// button or check box without a text. One line each, naming the controls
// by id.
struct AllowedOverlap {
  int a, b;
};
std::vector<std::string> LayoutProblems(HWND window, const std::vector<AllowedOverlap>& allowed = {});

// The deepest visible child under a point of the rendered picture (the
// window itself when no child is there), with the point in its client
// coordinates.
HWND ChildAtPoint(HWND window, POINT picture, POINT* client);
// Where a descendant's client area lies in the rendered picture of `top`.
bool ClientOrigin(HWND top, HWND descendant, POINT* origin);

}  // namespace ze::ui
