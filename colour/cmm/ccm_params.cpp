/*
 * Turns stored bytes into host-order floats and adjustment records, and converts signed settings
 * to multiplying factors and back.
 */
#include "colour/cmm/ccm_params.h"

#include <cmath>
#include <cstring>

float CMS_CCM_LoadLEFloat(const uint8_t* p) {
  const uint32_t v = CMS_CCM_LoadLE32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Copies all bytes first, then rewrites just the two word ranges, so the setting bytes in between
// pass through unswapped.
void CMS_CCM_LoadAdjustRecord(const uint8_t* bytes, bool bigEndianWords, CMS_CCMAdjustRecord* out) {
  uint8_t host[sizeof(CMS_CCMAdjustRecord)];
  std::memcpy(host, bytes, sizeof host);
  auto words = [&](size_t from, size_t to) {
    for (size_t at = from; at < to; at += 4) {
      const uint8_t* p = bytes + at;
      const uint32_t v = bigEndianWords ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                                        : CMS_CCM_LoadLE32(p);
      std::memcpy(host + at, &v, 4);
    }
  };
  words(0, 68);
  words(192, 228);
  std::memcpy(out, host, sizeof host);
}

CMS_CCM_CCMParam::CMS_CCM_CCMParam() { std::memset(&record, 0, sizeof record); }

// Opposite settings give reciprocal factors: 50 gives 1.1 and -50 gives 1 / 1.1, about 0.909.
float CMS_CCM_CCMParam::FactorFromSetting(int8_t setting) const {
  const double s = setting;
  if (s <= -100) return 0.83333f;
  if (s >= 100) return 1.2f;
  if (s < 0) return float(1.0 / (1.0 - 0.002 * s));
  return float(1.0 + 0.002 * s);
}

// Inverts FactorFromSetting, rounding to the nearest step: 1.1 gives 50.5 before truncation, hence
// 50. Factors at or beyond the end values become -100 or 100.
int8_t CMS_CCM_CCMParam::SettingFromFactor(float factor) const {
  const double f = factor;
  if (f <= 0.83333f) return -100;
  if (f >= 1.2f) return 100;
  if (f < 1.0) return int8_t(-std::trunc((1.0 / f - 1.0) * 500.0 + 0.5));
  return int8_t(std::trunc((f - 1.0) * 500.0 + 0.5));
}
