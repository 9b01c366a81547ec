#pragma once
// The visual-style functions and TrackMouseEvent, found by name once per
// module. Themes count only when all six style functions resolve;
// otherwise both libraries are let go and the controls draw their classic
// frames.

#include "platform/ui/theme.h"

namespace ze::controls {

struct ThemeFunctions {
  bool themed = false;
  OpenThemeDataFn open = nullptr;
  CloseThemeDataFn close = nullptr;
  DrawThemeBackgroundFn drawBackground = nullptr;
  GetThemeBackgroundContentRectFn contentRect = nullptr;
  DrawThemeTextFn drawText = nullptr;
  DrawThemeEdgeFn drawEdge = nullptr;
  TrackMouseEventFn trackMouse = nullptr;  // may be there without themes
};
const ThemeFunctions& Themes();
// Lets the libraries go; the next Themes() looks them up again (the XPS
// plug-in's last sheet closing).
void ReleaseThemeFunctions();
// Tests: let the libraries go and look again (after ZE_MODULE_PATH changed).
void ReloadThemeFunctionsForTests();

}  // namespace ze::controls
