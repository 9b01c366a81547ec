#include "xpsplugin/controls/xps_control_classes.h"

#include "driver/common/controls/control_classes.h"
#include "driver/common/controls/theme_functions.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/ui/paint.h"

namespace {

LONG g_count = 0;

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
  // The visual-style functions live from the first sheet to the last.
  ze::controls::Themes();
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
  ze::controls::ReleaseThemeFunctions();
}

LONG XpsPreviewClassCount() { return g_count; }
bool XpsThemeFunctionsAvailable() { return ze::controls::Themes().themed; }
bool XpsTrackMouseEventAvailable() { return ze::controls::Themes().trackMouse != nullptr; }
