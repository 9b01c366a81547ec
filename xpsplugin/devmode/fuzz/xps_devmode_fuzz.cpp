// libFuzzer target: DEVMODEs come from any application. The input is a
// whole DEVMODE as the core driver holds it (the public part, the core's 16
// bytes, then the private part); the finder looks for the part within the
// input's own size, and the merge (take-over, then every field brought into
// range) runs on it against the A3 fixture model.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "xpsplugin/devmode/fuzz/xps_fuzz_root.h"
#include "xpsplugin/devmode/xps_devmode.h"

namespace {

constexpr size_t kCore = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xpsfuzz::Root& root = xpsfuzz::TheRoot();
  if (!root.printer || size > (1u << 16)) return 0;
  // The finder sees exactly the input's bytes.
  std::vector<BYTE> exact(data, data + size);
  if (size >= sizeof(DEVMODEW)) {
    const std::vector<BYTE> before = exact;
    FindOemDevmodePart(reinterpret_cast<const DEVMODEW*>(exact.data()), exact.size());
    if (exact != before) __builtin_trap();  // the incoming DEVMODE is never written
  }
  // The merge: as the core driver hands it, the part padded to its size.
  std::vector<BYTE> in(sizeof(DEVMODEW) + kCore + kOemDevmodeSize, 0);
  std::memcpy(in.data(), data, std::min(size, in.size()));
  std::vector<BYTE> out(in.size(), 0);
  auto* pub = reinterpret_cast<DEVMODEW*>(out.data());
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kCore + kOemDevmodeSize));
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = root.printer;
  p.pPublicDMOut = pub;
  p.pOEMDMOut = out.data() + sizeof(DEVMODEW) + kCore;
  p.cbBufSize = kOemDevmodeSize;
  if (!BuildDefaultOemDevmode(&p)) return 0;
  std::memcpy(pub, in.data(), sizeof(DEVMODEW));
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kCore + kOemDevmodeSize));
  p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(in.data());
  p.pOEMDMIn = in.data() + sizeof(DEVMODEW) + kCore;
  if (ConvertOemDevmode(&p)) ValidateOemDevmode(&p);
  return 0;
}
