#pragma once
// Transforms from a source colour space (laid out like a Windows logical
// colour space) through an optional target profile to a destination profile.

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

// The fields of LOGCOLORSPACEA; the record arrives from the caller in memory.
struct CMS_LogColorSpace {
  uint32_t signature;
  uint32_t version;
  uint32_t size;
  uint32_t csType;
  int32_t intent;
  int32_t endpoints[9];  // FXPT2DOT30: red X Y Z, green X Y Z, blue X Y Z
  uint32_t gamma[3];     // 16.16
  char fileName[260];
};
static_assert(sizeof(CMS_LogColorSpace) == 328);
static_assert(offsetof(CMS_LogColorSpace, csType) == 12);
static_assert(offsetof(CMS_LogColorSpace, intent) == 16);
static_assert(offsetof(CMS_LogColorSpace, endpoints) == 20);
static_assert(offsetof(CMS_LogColorSpace, gamma) == 56);
static_assert(offsetof(CMS_LogColorSpace, fileName) == 68);

namespace cms_cs {
constexpr uint32_t kCalibratedRgb = 0, kSRGB = 0x73524742 /* 'sRGB' */, kWindows = 0x57696E20 /* 'Win ' */;
}

// Profile bytes with their lengths; a header that claims more bytes than
// there are is refused.
HGLOBAL CMS_CreateProfileTransform(const CMS_LogColorSpace* source, const uint8_t* destination,
                                   size_t destinationSize, const uint8_t* target, size_t targetSize);
// The exports' work: profile handles as OpenColorProfile makes them.
HGLOBAL CMS_CreateColorTransform(const CMS_LogColorSpace* source, HGLOBAL destination, HGLOBAL target);
HGLOBAL CMS_CreateColorTransform2(const CMS_LogColorSpace* source, HGLOBAL destination, HGLOBAL target,
                                  const int32_t* settings);
