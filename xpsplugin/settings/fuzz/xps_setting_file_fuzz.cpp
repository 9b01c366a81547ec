// libFuzzer target: saved-setting files lie in the user's folder. The input,
// cut or padded to the file's size, is walked as a setting file for the A3
// fixture model; whatever count and sizes it claims, only blocks within its
// bytes are read, and the saved copies then go through the look-ups.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "xpsplugin/devmode/fuzz/xps_fuzz_root.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/settings/xps_driver_settings.h"
#include "xpsplugin/settings/xps_sheet_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xpsfuzz::TheRoot();
  static constexpr char16_t kModel[] = u"ZEPHYR XC9600 XPS";
  XpsLoadModelData(kModel, nullptr, FALSE);
  const XpsModelCaps* caps = XpsGetModelCaps(kModel);
  if (!caps) return 0;
  auto state = std::make_unique<XpsSheetState>();
  std::copy(kModel, kModel + 18, state->modelName);
  state->modelCaps = *caps;
  std::vector<BYTE> file(sizeof(XpsDriverSettingFile), 0);
  std::copy(data, data + std::min(size, file.size()), file.begin());
  XpsReadDriverSettingBytes(state.get(), file.data(), file.size());
  WCHAR name[64];
  for (LONG p = -2; p < 70; p += 7) {
    WORD pair[2];
    XpsGetPaperDimensions(&state->savedCaps, p, pair);
    XpsFormatPaperSizeName(&state->savedCaps, p, name, nullptr, 2100, 2970, FALSE);
    XpsGetPaperSourceId(&state->savedCaps, p);
  }
  return 0;
}
