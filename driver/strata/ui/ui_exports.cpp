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
#include "driver/strata/ui/watermark_dialogs.h"

// A sheet state over a copy of `dm` (1868 bytes) with its model's record;
// null when the model is not loaded.
std::unique_ptr<StrataUiState> HostState(const BYTE* dm) {
  auto s = std::make_unique<StrataUiState>();
  std::memcpy(&s->workCopy, dm, sizeof s->workCopy);
  s->working = &s->workCopy;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  const StrataModelCaps* caps = StrataGetModelCaps(model);
  if (!caps) return nullptr;
  s->caps = *caps;
  return s;
}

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
  auto s = HostState(dm);
  if (!s) return 0;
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
// the chosen item, 4 decode `name` as colour record 1 (its length or -1),
// 5 whether the settings differ from the chosen item, 6 the colour setting
// file's records.
extern "C" ZE_EXPORT int WINAPI StrataDriverSettingStep(BYTE* dm, int op, LPCWSTR name, int arg, LPWSTR out,
                                                         DWORD outChars) {
  if (!dm) return 0;
  auto s = HostState(dm);
  if (!s) return 0;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  s->modules = LoadStrataResourceModules(model, false);
  std::u16string text;
  int r = 0;
  switch (op) {
    case 0: r = static_cast<int>(StrataDriverSettingList(s.get()).size()); text = StrataBuildDriverSettingSection(s.get(), nullptr); break;
    case 1: r = StrataSaveDriverSettingNamed(s.get(), name, arg); text = StrataGetDriverSettingFilePath(s.get()); break;
    case 2: r = StrataChooseDriverSetting(s.get(), arg, name); break;
    case 3: r = StrataDeleteChosenDriverSetting(s.get()); break;
    case 4: r = StrataDecodeColorRecord(name, s->workCopy.userColorData1); break;
    case 5: r = StrataIsDriverSettingChanged(s.get()); break;
    case 6: r = StrataLoadColorMatchingFile(s.get()); break;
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
  auto s = HostState(dm);
  if (!s) return 0;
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

#include "driver/strata/ui/option_constraints.h"

namespace {
int AcceptConflict(HWND, StrataUiState* s) {
  StrataApplyConflictActions(s, StrataConflictActionsOf(s));
  return IDOK;
}
}  // namespace

// The option checks on `dm` (a loaded model) for hosts and tests. op 0: one
// pass of args {paper id, user paper, P, T, source, media, duplex, output,
// layout, installed, feed flags, finishing, kind, capability flags, size in
// range}: mask A, out[0] mask B. op 1: the whole check of args {change
// code, row, source, media, duplex, output, layout, installed, feed flags,
// finishing, accept}: its result; out = {A, B}. op 2: args {family, width,
// length, source, unit}: the size check. op 3: args {A, B, change code}:
// the rows proposed into out[1..], their count in out[0]. op 4: args
// {density, super colour, accept}: the result; out = {A}.
extern "C" ZE_EXPORT int WINAPI StrataConstraintStep(BYTE* dm, int op, const LONG* args, LONG* out) {
  if (!dm || !args || !out) return 0;
  auto s = HostState(dm);
  if (!s) return 0;
  int r = 0;
  switch (op) {
    case 0: {
      StrataConstraintInput in;
      in.paperId = static_cast<WORD>(args[0]);
      in.userPaper = args[1] != 0;
      in.paperBits = static_cast<DWORD>(args[2]);
      in.mediaBits = static_cast<DWORD>(args[3]);
      in.source = static_cast<SHORT>(args[4]);
      in.media = static_cast<SHORT>(args[5]);
      in.duplex = static_cast<SHORT>(args[6]);
      in.output = static_cast<SHORT>(args[7]);
      in.layout = args[8];
      in.installed = static_cast<WORD>(args[9]);
      in.feedFlags = static_cast<WORD>(args[10]);
      in.finishing = static_cast<DWORD>(args[11]);
      in.kind = static_cast<WORD>(args[12]);
      in.capsFlags = static_cast<DWORD>(args[13]);
      in.sizeInRange = args[14] != 0;
      DWORD b = 0;
      r = static_cast<int>(StrataConstraintPass(in, &b));
      out[0] = static_cast<LONG>(b);
      break;
    }
    case 1:
      s->changeCode = static_cast<DWORD>(args[0]);
      StrataSetConflictPrompt(args[10] ? AcceptConflict : nullptr);
      r = StrataEvaluateOptionConstraints(nullptr, s.get(), args[1], static_cast<SHORT>(args[2]),
                                          static_cast<SHORT>(args[3]), static_cast<SHORT>(args[4]),
                                          static_cast<SHORT>(args[5]), args[6], static_cast<WORD>(args[7]),
                                          static_cast<WORD>(args[8]), static_cast<DWORD>(args[9]));
      StrataSetConflictPrompt(nullptr);
      out[0] = static_cast<LONG>(s->conflictA);
      out[1] = static_cast<LONG>(s->conflictB);
      break;
    case 2:
      s->caps.modelId.set(static_cast<WORD>(args[0]));
      r = StrataCheckCustomSizeRange(s.get(), args[1], args[2], args[3], args[4]);
      break;
    case 3: {
      s->conflictA = static_cast<DWORD>(args[0]);
      s->conflictB = static_cast<DWORD>(args[1]);
      s->changeCode = static_cast<DWORD>(args[2]);
      const auto rows = StrataConflictRows(s.get(), StrataConflictActionsOf(s.get()));
      out[0] = static_cast<LONG>(rows.size());
      for (size_t i = 0; i < rows.size() && i < 31; ++i) out[i + 1] = static_cast<LONG>(rows[i]);
      r = static_cast<int>(rows.size());
      break;
    }
    case 4:
      StrataSetConflictPrompt(args[2] ? AcceptConflict : nullptr);
      r = StrataCheckDensitySuperColorConflict(nullptr, s.get(), static_cast<SHORT>(args[0]), static_cast<SHORT>(args[1]));
      StrataSetConflictPrompt(nullptr);
      out[0] = static_cast<LONG>(s->conflictA);
      break;
    default: break;
  }
  std::memcpy(dm, &s->workCopy, sizeof s->workCopy);
  return r;
}
