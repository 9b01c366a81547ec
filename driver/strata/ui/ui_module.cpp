// ZEHS_UI: the Strata GDI driver's user-interface module. Its entry sets up
// what the process keeps for the driver (the module lock, the machine INI,
// the user paper list) and frees the model table and the list at unload.

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/preview_controls.h"
#include "platform/base/exceptions.h"
#include "platform/base/types.h"
#include "platform/module/module.h"

static BOOL DllMainBody(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DriverModuleAttach(instance, {u"ZEHS", u"ZEHS_UI", u"ZEHS.DAT", ModelDataReader::kUserInterface});
    StrataLoadUserPaperList();
  } else if (reason == DLL_PROCESS_DETACH) {
    StrataUnregisterPreviewControls();
    FreeStrataModelTable();
    StrataFreeUserPaperList();
    DriverModuleDetach();
  }
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID unused2) {
  return ze::NoExceptionOut<BOOL>(TRUE, [&] { return DllMainBody(instance, reason, unused2); });
}
