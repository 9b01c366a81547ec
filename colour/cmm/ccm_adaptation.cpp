/*
 * Moves colours between white points and into and out of the IPT space used for gamut mapping.
 * Adaptation works on cone responses stored in each object, so UpdateCones must run after a white
 * or the shared matrices change. The RGB definition derives its curve ends, matrices and white
 * from the holder's record in SetUp, and ToXYZ then uses them. In the mapping space, Forward
 * adapts, converts, clamps and can subtract the grey axis, while Inverse undoes these steps;
 * SetGreyAxis has to supply the axis before it is subtracted or restored.
 */
#include "colour/cmm/ccm_adaptation.h"

#include <cmath>
#include <cstring>

#include "colour/cmm/cms_colour_maths.h"

namespace {

// P and T smaller than this become exactly 0, so rounding noise does not give a grey a hue.
constexpr float kSnap = 0.0001f;

float SnapSmall(float v) { return std::fabs(v) < kSnap ? 0.0f : v; }

}  // namespace

CMS_CCM_ConeMatrices& CMS_CCM_Cones() {
  static CMS_CCM_ConeMatrices cones = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  return cones;
}

// The two matrices must be inverses of each other, since AdaptCone applies one after the other.
// Cone values already stored in objects are not refreshed; UpdateCones has to be called on them.
void CMS_CCM_SetConeMatrices(const float forward[9], const float inverse[9]) {
  std::memcpy(CMS_CCM_Cones().coneForward, forward, sizeof(float) * 9);
  std::memcpy(CMS_CCM_Cones().coneInverse, inverse, sizeof(float) * 9);
}

// A zero white component (an object never set up) leaves that component as
// it is rather than filling the colour with infinities.
void CMS_CCM_AdaptIll::ScaleXYZ(float xyz[3], const CMS_CCM_AdaptIll& other) const {
  for (int i = 0; i < 3; ++i)
    if (white[i] != 0.0f) xyz[i] = other.white[i] / white[i] * xyz[i];
}

void CMS_CCM_AdaptIll::AdaptCone(float xyz[3], const CMS_CCM_AdaptIll& other) const {
  const CMS_CCM_ConeMatrices& m = CMS_CCM_Cones();
  double c[3];
  CMS_MulMatFToD(m.coneForward, xyz, c);
  // Scales by the ratio of the stored cones: 100 here and 90 in other turn 50 into 45. A zero cone
  // on this side leaves the channel alone, but a zero in other scales it to 0, so other needs its
  // cones filled first.
  for (int i = 0; i < 3; ++i)
    if (cone[i] != 0.0f) c[i] = double(other.cone[i]) / double(cone[i]) * c[i];
  CMS_MulMatFD(m.coneInverse, c, xyz);
}

void CMS_CCM_AdaptIll::UpdateCones() {
  double c[3];
  CMS_MulMatFToD(CMS_CCM_Cones().coneForward, white, c);
  for (int i = 0; i < 3; ++i) cone[i] = float(c[i]);
}

// Sets only the white of ucs. The object's own white and both sets of cones stay at zero until a
// setter or UpdateCones fills them.
CMS_CCM_AdaptParam::CMS_CCM_AdaptParam() {
  ucs.white[0] = 95.031647f;
  ucs.white[1] = 100.0f;
  ucs.white[2] = 108.880989f;
}

void CMS_CCM_AdaptParam::SetParam(const CMS_CCM_CCMParam* holder) {
  CMS_CCM_AdaptIll::SetParam(holder);
  ucs.SetParam(holder);
}

// Both whites are refreshed together because Forward and Inverse scale between them, and their
// cones must come from the same matrix.
void CMS_CCM_AdaptParam::UpdateCones() {
  CMS_CCM_AdaptIll::UpdateCones();
  ucs.UpdateCones();
}

void CMS_CCM_AdaptParam::SetWhiteXY(float x, float y) {
  CMS_xyYToXYZ(1.0f, x, y, white);
  UpdateCones();
}

void CMS_CCM_RGBGammaDefParam::SetUp(const CMS_CCM_CCMParam& holder) {
  const CMS_CCMAdjustRecord& r = holder.record;
  const float f = holder.FactorFromSetting(r.gammaSetting);
  for (int i = 0; i < 3; ++i) {
    gamma[i] = r.Gamma(i) * f;
    gain[i] = r.Gain(i);
    // The curve's values at inputs 1 and 0, kept so that ToXYZ can stretch its output to 0..1.
    whiteLevel[i] = CMS_PowScaled(1.0f, gamma[i], gain[i]);
    blackLevel[i] = CMS_PowScaled(0.0f, gamma[i], gain[i]);
  }
  const float* xy = r.chromaticity;
  const float xw0 = xy[6], yw0 = xy[7];
  const float* w = r.whiteWeight;
  // Each weight pulls the white toward one primary by 0.3 times the distance. With white x 0.31,
  // red x 0.64 and a red weight of 0.1 the shift is 0.3 * 0.1 * 0.33 = 0.0099.
  const float xw = xw0 + 0.3f * w[0] * (xy[0] - xw0) + 0.3f * w[1] * (xy[2] - xw0) + 0.3f * w[2] * (xy[4] - xw0);
  const float yw = yw0 + 0.3f * w[0] * (xy[1] - yw0) + 0.3f * w[1] * (xy[3] - yw0) + 0.3f * w[2] * (xy[5] - yw0);
  float toXyz[9], toRgb[9];
  // The results go to temporaries and are stored only if both succeed, so the two matrices stay a
  // pair. On failure the earlier ones remain, and the white below follows from them.
  if (CMS_PrimariesToXYZMatrix(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xw, yw, toXyz) == 0 &&
      CMS_PrimariesToRGBMatrix(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xw, yw, toRgb) == 0) {
    std::memcpy(rgbToXyz, toXyz, sizeof toXyz);
    std::memcpy(xyzToRgb, toRgb, sizeof toRgb);
  }
  const float one[3] = {1.0f, 1.0f, 1.0f};
  CMS_MulMatF(rgbToXyz, one, white);
  UpdateCones();
}

