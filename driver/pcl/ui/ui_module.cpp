// ZEBJ_UI: the PCL driver's user-interface module. Its entry sets up what
// the process keeps for the driver (lock, machine INI, user paper lists) and
// frees it at unload. Themed drawing is off: the system offers no themes.

#include "driver/core/module_state.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "platform/base/types.h"
#include "platform/module/module.h"

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DriverModuleAttach(instance, {u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", ModelDataReader::kUserInterface});
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterPreviewControlClasses(instance);
    DriverModuleDetach();
  }
  return TRUE;
}
