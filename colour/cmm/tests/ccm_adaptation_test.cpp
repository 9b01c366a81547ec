// White points and adaptations of the printer colour model, with Little CMS
// as the oracle for Bradford adaptation, xyY and the RGB-to-XYZ path.

#include "colour/cmm/ccm_adaptation.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/icc_utils.h"

namespace {

constexpr float kBradford[9] = {0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f, 0.0367f, 0.0389f, -0.0685f, 1.0296f};

void UseBradford() {
  float inverse[9];
  ASSERT_EQ(ICC_InvertMatrix3(kBradford, inverse), 0);
  CMS_CCM_SetConeMatrices(kBradford, inverse);
}

void SetWhite(CMS_CCM_AdaptIll& ill, double X, double Y, double Z) {
  ill.white[0] = float(X), ill.white[1] = float(Y), ill.white[2] = float(Z);
  ill.UpdateCones();
}

// A record for sRGB-like primaries with the D65 white and a pure power curve.
CMS_CCM_CCMParam SrgbLikeHolder(float gamma) {
  CMS_CCM_CCMParam h;
  CMS_CCMAdjustRecord& r = h.record;
  r.mark = kCMS_CCMRecordMark;
  const float gg[6] = {gamma, 1.0f, gamma, 1.0f, gamma, 1.0f};
  std::memcpy(r.gammaGain, gg, sizeof gg);
  const float xy[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
  std::memcpy(r.chromaticity, xy, sizeof xy);
  return h;
}

class Adaptation : public testing::Test {
 protected:
  void SetUp() override { UseBradford(); }
  void TearDown() override {
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CMS_CCM_SetConeMatrices(id, id);
  }
};

TEST_F(Adaptation, ConeAdaptationMatchesLittleCmsBradford) {
  struct Case {
    const char* name;
    double from[3], to[3];
  } cases[] = {
      {"D65 to D50", {0.95047, 1.0, 1.08883}, {0.9642, 1.0, 0.8249}},
      {"D50 to D65", {0.9642, 1.0, 0.8249}, {0.95047, 1.0, 1.08883}},
      {"A to D65", {1.0985, 1.0, 0.35585}, {0.95047, 1.0, 1.08883}},
      {"paper to viewing", {0.8373, 0.8727, 0.7344}, {0.96422, 1.0, 0.82521}},
  };
  const double colours[][3] = {{0.2, 0.3, 0.4}, {0.9, 0.1, 0.05}, {0.05, 0.02, 0.6}, {0.5, 0.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMS_CCM_AdaptIll from, to;
    SetWhite(from, c.from[0], c.from[1], c.from[2]);
    SetWhite(to, c.to[0], c.to[1], c.to[2]);
    for (const auto& v : colours) {
      float ours[3] = {float(v[0]), float(v[1]), float(v[2])};
      from.AdaptCone(ours, to);
      cmsCIEXYZ src = {c.from[0], c.from[1], c.from[2]}, dst = {c.to[0], c.to[1], c.to[2]};
      cmsCIEXYZ in = {v[0], v[1], v[2]}, out;
      ASSERT_TRUE(cmsAdaptToIlluminant(&out, &src, &dst, &in));
      EXPECT_NEAR(ours[0], out.X, 2e-5);
      EXPECT_NEAR(ours[1], out.Y, 2e-5);
      EXPECT_NEAR(ours[2], out.Z, 2e-5);
    }
  }
}

TEST_F(Adaptation, SameWhiteAndWorkingSpaceScale) {
  CMS_CCM_GamutMappingColSpace space;
  space.SetWhiteXY(0.3127f, 0.3290f);
  float v[3] = {0.3f, 0.4f, 0.5f};
  space.ScaleXYZ(v, space);
  EXPECT_EQ(v[0], 0.3f);
  EXPECT_EQ(v[1], 0.4f);
  EXPECT_EQ(v[2], 0.5f);
  // The mapping space's white is D65 at Y = 1, its ucs D65 at Y = 100 (its
  // own rounding of D65, so the factor is 100 to within the rounding).
  float w[3] = {0.3f, 0.4f, 0.5f};
  space.AdaptCone(w, space.ucs);
  EXPECT_NEAR(w[0], 30.0f, 0.015);
  EXPECT_NEAR(w[1], 40.0f, 0.015);
  EXPECT_NEAR(w[2], 50.0f, 0.015);

  cmsCIExyY xyY = {0.3127, 0.3290, 1.0};
  cmsCIEXYZ XYZ;
  cmsxyY2XYZ(&XYZ, &xyY);
  EXPECT_NEAR(space.white[0], XYZ.X, 1e-6);
  EXPECT_EQ(space.white[1], 1.0f);
  EXPECT_NEAR(space.white[2], XYZ.Z, 1e-6);
  // A y of 0 keeps the white.
  space.SetWhiteXY(0.3f, 0.0f);
  EXPECT_NEAR(space.white[0], XYZ.X, 1e-6);
}

TEST_F(Adaptation, RgbDefinitionFollowsLittleCmsRgbProfile) {
  CMS_CCM_CCMParam holder = SrgbLikeHolder(2.0f);
  holder.record.gammaSetting = 50;  // gamma x 1.1 = 2.2
  CMS_CCM_RGBGammaDefParam rgb;
  rgb.SetUp(holder);
  EXPECT_FLOAT_EQ(rgb.gamma[0], 2.2f);
  // Without white weights the white is the record's white at Y = 1.
  cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  cmsCIEXYZ d65XYZ;
  cmsxyY2XYZ(&d65XYZ, &d65);
  EXPECT_NEAR(rgb.white[0], d65XYZ.X, 1e-5);
  EXPECT_NEAR(rgb.white[1], 1.0, 1e-5);
  EXPECT_NEAR(rgb.white[2], d65XYZ.Z, 1e-5);

  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE rgbProfile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
  cmsHTRANSFORM t = cmsCreateTransform(rgbProfile, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
  ASSERT_NE(t, nullptr);
  CMS_CCM_AdaptIll d50;
  SetWhite(d50, 0.9642, 1.0, 0.8249);
  const double samples[][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.25, 0.75}, {0.1, 0.9, 0.3}};
  for (const auto& s : samples) {
    SCOPED_TRACE(testing::Message() << s[0] << " " << s[1] << " " << s[2]);
    const float in[3] = {float(s[0]), float(s[1]), float(s[2])};
    float xyz[3];
    rgb.ToXYZ(in, xyz);
    rgb.AdaptCone(xyz, d50);
    double expect[3];
    cmsDoTransform(t, s, expect, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xyz[i], expect[i], 2e-4);
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(xyzProfile);
  cmsCloseProfile(rgbProfile);
  cmsFreeToneCurve(curve);

  // The adapted definition holds the three primaries adapted to D50, each
  // as X, Y, Z; the white stays the unadapted one.
  float matrix[9];
  const float *gamma, *gain, *white;
  rgb.GetDefinition(&d50, matrix, &gamma, &gain, &white);
  EXPECT_EQ(gamma, rgb.gamma);
  EXPECT_EQ(white, rgb.white);
  for (int p = 0; p < 3; ++p) {
    float primary[3] = {rgb.rgbToXyz[p], rgb.rgbToXyz[3 + p], rgb.rgbToXyz[6 + p]};
    rgb.AdaptCone(primary, d50);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(matrix[3 * p + i], primary[i]);
  }
  rgb.GetDefinition(nullptr, matrix, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::memcmp(matrix, rgb.rgbToXyz, sizeof matrix), 0);
}

TEST_F(Adaptation, WhiteWeightsAndSingularPrimaries) {
  CMS_CCM_CCMParam holder = SrgbLikeHolder(2.2f);
  holder.record.whiteWeight[0] = 1.0f;  // 30 % of the way toward red
  CMS_CCM_RGBGammaDefParam rgb;
  rgb.SetUp(holder);
  const float x = rgb.white[0] / (rgb.white[0] + rgb.white[1] + rgb.white[2]);
  const float y = rgb.white[1] / (rgb.white[0] + rgb.white[1] + rgb.white[2]);
  EXPECT_NEAR(x, 0.3127f + 0.3f * (0.64f - 0.3127f), 1e-5);
  EXPECT_NEAR(y, 0.3290f + 0.3f * (0.33f - 0.3290f), 1e-5);
  EXPECT_NEAR(rgb.white[1], 1.0f, 1e-5);

  // Coinciding primaries keep the matrices of the previous set-up.
  float before[9];
  std::memcpy(before, rgb.rgbToXyz, sizeof before);
  CMS_CCM_CCMParam flat = SrgbLikeHolder(2.2f);
  const float xy[6] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f};
  std::memcpy(flat.record.chromaticity, xy, sizeof xy);
  rgb.SetUp(flat);
  EXPECT_EQ(std::memcmp(before, rgb.rgbToXyz, sizeof before), 0);
}

TEST_F(Adaptation, GreyAxisNeutralisesAndRestores) {
  CMS_CCM_GamutMappingColSpace space;
  space.SetWhiteXY(0.3127f, 0.3290f);
  const float white[3] = {98.0f, 1.0f, -2.0f}, black[3] = {8.0f, -3.0f, 4.0f};
  float w[3], b[3];
  space.SetGreyAxis(white, black, w, b);
  EXPECT_TRUE(space.greyAxisSet);
  EXPECT_EQ(w[0], 98.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(w[2], 0.0f);
  EXPECT_EQ(b[1], 0.0f);
  EXPECT_EQ(b[2], 0.0f);
  // Halfway in I loses the average of the two ends' P and T.
  float mid[3] = {53.0f, 10.0f, 10.0f};
  space.Neutralise(mid);
  EXPECT_NEAR(mid[1], 10.0f - (-1.0f), 1e-5);
  EXPECT_NEAR(mid[2], 10.0f - 1.0f, 1e-5);
  space.Restore(mid);
  EXPECT_NEAR(mid[1], 10.0f, 1e-5);
  EXPECT_NEAR(mid[2], 10.0f, 1e-5);
  // Tiny remainders snap to zero.
  float nearGrey[3] = {98.0f, 1.00005f, -2.00005f};
  space.Neutralise(nearGrey);
  EXPECT_EQ(nearGrey[1], 0.0f);
  EXPECT_EQ(nearGrey[2], 0.0f);

  // A collapsed axis neither divides by zero nor loses the colour.
  CMS_CCM_GamutMappingColSpace flat;
  const float same[3] = {50.0f, 2.0f, 2.0f};
  flat.SetGreyAxis(same, same, nullptr, nullptr);
  float c[3] = {70.0f, 5.0f, 5.0f};
  flat.Neutralise(c);
  EXPECT_FLOAT_EQ(c[1], 3.0f);
  EXPECT_FLOAT_EQ(c[2], 3.0f);
}

TEST_F(Adaptation, ForwardInverseRoundTripAndClamp) {
  CMS_CCM_GamutMappingColSpace space;
  space.SetWhiteXY(0.3457f, 0.3585f);  // D50: Forward adapts to D65 first
  float xw[3] = {space.white[0], space.white[1], space.white[2]};
  space.Forward(xw, 0);
  EXPECT_EQ(xw[0], 100.0f);  // the white is I = 100 after the clamp
  EXPECT_EQ(xw[1], 0.0f);
  EXPECT_EQ(xw[2], 0.0f);

  const float white[3] = {100.0f, 0.5f, 0.5f}, black[3] = {5.0f, 1.0f, -1.0f};
  space.SetGreyAxis(white, black, nullptr, nullptr);
  const float colours[][3] = {{0.2f, 0.3f, 0.1f}, {0.5f, 0.4f, 0.3f}, {0.05f, 0.06f, 0.2f}};
  for (const auto& c : colours) {
    float v[3] = {c[0], c[1], c[2]};
    space.Forward(v, 1);
    space.Inverse(v, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c[i], 2e-4);
  }
  // Far outside the spectrum locus: never a negative X, Y or Z.
  float odd[3] = {20.0f, -90.0f, 80.0f};
  space.Inverse(odd, 1);
  for (float v : odd) EXPECT_GE(v, 0.0f);
  float ipt[3] = {100.00005f, 0.00005f, -0.00005f};
  space.ClampIPT(ipt, 0);
  EXPECT_EQ(ipt[0], 100.0f);
  EXPECT_EQ(ipt[1], 0.0f);
  EXPECT_EQ(ipt[2], 0.0f);
}

}  // namespace
