/*
 * Builds two ICC profiles from the colour model: a matrix and curve profile for its RGB source,
 * and a printer profile with a Lab-to-device table. For the printer, each requested grid node is
 * decoded to D50 Lab, adapted to the model's white, snapped to neutral where close, converted
 * through a fill callback and stored. The callbacks keep the builders independent of the model;
 * the last two functions connect them to a real one, which must already be configured. Builders
 * return 0 on success and 1 on failure.
 */
#include "colour/cmm/ccm_resident_profiles.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "colour/cmm/ccm_model.h"
#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/icc_utils.h"

namespace {

constexpr float kD65[3] = {0.9505f, 1.0f, 1.089f};
constexpr float kD50[3] = {0.9642f, 1.0f, 0.8249f};
constexpr double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
constexpr double kHuntPointerEstevez[9] = {0.38971, 0.68898, -0.07868, -0.22981, 1.18340, 0.04641, 0, 0, 1};

constexpr uint32_t kClassMonitor = ICC_Sig("mntr"), kClassPrinter = ICC_Sig("prtr");

// Snapping tolerances of the resident nodes (a* and b* units).
constexpr float kSnapTolerance = 6.0f;

}  // namespace

// Returns a code in 0..65535 for t in 0..1. With g = 1 the offset is 0 and the exponent 1, so the
// curve is the identity and t = 0.5 gives 32768.
int CMS_SRGBShapeCode(double g, double t) {
  // The sRGB construction generalised to gamma g: offset a, exponent e and
  // the linear slope 1/s below 0.04045, so that g = 2.2 is sRGB itself.
  const double a = g * 0.04583333333333334 - 0.04583333333333334;
  // Chosen so that the curve meets the plain power t^g at t = 0.4. For g = 2.2 the offset is 0.055
  // and the exponent about 2.4.
  const double e = g * std::log(0.4) / std::log((0.4 + a) / (1.0 + a));
  // Makes the straight segment reach the same value as the power segment at 0.04045, so the curve
  // has no jump there.
  const double s = 0.04045 / std::pow((0.04045 + a) / (1.0 + a), e);
  const double v =
      t <= 0.04045 ? std::floor(t / s * 65535.0 + 0.5) : std::floor(std::pow((t + a) / (1.0 + a), e) * 65535.0 + 0.5);
  if (!(v > 0.0)) return 0;  // also NaN from a meaningless gamma
  return v >= 65535.0 ? 65535 : int(v);
}

// Here a is the tolerance at black and b the one at white. With b = 6, white means L* from 99.4 to
// 100.6 and a*, b* within 6; the L* window is a tenth of the chroma window.
void CMS_SnapNeutral(float lab[3], float a, float b, bool grey) {
  auto within = [](float v, float t) { return v >= -t && v <= t; };
  if (lab[0] >= 100.0f - 0.1f * b && lab[0] <= 100.0f + 0.1f * b && within(lab[1], b) && within(lab[2], b)) {
    lab[0] = 100.0f;
    lab[1] = lab[2] = 0.0f;
  } else if (within(lab[0], 0.1f * a) && within(lab[1], a) && within(lab[2], a)) {
    lab[0] = lab[1] = lab[2] = 0.0f;
  } else if (grey) {
    // Interpolates the tolerance by lightness: a = 2 and b = 6 give 4 at L* 50. L* itself is kept.
    const float c = lab[0] / 100.0f * (b - a) + a;
    if (within(lab[1], c) && within(lab[2], c)) lab[1] = lab[2] = 0.0f;
  }
}