void CMS_CCM_RGBGammaDefParam::ToXYZ(const float rgb[3], float xyz[3]) const {
  float v[3];
  for (int i = 0; i < 3; ++i) {
    const float range = whiteLevel[i] - blackLevel[i];
    const float curved = CMS_PowScaled(rgb[i], gamma[i], gain[i]) - blackLevel[i];
    // With levels 0.1 and 0.9, a curve value of 0.5 gives 0.4 / 0.8 = 0.5. A flat curve skips the
    // division.
    v[i] = range != 0.0f ? curved / range : curved;
  }
  CMS_MulMatF(rgbToXyz, v, xyz);
}

void CMS_CCM_RGBGammaDefParam::GetDefinition(const CMS_CCM_AdaptIll* target, float matrix[9],
                                             const float** gammaOut, const float** gainOut,
                                             const float** whiteOut) const {
  if (!target) {
    std::memcpy(matrix, rgbToXyz, sizeof rgbToXyz);
  } else {
    for (int p = 0; p < 3; ++p) {
      // Takes column p of the row-major matrix, while the result is written as consecutive
      // triples; the layout is thus transposed against the branch without a target.
      float primary[3] = {rgbToXyz[p], rgbToXyz[3 + p], rgbToXyz[6 + p]};
      AdaptCone(primary, *target);
      std::memcpy(matrix + 3 * p, primary, sizeof primary);
    }
  }
  // These point into the object, so they are valid while it lives and show the new values after
  // another SetUp.
  if (gammaOut) *gammaOut = gamma;
  if (gainOut) *gainOut = gain;
  if (whiteOut) *whiteOut = white;
}

void CMS_CCM_GamutMappingColSpace::Forward(float v[3], int neutralise) const {
  AdaptCone(v, ucs);
  float ipt[3];
  CMS_XYZToIPT(v, ipt);
  ClampIPT(ipt, neutralise);
  std::memcpy(v, ipt, sizeof ipt);
}

void CMS_CCM_GamutMappingColSpace::ClampIPT(float ipt[3], int neutralise) const {
  if (ipt[0] > 99.9999f) ipt[0] = 100.0f;
  if (ipt[0] < 0.0001f) ipt[0] = 0.0f;
  ipt[1] = SnapSmall(ipt[1]);
  ipt[2] = SnapSmall(ipt[2]);
  if (neutralise == 1) Neutralise(ipt);
}

// Equal white and black lightness (a grey axis never set, or a collapsed
// one) take the black end's P and T throughout.
double CMS_CCM_GamutMappingColSpace::AxisPosition(float I) const {
  const double range = double(refWhite[0]) - double(refBlack[0]);
  // Black at 10 and white at 90 put I = 50 at 0.5. Values outside the two ends extrapolate.
  return range != 0.0 ? (double(I) - refBlack[0]) / range : 0.0;
}

void CMS_CCM_GamutMappingColSpace::Neutralise(float ipt[3]) const {
  const double d = AxisPosition(ipt[0]);
  ipt[1] = SnapSmall(float(ipt[1] - (refBlack[1] + d * (double(refWhite[1]) - refBlack[1]))));
  ipt[2] = SnapSmall(float(ipt[2] - (refBlack[2] + d * (double(refWhite[2]) - refBlack[2]))));
}

void CMS_CCM_GamutMappingColSpace::Restore(float ipt[3]) const {
  const double d = AxisPosition(ipt[0]);
  ipt[1] = SnapSmall(float(ipt[1] + (refBlack[1] + d * (double(refWhite[1]) - refBlack[1]))));
  ipt[2] = SnapSmall(float(ipt[2] + (refBlack[2] + d * (double(refWhite[2]) - refBlack[2]))));
}

void CMS_CCM_GamutMappingColSpace::Inverse(float v[3], int restore) const {
  // Restoring comes before the clamp because the clamp may change I, from which the axis position
  // is taken.
  if (restore == 1) Restore(v);
  ClampIPT(v, 0);
  float xyz[3];
  CMS_IPTToXYZ(v, xyz);
  ucs.AdaptCone(xyz, *this);
  if (xyz[0] < 0.0f || xyz[1] < 0.0f || xyz[2] < 0.0f)
    for (float& c : xyz) c = c < 0.0f ? 0.0f : c;
  std::memcpy(v, xyz, sizeof xyz);
}

void CMS_CCM_GamutMappingColSpace::SetGreyAxis(const float whiteIpt[3], const float blackIpt[3], float whiteOut[3],
                                               float blackOut[3]) {
  // The reference ends must be stored before the Neutralise calls below, which read them. The axis
  // ends then come out with P and T at 0 when the two lightnesses differ.
  std::memcpy(refWhite, whiteIpt, sizeof refWhite);
  std::memcpy(axisWhite, whiteIpt, sizeof axisWhite);
  std::memcpy(refBlack, blackIpt, sizeof refBlack);
  std::memcpy(axisBlack, blackIpt, sizeof axisBlack);
  Neutralise(axisWhite);
  Neutralise(axisBlack);
  if (whiteOut && blackOut) {
    std::memcpy(whiteOut, axisWhite, sizeof axisWhite);
    std::memcpy(blackOut, axisBlack, sizeof axisBlack);
  }
  greyAxisSet = true;
}
