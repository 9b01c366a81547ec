// Stand-in density-calibration module: "DCS_GetSensorDensityW" fills the
// 512-byte measured-density block with a fixed, recognisable set of values
// and answers TRUE (flags bit 0: done). ZE_STANDIN_DCS=fail makes it answer
// FALSE without touching the block. ZE_STANDIN_DCS_FLAGS scripts the flags
// the sensor answers, one taken off its front per call ("0x12,0x1": bits
// 1-4 the kind of error, bit 5 density usable), the last one kept; the
// block is filled only when bit 0 or bit 5 is set.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/types.h"

namespace {

constexpr DWORD kDensityBytes = 512;

// The next scripted answer, taken off the front of the script (the last one
// stays), or -1 without a script.
long TakeScriptedFlags() {
  const char* script = std::getenv("ZE_STANDIN_DCS_FLAGS");
  if (!script || !*script) return -1;
  char* end = nullptr;
  const long value = std::strtol(script, &end, 0);
  if (end == script) return -1;
  if (*end == ',' && end[1]) {
    const std::string rest(end + 1);
    setenv("ZE_STANDIN_DCS_FLAGS", rest.c_str(), 1);
  }
  return value & 0xFFFF;
}
}  // namespace

extern "C" ZE_EXPORT DWORD DCS_GetSensorDensityW(LPCWSTR printer, BYTE* density, DWORD job_id) {
  if (!printer || !density) return FALSE;
  const char* v = std::getenv("ZE_STANDIN_DCS");
  if (v && std::strcmp(v, "fail") == 0) return FALSE;
  const long scripted = TakeScriptedFlags();
  if (scripted >= 0 && !(scripted & 0x21)) return static_cast<DWORD>(scripted);
  // "DCS1", the job id (little-endian), then four colorants of 126 ramp
  // bytes each.
  std::memcpy(density, "DCS1", 4);
  for (int i = 0; i < 4; ++i) density[4 + i] = static_cast<BYTE>(job_id >> (8 * i));
  for (DWORD i = 8; i < kDensityBytes; ++i) density[i] = static_cast<BYTE>((i - 8) % 126 * 2);
  return scripted >= 0 ? static_cast<DWORD>(scripted) : TRUE;
}

// The XPS plug-in's entry: the density as a text ending in a zero byte
// within the 512-byte buffer, bit 0 of the answer set on success.
// ZE_STANDIN_DCS=fail answers 0 without touching the buffer.
extern "C" ZE_EXPORT DWORD DCS_GetSensorDensity_XpspassW(LPCWSTR printer, BYTE* density, DWORD job_id) {
  if (!printer || !density) return 0;
  const char* v = std::getenv("ZE_STANDIN_DCS");
  if (v && std::strcmp(v, "fail") == 0) return 0;
  std::memset(density, 0, kDensityBytes);
  const int n = std::snprintf(reinterpret_cast<char*>(density), kDensityBytes, "DCS1 JOB=%u C=128 M=130 Y=126 K=124",
                              static_cast<unsigned>(job_id));
  return n > 0 ? 0x3 : 0;
}
