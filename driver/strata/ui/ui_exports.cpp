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

#include <cstring>
#include <algorithm>
#include <memory>
#include <string>

#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/ui/page_defaults.h"

// The model's default block (2424 bytes) into `out`; 0 when not loaded.
extern "C" ZE_EXPORT int WINAPI StrataCopyModelDefaults(LPCWSTR model, BYTE* out) {
  const StrataModelDefaults* d = StrataFindModelDefaults(model);
  if (!d || !out) return 0;
  std::memcpy(out, d, sizeof *d);
  return 1;
}

// One page reset (0 setup, 1 paper feed, 2 job options, 3 image, 4 advanced,
// 5 watermark, 6 font, 7 all) on `dm` (1868 bytes) of a loaded model, over a
// sheet state whose capability record is the model's with `capsFlags` (all
// bits when ~0) and whose saved setting is `saved` (2424 bytes, may be null).
extern "C" ZE_EXPORT int WINAPI StrataResetPage(BYTE* dm, int page, WORD source, const BYTE* saved, DWORD capsFlags) {
  if (!dm) return 0;
  auto s = std::make_unique<StrataUiState>();
  std::memcpy(&s->workCopy, dm, sizeof s->workCopy);
  s->working = &s->workCopy;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  const StrataModelCaps* caps = StrataGetModelCaps(model);
  if (!caps) return 0;
  s->caps = *caps;
  if (capsFlags != ~0u) s->caps.flags.set(capsFlags);
  if (saved) {
    std::memcpy(&s->savedDefaults, saved, sizeof s->savedDefaults);
    s->savedCaps = s->caps;
    s->hasSavedSetting = true;
  }
  switch (page) {
    case 0: StrataResetSetupPageDefaults(s.get(), source); break;
    case 1: StrataResetPaperFeedDefaults(s.get(), source); break;
    case 2: StrataResetJobOptionDefaults(s.get(), source); break;
    case 3: StrataResetImagePageDefaults(s.get(), source); break;
    case 4: StrataResetAdvancedDefaults(s.get(), source); break;
    case 5: StrataResetWatermarkDefaults(s.get(), source); break;
    case 6: StrataResetFontDefaults(s.get(), source); break;
    default: StrataResetAllPagesToDefaults(s.get()); break;
  }
  std::memcpy(dm, &s->workCopy, sizeof s->workCopy);
  return 1;
}

#include "driver/strata/ui/driver_settings.h"

// The saved-setting operations over a sheet state of `dm` (1868 bytes, a
// loaded model), for hosts and tests: 0 the list (count of items; `out` the
// INI section), 1 save the working settings as `name` (`arg` 1: with the
// paper part; `out` the file), 2 choose item `arg` named `name`, 3 delete
// the chosen item, 4 decode `name` as colour record 1 (its length or -1).
extern "C" ZE_EXPORT int WINAPI StrataDriverSettingStep(BYTE* dm, int op, LPCWSTR name, int arg, LPWSTR out,
                                                         DWORD outChars) {
  if (!dm) return 0;
  auto s = std::make_unique<StrataUiState>();
  std::memcpy(&s->workCopy, dm, sizeof s->workCopy);
  s->working = &s->workCopy;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  const StrataModelCaps* caps = StrataGetModelCaps(model);
  if (!caps) return 0;
  s->caps = *caps;
  s->modules = LoadStrataResourceModules(model, false);
  std::u16string text;
  int r = 0;
  switch (op) {
    case 0: r = static_cast<int>(StrataDriverSettingList(s.get()).size()); text = StrataBuildDriverSettingSection(s.get(), nullptr); break;
    case 1: r = StrataSaveDriverSettingNamed(s.get(), name, arg); text = StrataGetDriverSettingFilePath(s.get()); break;
    case 2: r = StrataChooseDriverSetting(s.get(), arg, name); break;
    case 3: r = StrataDeleteChosenDriverSetting(s.get()); break;
    case 4: r = StrataDecodeColorRecord(name, s->workCopy.userColorData1); break;
    default: break;
  }
  FreeStrataResourceModules(s->modules);
  if (out && outChars) {
    const size_t n = std::min<size_t>(text.size(), outChars - 1);
    text.copy(out, n);
    out[n] = 0;
  }
  std::memcpy(dm, &s->workCopy, sizeof s->workCopy);
  return r;
}

#include "driver/strata/ui/summaries.h"

// The summaries of `dm` (a loaded model) for hosts and tests: op 0 the
// preview's messages into `messages` (message, wparam, lparam; at most
// `max`; the count, `dm` takes the poster flag), 1 the paper summary, 2 the
// settings summary of `parts` into `out`.
extern "C" ZE_EXPORT int WINAPI StrataSummaryStep(BYTE* dm, int op, int parts, LPWSTR out, DWORD outChars,
                                                   LONG_PTR* messages, int max) {
  if (!dm) return 0;
  auto s = std::make_unique<StrataUiState>();
  std::memcpy(&s->workCopy, dm, sizeof s->workCopy);
  s->working = &s->workCopy;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  const StrataModelCaps* caps = StrataGetModelCaps(model);
  if (!caps) return 0;
  s->caps = *caps;
  int r = 0;
  std::u16string text;
  if (op == 0) {
    const auto list = StrataLayoutPreviewMessages(s.get(), nullptr);
    for (const auto& m : list) {
      if (r >= max) break;
      messages[3 * r] = m.message;
      messages[3 * r + 1] = static_cast<LONG_PTR>(m.wparam);
      messages[3 * r + 2] = m.lparam;
      ++r;
    }
  } else {
    text = op == 1 ? StrataPaperSizeSummaryText(s.get()) : StrataSettingsSummaryText(s.get(), parts);
    r = static_cast<int>(text.size());
  }
  if (out && outChars) {
    const size_t n = std::min<size_t>(text.size(), outChars - 1);
    text.copy(out, n);
    out[n] = 0;
  }
  std::memcpy(dm, &s->workCopy, sizeof s->workCopy);
  return r;
}
