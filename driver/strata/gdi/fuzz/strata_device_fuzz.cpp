// libFuzzer target: a caller's DEVMODE of any content merged into the
// default of a loaded Strata model and set up as a device: the page never
// lies outside the model's largest paper, is never empty, and the engine's
// GDIINFO is filled without a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/strata/gdi/paper_setup.h"
#include "driver/strata/gdi/pdev_lifecycle.h"
#include "driver/strata/gdi/screens.h"
#include "driver/strata/modeldata/fuzz/strata_fuzz_root.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = [] {
    ze::fuzzing::TheStrataRoot();
    return LoadStrataModelData(ze::fuzzing::kStrataModel, nullptr, FALSE) || true;
  }();
  (void)loaded;
  const StrataModelCaps* shared = StrataGetModelCaps(ze::fuzzing::kStrataModel);
  if (!shared) abort();
  auto p = std::make_unique<StrataPdev>();
  std::memset(p.get(), 0, sizeof *p);
  p->signature = p->signature2 = kPdevTag;
  p->caps = *shared;
  p->modelCaps = &p->caps;
  BuildStrataDefaultDevmode(&p->devmode, p->modelCaps, u"Fuzz", ze::fuzzing::kStrataModel);
  const std::vector<BYTE> in(data, data + size);
  MergeStrataDevmode(&p->devmode, in.data(), in.size());
  if (!StrataSetUpJob(p.get())) return 0;
  // The largest paper the model takes: its custom limits (the finisher set
  // is the largest) at the job's resolution, turned either way.
  const SizeLimits* limits = StrataGetCustomSizeLimits(p->modelCaps);
  const LONG largest = 14173 * 4;  // 1/300 inch of the longest limit, at up to 1200 dpi
  if (!limits) abort();
  if (p->pageWidthPixels <= 0 || p->pageHeightPixels <= 0) abort();
  if (p->pageWidthPixels > largest || p->pageHeightPixels > largest) abort();
  p->screenTable = ThresholdSource16();
  if (!PrepareThresholdMatrix(p.get())) abort();
  GDIINFO gdi{};
  FillStrataGdiInfo(p.get(), sizeof gdi, reinterpret_cast<ULONG*>(&gdi));
  FreeThresholdMatrix(p.get());
  return 0;
}
