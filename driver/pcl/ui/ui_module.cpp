// ZEBJ_UI: the PCL driver's user-interface module. Its entry sets up what
// the process keeps for the driver (lock, machine INI, user paper lists) and
// frees it at unload. Themed drawing is off: the system offers no themes.

#include "driver/core/module_state.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "platform/base/exceptions.h"
#include "platform/base/types.h"
#include "platform/module/module.h"

static BOOL DllMainBody(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DriverModuleAttach(instance, {u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", ModelDataReader::kUserInterface});
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterPreviewControlClasses(instance);
    DriverModuleDetach();
  }
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID unused2) {
  return ze::NoExceptionOut<BOOL>(TRUE, [&] { return DllMainBody(instance, reason, unused2); });
}
