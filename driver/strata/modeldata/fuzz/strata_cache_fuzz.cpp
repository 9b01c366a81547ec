// libFuzzer target: the Strata caches are outside input. The first byte
// chooses the cache (even: the model's, odd: the common one); the rest
// becomes its body (cut or zero-padded), with the size word, the versions
// and the model names put right so that the checks behind them are
// reached. A cache that is accepted then goes through the look-ups, the
// default DEVMODE and a merge, which must stay in bounds; one that is
// refused is rebuilt from the data files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "driver/strata/modeldata/fuzz/strata_fuzz_root.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto& root = ze::fuzzing::TheStrataRoot();
  root.Attach();
  const bool common = data[0] & 1;
  std::vector<BYTE> body(common ? sizeof(StrataCommonCacheFile) : sizeof(StrataModelCacheFile), 0);
  std::memcpy(body.data(), data + 1, std::min(size - 1, body.size()));
  ze::StoreLe<uint32_t>(body.data(), static_cast<uint32_t>(body.size()));
  if (common) {
    ze::StoreLe<uint16_t>(body.data() + 4, 0);
    ze::StoreLe<uint16_t>(body.data() + 6, 0);
  } else {
    auto record = std::make_unique<StrataModelRecord>();
    std::memcpy(record.get(), body.data() + 4, sizeof *record);
    record->loaded.set(1);
    record->verPaperFile.set(0);
    record->verCommonFile.set(0);
    record->verDefaultFile.set(0);
    record->verCustomFile.set(0);
    record->caps.modelName.set(ze::fuzzing::kStrataModel);
    record->defaults.modelName.set(ze::fuzzing::kStrataModel);
    std::memcpy(body.data() + 4, record.get(), sizeof *record);
  }
  std::ofstream(root.caches + (common ? "/FUZZDATA.cah" : "/FUZZ.cah"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));

  LoadStrataModelData(ze::fuzzing::kStrataModel, nullptr, FALSE);
  const StrataModelCaps* caps = StrataGetModelCaps(ze::fuzzing::kStrataModel);
  if (!caps) return 0;
  for (LONG row = -2; row < 70; row += 7) {
    WORD s[2];
    StrataGetPaperDimensions(caps, row, s);
    GetPaperOrientedSize(caps, row, 1, s);
    StrataGetPaperSourceMask(caps, row);
    StrataGetPaperSourceId(caps, row);
    StrataGetPaperSourceId(caps, 256 + row);
    StrataGetMediaTypeValue(caps, row);
  }
  for (LONG q : {-5, -4, -3, -2, -1, 0, 300, 600, 1200}) {
    StrataResolveResolution(caps, q);
    StrataGetResolutionFlags(caps, q, 0, -3);
  }
  StrataGetDefaultPrintQuality(caps);
  for (int n = 1; n <= 18; ++n) StrataDitherTableAt(static_cast<int>(caps->meshDither[n % 32].get()));
  auto dm = std::make_unique<StrataDevmode>();
  BuildStrataDefaultDevmode(dm.get(), caps, u"Fuzz", ze::fuzzing::kStrataModel);
  auto copy = std::make_unique<StrataDevmode>(*dm);
  MergeStrataDevmode(dm.get(), copy.get(), sizeof *copy);
  return 0;
}
