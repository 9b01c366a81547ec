#include "driver/common/controls/control_classes.h"

#include "platform/module/resource.h"

namespace {

ze::controls::RegisterFn g_register = RegisterClassW;
// The names the classes were registered under, for the unload.
std::u16string g_names[4];
BitmapCtlRules g_rules;

// The previews erase with the button face; the pictures keep what is below.
HANDLE BackgroundOf(size_t i) {
  return i >= 2 ? reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)) : nullptr;
}

std::u16string ClassName(HMODULE resources, const PreviewClassEntry& c) {
  WCHAR name[64] = {};  // at most 63 characters
  if (resources && LoadStringW(resources, c.stringId, name, 64) > 0) return name;
  return c.fallback;
}

}  // namespace

BOOL PrepareControlClass(HINSTANCE module, LPCWSTR className, WNDPROC procedure) {
  WNDCLASSW existing{};
  if (!GetClassInfoW(module, className, &existing)) return FALSE;
  if (existing.lpfnWndProc == procedure) return TRUE;
  UnregisterClassW(className, module);
  return FALSE;
}

BOOL RegisterPreviewControlClasses(HINSTANCE, HMODULE resources, const PreviewClassTable& table) {
  g_rules = table.bitmapRules;
  bool registered[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    const PreviewClassEntry& entry = table.classes[i];
    const std::u16string name = ClassName(resources, entry);
    g_names[i] = name;
    if (PrepareControlClass(nullptr, name.c_str(), entry.procedure)) continue;
    WNDCLASSW c{};
    c.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = entry.procedure;
    c.cbWndExtra = 8;
    c.hbrBackground = BackgroundOf(i);
    c.lpszClassName = name.c_str();
    if (g_register(&c)) {
      registered[i] = true;
      continue;
    }
    // Found classes may belong to a sheet that is open: only ours go.
    for (size_t k = i; k-- > 0;)
      if (registered[k]) UnregisterClassW(ClassName(resources, table.classes[k]).c_str(), nullptr);
    return FALSE;
  }
  return TRUE;
}

void UnregisterPreviewControlClasses(HINSTANCE, const PreviewClassTable& table) {
  for (size_t i = 0; i < 4; ++i) {
    const std::u16string name = g_names[i].empty() ? table.classes[i].fallback : g_names[i];
    WNDCLASSW existing{};
    // Only classes whose procedure is this code's.
    if (GetClassInfoW(nullptr, name.c_str(), &existing) && existing.lpfnWndProc == table.classes[i].procedure)
      UnregisterClassW(name.c_str(), nullptr);
  }
}

BitmapCtlRules RegisteredBitmapRules() { return g_rules; }

namespace ze::controls {

void SetClassRegistrarForTests(RegisterFn fn) { g_register = fn ? fn : RegisterClassW; }

}  // namespace ze::controls
