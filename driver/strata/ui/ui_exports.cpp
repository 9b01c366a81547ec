// The settings model as hosts and tests reach it inside the loaded module
// (each module has its own model table): load a model and build or merge
// its DEVMODE.

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/module/module.h"

// Loads the model (1 when `stamp` was stale) and writes its default DEVMODE
// (1868 bytes) for the device; 0 when the model cannot be loaded.
extern "C" ZE_EXPORT int WINAPI StrataBuildModelDefault(LPCWSTR model, LPCWSTR device, BYTE* out, DataStamp* stamp) {
  if (!out) return 0;
  LoadStrataModelData(model, stamp, FALSE);
  return BuildStrataDefaultDevmode(reinterpret_cast<StrataDevmode*>(out), StrataGetModelCaps(model), device, model);
}

// Merges `size` incoming bytes into `dm` (a whole Strata DEVMODE).
extern "C" ZE_EXPORT int WINAPI StrataMergeDevmode(BYTE* dm, const BYTE* incoming, DWORD size) {
  return dm ? MergeStrataDevmode(reinterpret_cast<StrataDevmode*>(dm), incoming, size) : 0;
}
