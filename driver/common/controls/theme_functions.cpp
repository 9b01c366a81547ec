/*
 * Looks up the visual-style functions and TrackMouseEvent on the first call to Themes() and keeps
 * the table in file-level state. Resolve() either publishes a complete table or releases both
 * libraries; later calls return the same table. ReleaseThemeFunctions() empties it, and pointers
 * copied from it earlier must not be called afterwards.
 */
#include "driver/common/controls/theme_functions.h"

#include "platform/module/module.h"

namespace ze::controls {
namespace {

HMODULE g_uxtheme = nullptr, g_user = nullptr;
ThemeFunctions g_functions;
bool g_resolved = false;

void Release() {
  if (g_uxtheme) FreeLibrary(g_uxtheme);
  if (g_user) FreeLibrary(g_user);
  g_uxtheme = g_user = nullptr;
  g_functions = {};
}

void Resolve() {
  g_user = LoadLibraryW(u"user32.dll");
  g_uxtheme = LoadLibraryW(u"UxTheme.dll");
  ThemeFunctions f;
  f.trackMouse = ze::ProcAddress<TrackMouseEventFn>(g_user, "TrackMouseEvent");
  f.open = ze::ProcAddress<OpenThemeDataFn>(g_uxtheme, "OpenThemeData");
  f.close = ze::ProcAddress<CloseThemeDataFn>(g_uxtheme, "CloseThemeData");
  f.drawBackground = ze::ProcAddress<DrawThemeBackgroundFn>(g_uxtheme, "DrawThemeBackground");
  f.contentRect = ze::ProcAddress<GetThemeBackgroundContentRectFn>(g_uxtheme, "GetThemeBackgroundContentRect");
  f.drawText = ze::ProcAddress<DrawThemeTextFn>(g_uxtheme, "DrawThemeText");
  f.drawEdge = ze::ProcAddress<DrawThemeEdgeFn>(g_uxtheme, "DrawThemeEdge");
  f.themed = f.open && f.close && f.drawBackground && f.contentRect && f.drawText && f.drawEdge;
  if (!f.themed) {
    Release();
    return;
  }
  g_functions = f;
}

}  // namespace

const ThemeFunctions& Themes() {
  if (!g_resolved) {
    // Set whatever the outcome, so a failed lookup is not repeated on every call;
    // ReleaseThemeFunctions() clears it.
    g_resolved = true;
    Resolve();
  }
  return g_functions;
}

void ReleaseThemeFunctions() {
  Release();
  g_resolved = false;
}

void ReloadThemeFunctionsForTests() { ReleaseThemeFunctions(); }

}  // namespace ze::controls
