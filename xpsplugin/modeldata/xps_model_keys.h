#pragma once
// The defaults block's fields (offsets from the block's start) and the key
// of each in the model's DefaultFile and CustomFile, with its built-in value.

#include <cstddef>

#include "driver/strata/modeldata/strata_defaults.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "xpsplugin/modeldata/xps_layout.h"

// The key rows share the Strata family's shape: offset, width, read as a
// number text, section, key, built-in value.
using XpsDefaultKey = StrataDefaultKey;

// Every keyed field, in the order the files are read.
const XpsDefaultKey* XpsDefaultKeys(size_t* count);
// The built-in defaults block (the model name empty).
const XpsModelDefaults& XpsBuiltInDefaults();

namespace xdef {
constexpr WORD UDfitpage = 256, defaultPaperId = 260, defaultPaperWidth = 264, defaultPaperHeight = 266;
constexpr WORD UDSource_Cover = 270, coverSourceId = 272, UDwJobType = 288;
constexpr WORD UDSouceOption = 296, UDDuplex = 304, UDHdd = 306, UDJobSpool = 308, UDFinisher = 310;
constexpr WORD UDPrintQuality = 418, UDGraphicsBlackCMYK = 428, UDSpoolEMF = 430, UDOUTorBIT = 438;
constexpr WORD watermarkFont = 486, UDEnvWarningDlg = 586, UDFreeHdd_General32 = 588, UDEnableEnv = 600;
constexpr WORD unusedFrom = 620, unusedTo = 2364;
// The fields a saved setting fills ("copied": never read from a file).
struct CopiedField {
  WORD offset;
  WORD bytes;
};
constexpr CopiedField kCopied[] = {{312, 2}, {314, 2}, {396, 4}, {440, 2}, {442, 40}, {564, 2},
                                   {604, 4}, {610, 2}, {612, 2}, {614, 2}, {616, 2}};
}  // namespace xdef

inline LONG XpsDefault(const XpsModelDefaults& d, WORD offset, int width = 2) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&d) + offset;
  if (width == 4) return ze::LoadLe<int32_t>(p);
  if (width == 1) return static_cast<int8_t>(p[0]);
  return ze::LoadLe<int16_t>(p);
}
inline void SetXpsDefault(XpsModelDefaults& d, WORD offset, LONG value, int width = 2) {
  BYTE* p = reinterpret_cast<BYTE*>(&d) + offset;
  if (width == 4)
    ze::StoreLe<int32_t>(p, static_cast<int32_t>(value));
  else if (width == 1)
    p[0] = static_cast<BYTE>(value);
  else
    ze::StoreLe<int16_t>(p, static_cast<int16_t>(value));
}
