#pragma once
// White points of the printer colour model and the adaptations between them:
// the illuminant family (von Kries scaling in XYZ and in cone space), the
// source RGB definition with its tone curve and primaries, the viewing white
// and the IPT mapping space with its neutralised grey axis.

#include "colour/cmm/ccm_params.h"

// The process-wide XYZ-to-cone and cone-to-XYZ matrices (row-major) that
// every adaptation uses; the model loads them from the table of constants at
// each configuration. Identity until then.
struct CMS_CCM_ConeMatrices {
  float coneForward[9];
  float coneInverse[9];
};
CMS_CCM_ConeMatrices& CMS_CCM_Cones();
void CMS_CCM_SetConeMatrices(const float forward[9], const float inverse[9]);

class CMS_CCM_AdaptIll {
 public:
  CMS_CCM_AdaptIll() = default;
  virtual ~CMS_CCM_AdaptIll() = default;

  virtual void SetParam(const CMS_CCM_CCMParam* holder) { param = holder; }
  // xyz[i] *= other.white[i] / white[i].
  virtual void ScaleXYZ(float xyz[3], const CMS_CCM_AdaptIll& other) const;
  // Von Kries scaling in cone space from this white to other's.
  virtual void AdaptCone(float xyz[3], const CMS_CCM_AdaptIll& other) const;
  virtual void UpdateCones();

  float white[3] = {0, 0, 0};
  float cone[3] = {0, 0, 0};
  const CMS_CCM_CCMParam* param = nullptr;
};

// The reference white of the working space.
class CMS_CCM_AdaptIllUCS : public CMS_CCM_AdaptIll {};

class CMS_CCM_AdaptParam : public CMS_CCM_AdaptIll {
 public:
  CMS_CCM_AdaptParam();

  void SetParam(const CMS_CCM_CCMParam* holder) override;
  void UpdateCones() override;
  // white = (x / y, 1, (1 - x - y) / y), then UpdateCones; y = 0 keeps the
  // white.
  void SetWhiteXY(float x, float y);

  CMS_CCM_AdaptIllUCS ucs;  // D65 at Y = 100
};

class CMS_CCM_ViewAdaptParam : public CMS_CCM_AdaptParam {};

class CMS_CCM_RGBDefParam : public CMS_CCM_AdaptParam {
 public:
  float rgbToXyz[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  float xyzToRgb[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

class CMS_CCM_RGBGammaDefParam : public CMS_CCM_RGBDefParam {
 public:
  // Tone curve, primaries and white from the holder's working record.
  void SetUp(const CMS_CCM_CCMParam& holder);
  // rgb in 0..1 through the tone curve and rgbToXyz.
  void ToXYZ(const float rgb[3], float xyz[3]) const;
  // The matrix is rgbToXyz without a target; with one, the primaries' XYZ
  // adapted to the target's white, primary after primary. The white returned
  // is always the unadapted one.
  void GetDefinition(const CMS_CCM_AdaptIll* target, float matrix[9], const float** gammaOut,
                     const float** gainOut, const float** whiteOut) const;

  float gamma[3] = {1, 1, 1};
  float gain[3] = {1, 1, 1};
  float whiteLevel[3] = {1, 1, 1};
  float blackLevel[3] = {0, 0, 0};
};

// The IPT working space of gamut mapping on one side of the mapping.
class CMS_CCM_GamutMappingColSpace : public CMS_CCM_AdaptParam {
 public:
  // xyz relative to this white -> ipt in place.
  void Forward(float v[3], int neutralise) const;
  // ipt -> xyz relative to this white in place, never negative.
  void Inverse(float v[3], int restore) const;
  void ClampIPT(float ipt[3], int neutralise) const;
  // Removes the grey axis' P and T at the colour's lightness.
  virtual void Neutralise(float ipt[3]) const;
  void Restore(float ipt[3]) const;
  void SetGreyAxis(const float whiteIpt[3], const float blackIpt[3], float whiteOut[3], float blackOut[3]);

  float axisWhite[3] = {0, 0, 0};
  float axisBlack[3] = {0, 0, 0};
  float refWhite[3] = {0, 0, 0};
  float refBlack[3] = {0, 0, 0};
  bool greyAxisSet = false;

 private:
  // Fraction of the way from refBlack to refWhite at lightness I.
  double AxisPosition(float I) const;
};
