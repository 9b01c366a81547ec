#pragma once
// Gamut mapping of the printer colour model in the IPT working space: the
// hue-segment mapping between the six primaries of the source and printer
// gamuts with lightness and chroma tone curves, a focal-point mapping from
// boundary to boundary along the hue slice and a grey-axis correction (Bmm);
// constant-hue clipping; and a lightness-range scaling.

#include "colour/cmm/ccm_gamut.h"
#include "colour/cmm/ccm_params.h"

// Grey items of the mapping parameters use the gamut point record with
// dI = position on the grey axis, dP and dT = the P and T offsets, c = C.
class CMS_CCM_GmtMapGryParam : public CMS_CCM_GamutGryDef {};

// Hue segments between the six primaries (red, yellow, green, cyan, blue,
// magenta); index 6 closes the circle.
struct CMS_CCM_GmtMapHueParam {
  float hueShift[6];
  int hold[6];  // 8 held to the printer primary, 4 not shifted, 0 shifted
  float segExponent[6];
  float srcStart[7], srcWidth[7];
  float dstStart[7], dstWidth[7];
};

struct CMS_CCM_GmtMapBmmSegParam {
  float srcCuspBias[6], dstCuspBias[6];
  float srcExpLight[6], srcExpDark[6];
  float dstExpLight[6], dstExpDark[6];
  float anchorLightness[6], anchorWeight[6];
  float lightKnot[4];  // X1, X2, Y1, Y2
  float chromaKnotX1[6], chromaKnotX2[6], chromaKnotY1[6], chromaKnotY2[6];
  float focalLow, focalHigh;
  float chromaBlendExp[6], lightBlendExp[6];
};

class CMS_CCM_GmtMapBmmParam : public CMS_CCM_GmtMapGryParam,
                               public CMS_CCM_GmtMapHueParam,
                               public CMS_CCM_GmtMapBmmSegParam {
 public:
  CMS_CCM_GmtMapBmmParam();
  ~CMS_CCM_GmtMapBmmParam() override;

  float greyThresholdDark = 0;
  float greyThresholdLight = 0;
};

// The process-wide parameters, created on first use (null without memory);
// deleting them clears the process-wide pointer.
CMS_CCM_GmtMapBmmParam* CMS_CCM_GetGmtMapBmmParam();

// The piecewise-linear curve through (0, 0), (x1, y1), (x2, y2), (1, 1).
float CMS_CCM_ToneCurve(float x, float x1, float x2, float y1, float y2);

class CMS_CCM_GamutMapping {
 public:
  virtual ~CMS_CCM_GamutMapping() = default;
  // Maps ipt in place; answers the status of the colour path.
  virtual int Map(float ipt[3], int greyFlag) = 0;
  virtual void SetGamuts(const CMS_CCM_GamutDef* source, const CMS_CCM_GamutDef* destination);
  virtual int MapChromatic(float ipt[3]) = 0;

  const CMS_CCM_GamutDef* src = nullptr;
  const CMS_CCM_GamutDef* dst = nullptr;
};

class CMS_CCM_GamutMapping_Hue : public CMS_CCM_GamutMapping {
 public:
  int Map(float ipt[3], int greyFlag) override;
  void SetGamuts(const CMS_CCM_GamutDef* source, const CMS_CCM_GamutDef* destination) override;

  int status = 0;
  CMS_CCM_HueGamut srcSlice;
  CMS_CCM_HueGamut dstSlice;
  bool sliceBuilt = false;
  float threshold = 0;
  const CMS_CCM_GamutGryDef* greyDef = nullptr;
  float thresholdDark = 0.001f;
  float thresholdLight = 0.001f;
  float defaultDark = 0.001f;
  float defaultLight = 0.001f;

 protected:
  // Chroma at or below which a colour of lightness I counts as grey.
  float Threshold(float I) const;
  // Moves a colour near the grey axis by the grey items' offsets.
  void ApplyGreyOffset(float ipt[3]);
};

class CMS_CCM_GamutMapping_Bmm : public CMS_CCM_GamutMapping_Hue {
 public:
  // Fills the parameters from the holder's working record; needs both
  // gamuts and the parameter object (true, failure, without them).
  bool SetUp(const CMS_CCM_CCMParam& holder, int neutralMode);
  int MapChromatic(float ipt[3]) override;
  virtual int MapGrey(float ipt[3]);

  // The hue of the mapped colour; sets the per-hue parameters.
  float MapHue(float h, int* statusCandidate);
  float ArcMap(float x) const;
  float LightnessTone(float I) const;
  float InverseLightnessTone(float I) const;
  float ChromaTone(float C, float Cmax) const;
  float RangeShift(float I) const;

  CMS_CCM_GmtMapBmmParam* param = nullptr;

  // Working values, overwritten by every colour.
  float srcCuspPos = 0, dstCuspPos = 0, srcCuspAdj = 0, dstCuspAdj = 0;
  float srcCuspBias = 0, dstCuspBias = 0;
  float expA = 1, expB = 1, expC = 1, expD = 1;
  float anchorLightness = 0, anchorWeight = 0;
  float chromaKnotX1 = 0, chromaKnotX2 = 0, chromaKnotY1 = 0, chromaKnotY2 = 0;
  float chromaBlendExp = 0, lightBlendExp = 0;
  float knotX1 = 0, knotX2 = 0, knotY1 = 0, knotY2 = 0;
  float mappedLightness = 0, mappedChroma = 0, focalLightness = 0, focalShifted = 0;
  CMS_CCM_CI srcCrossing = {0, 0};
  float srcLength = 0, srcArcPos = 0, relChroma = 0, dstLength = 0, dstArcPos = 0;
  CMS_CCM_CI dstPoint = {0, 0};

 private:
  // Where the ray from the focal point through (C, L), straight in mapped
  // lightness, meets the source boundary: the crossing's C and mapped
  // lightness; its arc length from the white point in arcLength.
  CMS_CCM_CI FocalCrossing(float C, float L, float* arcLength);
  void SetUpGrey();
  void SetUpHues();
  void SetUpSegments();

  const CMS_CCMAdjustRecord* record_ = nullptr;
  static constexpr double kArcStart = 0.0, kArcMiddle = 0.5, kArcEnd = 1.0;
};

class CMS_CCM_GamutMapping_ClippingConstHue : public CMS_CCM_GamutMapping_Hue {
 public:
  int MapChromatic(float ipt[3]) override;
};

class CMS_CCM_GamutMapping_LLScale : public CMS_CCM_GamutMapping {
 public:
  int Map(float ipt[3], int greyFlag) override;
  int MapChromatic(float ipt[3]) override;
  // fromBlack, toBlack and ratio from the two gamuts; true without them.
  bool SetUp();

  const float* fromBlack = nullptr;
  const float* toBlack = nullptr;
  float ratio = 1;
};
