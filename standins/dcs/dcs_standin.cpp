// Stand-in density-calibration module: "DCS_GetSensorDensityW" fills the
// 512-byte measured-density block with a fixed, recognisable set of values
// and answers TRUE. ZE_STANDIN_DCS=fail makes it answer FALSE without
// touching the block.

#include <cstdlib>
#include <cstring>

#include "platform/base/types.h"

namespace {
constexpr DWORD kDensityBytes = 512;
}

extern "C" ZE_EXPORT BOOL DCS_GetSensorDensityW(LPCWSTR printer, BYTE* density, DWORD job_id) {
  if (!printer || !density) return FALSE;
  const char* v = std::getenv("ZE_STANDIN_DCS");
  if (v && std::strcmp(v, "fail") == 0) return FALSE;
  // "DCS1", the job id (little-endian), then four colorants of 126 ramp
  // bytes each.
  std::memcpy(density, "DCS1", 4);
  for (int i = 0; i < 4; ++i) density[4 + i] = static_cast<BYTE>(job_id >> (8 * i));
  for (DWORD i = 8; i < kDensityBytes; ++i) density[i] = static_cast<BYTE>((i - 8) % 126 * 2);
  return TRUE;
}
