#pragma once
// The CCM adjustment record and the parameter holder of the printer colour
// model. The record is kept in host byte order; its 32-bit words arrive
// little-endian from the colour tables and big-endian inside a caller's
// parameter block, so it is only ever filled through CMS_CCM_LoadAdjustRecord.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCMS_CCMRecordMark = 0x11DE784A;

// Primaries are always ordered red, yellow, green, cyan, blue, magenta.
struct CMS_CCMAdjustRecord {
  uint32_t reserved0;
  float mergeSelector;
  float gammaGain[6];    // gamma R, gain R, gamma G, gain G, gamma B, gain B
  float chromaticity[8];  // xr, yr, xg, yg, xb, yb, xw, yw
  uint32_t mark;
  int8_t gammaSetting;
  int8_t unused69[3];
  int8_t hueShift[6];  // 101 holds the printer primary
  int8_t unused78[2];
  int8_t segExponent[6];
  int8_t unused86[2];
  int8_t srcCuspBias[6];
  int8_t dstCuspBias[6];
  int8_t srcExpLight[6];
  int8_t srcExpDark[6];
  int8_t dstExpLight[6];
  int8_t dstExpDark[6];
  uint8_t anchorLightness[6];
  uint8_t anchorWeight[6];
  uint8_t lightKnot[4];  // X1, X2, Y1, Y2
  uint8_t chromaKnotX1[6];
  uint8_t chromaKnotX2[6];
  uint8_t chromaKnotY1[6];
  uint8_t chromaKnotY2[6];
  uint8_t chromaBlendExp[6];
  uint8_t lightBlendExp[6];
  uint8_t greyThreshold[2];  // tenths, at I = 0 and at I = 100
  uint8_t unused178[2];
  uint8_t greyPosition[4];
  int8_t greyOffsetP[4];
  int8_t greyOffsetT[4];
  float viewWhite[2];  // x, y
  uint32_t unused200[4];
  float whiteWeight[3];  // moves the RGB white toward R, G, B

  float Gamma(int channel) const { return gammaGain[2 * channel]; }
  float Gain(int channel) const { return gammaGain[2 * channel + 1]; }
};
static_assert(sizeof(CMS_CCMAdjustRecord) == 228);
static_assert(offsetof(CMS_CCMAdjustRecord, gammaGain) == 8);
static_assert(offsetof(CMS_CCMAdjustRecord, chromaticity) == 32);
static_assert(offsetof(CMS_CCMAdjustRecord, mark) == 64);
static_assert(offsetof(CMS_CCMAdjustRecord, gammaSetting) == 68);
static_assert(offsetof(CMS_CCMAdjustRecord, hueShift) == 72);
static_assert(offsetof(CMS_CCMAdjustRecord, segExponent) == 80);
static_assert(offsetof(CMS_CCMAdjustRecord, srcCuspBias) == 88);
static_assert(offsetof(CMS_CCMAdjustRecord, dstExpDark) == 118);
static_assert(offsetof(CMS_CCMAdjustRecord, anchorLightness) == 124);
static_assert(offsetof(CMS_CCMAdjustRecord, anchorWeight) == 130);
static_assert(offsetof(CMS_CCMAdjustRecord, lightKnot) == 136);
static_assert(offsetof(CMS_CCMAdjustRecord, chromaKnotX1) == 140);
static_assert(offsetof(CMS_CCMAdjustRecord, chromaBlendExp) == 164);
static_assert(offsetof(CMS_CCMAdjustRecord, lightBlendExp) == 170);
static_assert(offsetof(CMS_CCMAdjustRecord, greyThreshold) == 176);
static_assert(offsetof(CMS_CCMAdjustRecord, greyPosition) == 180);
static_assert(offsetof(CMS_CCMAdjustRecord, greyOffsetP) == 184);
static_assert(offsetof(CMS_CCMAdjustRecord, greyOffsetT) == 188);
static_assert(offsetof(CMS_CCMAdjustRecord, viewWhite) == 192);
static_assert(offsetof(CMS_CCMAdjustRecord, whiteWeight) == 216);

// Fills a record from its 228 stored bytes: the 32-bit words of bytes 0..67
// and 192..227 in the given byte order, the setting bytes 68..191 as they are.
void CMS_CCM_LoadAdjustRecord(const uint8_t* bytes, bool bigEndianWords, CMS_CCMAdjustRecord* out);

inline uint32_t CMS_CCM_LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float CMS_CCM_LoadLEFloat(const uint8_t* p);

class CMS_CCMParam {
 public:
  virtual ~CMS_CCMParam() = default;
  virtual float FactorFromSetting(int8_t setting) const = 0;
  virtual int8_t SettingFromFactor(float factor) const = 0;
};

// The model's parameter holder: the working adjustment record.
class CMS_CCM_CCMParam : public CMS_CCMParam {
 public:
  CMS_CCM_CCMParam();
  // 0.83333 .. 1.2 for settings -100 .. 100.
  float FactorFromSetting(int8_t setting) const override;
  int8_t SettingFromFactor(float factor) const override;

  CMS_CCMAdjustRecord record;
};
