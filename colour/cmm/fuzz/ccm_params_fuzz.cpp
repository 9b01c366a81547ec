// libFuzzer target: a CCM parameter block and adjustment as a caller passes
// them (every table selector, every record byte) through the transform
// builder; a block that is built then converts a few colours. Needs the
// colour table module on the loader's path (ZE_BUILD_BIN).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "colour/cmm/ccm_transform.h"
#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_transform_engine.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(CMS_CCMParams)) return 0;
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  // Held for the whole run: each build loads and frees the module, and an
  // instrumented module must not be unmapped under the fuzzer's counters.
  static const HMODULE tables = LoadLibraryA(CMS_TablesDllPath);
  (void)tables;
  CMS_CCMParams params;
  std::memcpy(&params, data, sizeof params);
  CMS_CCMAdjust adjust;
  const bool withAdjust = size >= sizeof params + sizeof adjust;
  if (withAdjust) std::memcpy(&adjust, data + sizeof params, sizeof adjust);
  HGLOBAL h = CMS_BuildCCMTransform(&params, withAdjust ? &adjust : nullptr, 0, int32_t(size & 1));
  if (!h) return 0;
  if (auto* block = static_cast<const CMS_TransformBlock*>(GlobalLock(h))) {
    uint32_t px[4] = {0x00FFFFFF, 0, 0x000000FF, 0x00808080}, out[4];
    CMS_ApplyTransformBlock(block, px, out, 4);
    GlobalUnlock(h);
  }
  GlobalFree(h);
  return 0;
}
