#include "xpsplugin/controls/xps_control_classes.h"

#include "driver/common/controls/control_classes.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/ui/paint.h"

namespace {

LONG g_count = 0;
HMODULE g_user = nullptr, g_theme = nullptr;
FARPROC g_trackMouse = nullptr;
FARPROC g_themeFns[6] = {};
const char* const kThemeNames[6] = {"OpenThemeData", "CloseThemeData", "DrawThemeBackground",
                                    "GetThemeBackgroundContentRect", "DrawThemeText", "DrawThemeEdge"};

void LoadRunTimeFunctions() {
  if (!g_user) {
    g_user = LoadLibraryW(u"user32.dll");
    g_trackMouse = g_user ? GetProcAddress(g_user, "TrackMouseEvent") : nullptr;
    if (g_user && !g_trackMouse) {
      FreeLibrary(g_user);
      g_user = nullptr;
    }
  }
  if (!g_theme) {
    g_theme = LoadLibraryW(u"UxTheme.dll");
    bool all = g_theme != nullptr;
    for (int i = 0; i < 6; ++i) {
      g_themeFns[i] = g_theme ? GetProcAddress(g_theme, kThemeNames[i]) : nullptr;
      all = all && g_themeFns[i];
    }
    if (!all) {
      if (g_theme) FreeLibrary(g_theme);
      g_theme = nullptr;
      for (FARPROC& f : g_themeFns) f = nullptr;
    }
  }
}

void FreeRunTimeFunctions() {
  if (g_user) FreeLibrary(g_user);
  if (g_theme) FreeLibrary(g_theme);
  g_user = g_theme = nullptr;
  g_trackMouse = nullptr;
  for (FARPROC& f : g_themeFns) f = nullptr;
}

// The four classes under their names of the dialog module, each with the
// procedure of the table.
bool AllClassesExist(HMODULE dialogModule) {
  for (const PreviewClassEntry& c : kStrataPreviewClasses.classes) {
    WCHAR name[64] = {};
    if (!dialogModule || LoadStringW(dialogModule, c.stringId, name, 64) <= 0) lstrcpynW(name, c.fallback, 64);
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, name, &existing) || existing.lpfnWndProc != c.procedure) return false;
  }
  return true;
}

}  // namespace

BOOL XpsRegisterPreviewControlClasses(HINSTANCE module, HMODULE dialogModule) {
  LoadRunTimeFunctions();
  // A sheet already open holds the classes: they are counted, never made
  // again, so that a failure here cannot take them from that sheet.
  if (g_count > 0 && AllClassesExist(dialogModule)) {
    ++g_count;
    return TRUE;
  }
  if (!RegisterPreviewControlClasses(module, dialogModule, kStrataPreviewClasses)) return FALSE;
  ++g_count;
  return TRUE;
}

void XpsUnregisterPreviewControlClasses(HINSTANCE module, HMODULE) {
  if (g_count <= 0) return;
  if (--g_count > 0) return;
  UnregisterPreviewControlClasses(module, kStrataPreviewClasses);
  FreeRunTimeFunctions();
}

LONG XpsPreviewClassCount() { return g_count; }
bool XpsThemeFunctionsAvailable() { return g_theme != nullptr; }
bool XpsTrackMouseEventAvailable() { return g_trackMouse != nullptr; }
