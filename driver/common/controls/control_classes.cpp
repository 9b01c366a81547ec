#include "driver/common/controls/control_classes.h"

#include "platform/module/resource.h"

namespace {

ze::controls::RegisterFn g_register = RegisterClassW;
// The names the classes were registered under, for the unload.
std::u16string g_names[4];

struct ControlClass {
  UINT stringId;
  const char16_t* fallback;
  WNDPROC procedure;
  HANDLE background;  // a system colour index plus 1, or none
};

const ControlClass kClasses[] = {
    {5, ZE_BITMAP_CLASS, MemBmpWndProc, nullptr},
    {3, ZE_REGION_CLASS, RgnSelectWndProc, nullptr},
    {2, ZE_WATERMARK_CLASS, WatermarkProc, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1))},
    {4, ZE_LAYOUT_CLASS, LayoutPreviewProc, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1))},
};

std::u16string ClassName(HMODULE resources, const ControlClass& c) {
  WCHAR name[128] = {};
  if (resources && LoadStringW(resources, c.stringId, name, 128) > 0) return name;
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

BOOL RegisterPreviewControlClasses(HINSTANCE, HMODULE resources) {
  const size_t n = sizeof kClasses / sizeof kClasses[0];
  for (size_t i = 0; i < n; ++i) {
    const std::u16string name = ClassName(resources, kClasses[i]);
    g_names[i] = name;
    if (PrepareControlClass(nullptr, name.c_str(), kClasses[i].procedure)) continue;
    WNDCLASSW c{};
    c.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = kClasses[i].procedure;
    c.cbWndExtra = 8;
    c.hbrBackground = kClasses[i].background;
    c.lpszClassName = name.c_str();
    if (g_register(&c)) continue;
    for (size_t k = i + 1; k-- > 0;) UnregisterClassW(ClassName(resources, kClasses[k]).c_str(), nullptr);
    return FALSE;
  }
  return TRUE;
}

void UnregisterPreviewControlClasses(HINSTANCE) {
  for (size_t i = 0; i < sizeof kClasses / sizeof kClasses[0]; ++i) {
    const std::u16string name = g_names[i].empty() ? kClasses[i].fallback : g_names[i];
    WNDCLASSW existing{};
    // Only classes whose procedure is this code's.
    if (GetClassInfoW(nullptr, name.c_str(), &existing) && existing.lpfnWndProc == kClasses[i].procedure)
      UnregisterClassW(name.c_str(), nullptr);
  }
}

namespace ze::controls {

void SetClassRegistrarForTests(RegisterFn fn) { g_register = fn ? fn : RegisterClassW; }

}  // namespace ze::controls