int ccm_profile::BuildSourceProfileD50(ICC_ccmProfile& profile, const float M[9], const float gamma[3], int n) {
  if (n < 1) return 1;
  ICC_ProfileHeader h;
  ccm_profile::InitHeader(h, kClassMonitor, icc_sig::kRgb, icc_sig::kXyz, ccm_profile::kIlluminantD50);
  // The row sums are the XYZ of RGB (1, 1, 1), the source white. It is the start of the adaptation
  // and is also stored, unadapted, in the white point tag.
  const float W[3] = {M[0] + M[1] + M[2], M[3] + M[4] + M[5], M[6] + M[7] + M[8]};

  // The source white to D65 in the Hunt-Pointer-Estevez cone space, then
  // D65 to D50 with Bradford.
  float toD65[9], toD50[9];
  ICC_MakeAdaptationMatrix(W, kD65, toD65, nullptr, kHuntPointerEstevez);
  ICC_MakeAdaptationMatrix(kD65, kD50, toD50, nullptr, kBradford);

  ICC_MatrixTagSet tags;
  ICC_supCurve* trc[3] = {&tags.rTRC, &tags.gTRC, &tags.bTRC};
  ICC_ttpXYZ* colorant[3] = {&tags.rXYZ, &tags.gXYZ, &tags.bXYZ};
  for (int c = 0; c < 3; ++c) {
    // Column c of M is the XYZ of one primary at full drive. Both adaptations are linear, so the
    // three colorants still add up to the adapted white.
    const float P[3] = {M[c], M[3 + c], M[6 + c]};
    float atD65[3], atD50[3];
    CMS_MulMatF(toD65, P, atD65);
    CMS_MulMatF(toD50, atD65, atD50);
    if (colorant[c]->SetValues(1, atD50)) return 1;

    ICC_UINT16Vector curve;
    if (curve.Resize(n)) return 1;
    for (int j = 0; j < n; ++j) {
      if (n == 1) {
        const double v = std::floor(double(gamma[c]) * 65535.0 + 0.5);
        curve.Set(0, v > 0.0 ? (v >= 65535.0 ? 65535 : int(v)) : 0);
      } else {
        curve.Set(j, CMS_SRGBShapeCode(gamma[c], double(j) / (n - 1)));
      }
    }
    if (trc[c]->SetFromVector(curve)) return 1;
  }
  if (tags.desc.SetText(ccm_profile::kTestDescription, ccm_profile::kTestDescription, "", 0, 0) ||
      tags.wtpt.SetValues(1, W) || tags.cprt.SetText(ccm_profile::kTestCopyright))
    return 1;
  if (profile.allocationFailed) return 1;
  return profile.BuildMatrixProfile(tags, h) ? 1 : 0;
}

int ccm_profile::BuildResidentLab(ICC_ccmProfile& profile, uint32_t space, int G, int nodeBytes,
                                  const LabNodeFill& fill, const std::vector<uint8_t>* only) {
  return BuildResidentLabBatch(
      profile, space, G, nodeBytes,
      [&](const float* lab, int count, uint8_t* dev) {
        // The &= does not short-circuit: later nodes are still converted after one fails, and the
        // batch then reports failure as a whole.
        bool all = true;
        for (int i = 0; i < count; ++i) all &= fill(lab + 4 * i, dev + 4 * i);
        return all;
      },
      only);
}

