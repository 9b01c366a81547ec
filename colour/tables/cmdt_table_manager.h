#pragma once
// The colour table module's directory: pointers into the module's constant
// tables, arranged so that each accessor is one array index from its print
// conditions. Many entries share a table.

#include <cstdint>

struct CMS_TableManager {
  static constexpr int kConfigurations = 192;  // 4 modes x 4 resolutions x 4 depths x 3 kinds
  static constexpr int kLutEntries = 768;      // 4 per configuration

  CMS_TableManager();
  virtual ~CMS_TableManager();
  CMS_TableManager(const CMS_TableManager&) = delete;
  CMS_TableManager& operator=(const CMS_TableManager&) = delete;

  const uint8_t* otherTbl[1];
  const uint8_t* ccmParam[2];
  const uint8_t* bkTbl[4];
  const uint8_t* gammaTbl[kConfigurations];
  const uint8_t* ccmLutA[kLutEntries];
  const uint8_t* ccmLutB[kLutEntries];
  const uint8_t* filterConf[4];
  const uint8_t* datarfC[kConfigurations];
  const uint8_t* convert[kConfigurations];
  const uint8_t* gradatDensity[kConfigurations];
  const uint8_t* targetDensity[kConfigurations];
};

namespace cmdt {
// v(x) of the colour and depth classes, k(c) of the table kind.
constexpr int ClassIndex(int x) { return x >= 1 && x <= 3 ? x : 0; }
constexpr int KindIndex(int c) { return c == 0 ? 0 : c == 2 ? 2 : 1; }
// Index of a per-configuration table; -1 for a resolution class outside 0..3.
constexpr int ConfigurationIndex(int mode, int res, int kind, int depth) {
  if (res < 0 || res > 3) return -1;
  return 48 * ClassIndex(mode) + 12 * res + 3 * ClassIndex(depth) + KindIndex(kind);
}
constexpr int LutIndex(int mode, int res, int kind, int flag, int depth) {
  if (res < 0 || res > 3) return -1;
  return 4 * ((16 * ClassIndex(mode) + 4 * res + ClassIndex(depth)) * 3 + KindIndex(kind)) + (flag != 0 ? 1 : 0);
}
}  // namespace cmdt
