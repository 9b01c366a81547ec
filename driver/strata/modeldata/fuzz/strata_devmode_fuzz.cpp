// libFuzzer target: an incoming DEVMODE of any driver and size merged into
// the default of a loaded Strata model. The merge may read only the bytes
// given (the input is a copy of exactly that size), never writes them, and
// leaves every checked field in its range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/strata/modeldata/fuzz/strata_fuzz_root.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_model_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = [] {
    ze::fuzzing::TheStrataRoot();
    return LoadStrataModelData(ze::fuzzing::kStrataModel, nullptr, FALSE) || true;
  }();
  (void)loaded;
  const StrataModelCaps* caps = StrataGetModelCaps(ze::fuzzing::kStrataModel);
  if (!caps) abort();
  const std::vector<BYTE> in(data, data + size);
  auto dm = std::make_unique<StrataDevmode>();
  BuildStrataDefaultDevmode(dm.get(), caps, u"Fuzz", ze::fuzzing::kStrataModel);
  MergeStrataDevmode(dm.get(), in.data(), in.size());
  if (std::memcmp(in.data(), data, size) != 0) abort();
  if (dm->pub.dmSize.get() != 220 || dm->pub.dmDriverExtra.get() != 1648) abort();
  if ((dm->sourceOption.get() & ~0x107) || (dm->installedOptions.get() & ~0x2B)) abort();
  const LONG pages = dm->pagesPerSheet.get();
  if (pages < 1 || pages > 16 || dm->multipage.get() < 0 || dm->multipage.get() > 6) abort();
  if (dm->pub.dmCopies.get() < 1 || dm->pub.dmCopies.get() > 999) abort();
  return 0;
}