int ccm_profile::BuildResidentLabBatch(ICC_ccmProfile& profile, uint32_t space, int G, int nodeBytes,
                                       const LabBatchFill& fill, const std::vector<uint8_t>* only) {
  if (nodeBytes != 1 && nodeBytes != 2) return 1;
  // G - 1 is a divisor below and G is stored in one byte, hence the limits 2 and 255.
  if (G < 2 || G > 255 || (space != icc_sig::kCmy && space != icc_sig::kCmyk)) return 1;
  const int channels = ICC_ChannelCount(space);
  ICC_ProfileHeader h;
  ccm_profile::InitHeader(h, kClassPrinter, space, icc_sig::kLab, ccm_profile::kIlluminantD50);

  ICC_OutputTagSet tags;
  float adapt[9];
  ICC_MakeAdaptationMatrixTransposed(kD65, kD50, adapt, nullptr, kBradford);
  // Only B2A0 has its nodes written below; A2B0 and gamt are set up with minimal grids of 2 points
  // and 1 point.
  if (tags.A2B0.InitLut8_16(nodeBytes, uint8_t(channels), 3, 2) ||
      tags.B2A0.InitLut8_16(nodeBytes, 3, uint8_t(channels), uint8_t(G)) || tags.gamt.InitLut8_16(2, 3, 1, 1) ||
      tags.cprt.SetText(ccm_profile::kCopyright) || tags.chad.SetValues(9, adapt) || tags.chad.SetWhite(kD50) ||
      tags.wtpt.SetValues(1, kD50) ||
      tags.desc.SetText(ccm_profile::kResidentDescription, ccm_profile::kResidentName, "", 0, 0))
    return 1;
  if (profile.allocationFailed) return 1;

  // Every ICC Lab node (D50) asked for, as the model's Lab (D65): back
  // through the adaptation to the source white S of the adaptation tag.
  // Each node's conversion is its own, so a subset converts as it would
  // among all nodes.
  const int nodes = G * G * G;
  int count = 0;
  // A null list asks for every node. A list shorter than the grid counts as unmarked past its end,
  // and any nonzero entry counts as marked.
  for (int n = 0; n < nodes; ++n) count += !only || (size_t(n) < only->size() && (*only)[size_t(n)]);
  // The spare elements keep the sizes above zero when no node is asked for. The device buffer
  // starts zeroed.
  std::unique_ptr<int[]> asked(new (std::nothrow) int[size_t(count) + 1]);
  std::unique_ptr<float[]> lab(new (std::nothrow) float[size_t(count) * 4 + 4]);
  std::unique_ptr<uint8_t[]> device(new (std::nothrow) uint8_t[size_t(count) * 4 + 4]());
  if (!asked || !lab || !device) return 1;
  for (int n = 0, m = 0; n < nodes; ++n)
    if (!only || (size_t(n) < only->size() && (*only)[size_t(n)])) asked[m++] = n;
  float* p = lab.get();
  for (int m = 0; m < count; ++m) {
    const int n = asked[m];
    // The first index, L*, varies slowest and b* fastest. With G = 17, node 300 is (1, 0, 11),
    // since 300 = 1 * 289 + 0 * 17 + 11.
    const int at[3] = {n / (G * G), n / G % G, n % G};
    uint8_t code[4] = {0, 0, 0, 0};
    // Rounds to the nearest 8-bit code. With G = 17 the middle index 8 gives 127.5, rounded to
    // 128, the ICC code for a* or b* of 0, so the grid has a neutral axis.
    for (int a = 0; a < 3; ++a) code[a] = uint8_t(std::floor(at[a] * 255.0 / (G - 1) + 0.5));
    ICC_DecodeLab8(code, p, 1);
    p += 4;
  }
  // The adaptation works on XYZ, so Lab is left with the D50 white and re-entered with the source
  // white. Using one white for both would shift the neutrals.
  CMS_LabToXYZArray(lab.get(), count, kD50);
  tags.chad.ApplyInverseChad(lab.get(), count);
  CMS_XYZToLabArray(lab.get(), count, tags.chad.GetSourceWhite());

  // Snapping follows the adaptation, so that small residues it leaves on the grey axis vanish
  // before the model sees the node. Equal tolerances make the grey window 6 wide on either side at
  // every lightness.
  for (int m = 0; m < count; ++m) CMS_SnapNeutral(lab.get() + 4 * m, kSnapTolerance, kSnapTolerance, true);
  if (count > 0 && !fill(lab.get(), count, device.get())) return 1;

  // Multiplying by 257 repeats the byte in both halves of a 16-bit value: 128 becomes 32896 and
  // 255 becomes 65535, so full scale stays full scale.
  const int scale = nodeBytes == 2 ? 257 : 1;
  int failed = 0;
  const uint8_t* dev = device.get();
  for (int m = 0; m < count; ++m) {
    // Results come back in the order of the asked list, so the node number must be taken from
    // there and not from m.
    const int n = asked[m];
    const int at[3] = {n / (G * G), n / G % G, n % G};
    const int v[4] = {dev[0] * scale, dev[1] * scale, dev[2] * scale, dev[3] * scale};
    failed += tags.B2A0.SetClutNode(at, v) != 0;
    dev += 4;
  }
  if (failed) return 1;
  return profile.BuildOutputProfile(tags, h) ? 1 : 0;
}

int CMS_BuildCCMSourceProfileD50(ICC_ccmProfile& profile, const CMS_CCM& model, int n) {
  float M[9];
  const float *gamma = nullptr, *gain = nullptr, *white = nullptr;
  // Asks for the unadapted primaries, because BuildSourceProfileD50 adapts them itself; adapted
  // ones would be adapted twice.
  model.GetRGBDefinition(M, &gamma, &gain, &white, false);
  return ccm_profile::BuildSourceProfileD50(profile, M, gamma, n);
}

int CMS_BuildResidentProfile(ICC_ccmProfile& profile, CMS_CCM& model, int G, int nodeBytes) {
  return ccm_profile::BuildResidentLab(profile, ccm_profile::OutputSpace(model.BlackMode()), G, nodeBytes,
                                       [&](const float lab[3], uint8_t dev[4]) {
                                         // ConvertLab reports no status, so this fill always
                                         // succeeds; a failure can only come from building the
                                         // tags or the profile.
                                         model.ConvertLab(lab, dev);
                                         return true;
                                       });
}
