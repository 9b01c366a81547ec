#pragma once
// The colorimetric profiles of the finer CCM transform: an RGB display
// profile with primaries adapted to D50 and tone curves of the sRGB shape,
// and a printer profile whose Lab-to-device table asks the colour model for
// every ICC Lab node adapted to the model's D65 Lab.

#include <cstdint>
#include <functional>
#include <vector>

#include "colour/cmm/ccm_profile.h"

class CMS_CCM;

// Both answer 0 on success and 1 on failure.
int CMS_BuildCCMSourceProfileD50(ICC_ccmProfile& profile, const CMS_CCM& model, int n);
int CMS_BuildResidentProfile(ICC_ccmProfile& profile, CMS_CCM& model, int G, int nodeBytes);

namespace ccm_profile {
// The same over what they ask of the model.
int BuildSourceProfileD50(ICC_ccmProfile& profile, const float M[9], const float gamma[3], int n);
// With `only`, the fill is asked for the nodes marked 1 there (in node
// order) and every other node is 0.
int BuildResidentLab(ICC_ccmProfile& profile, uint32_t space, int G, int nodeBytes, const LabNodeFill& fill,
                     const std::vector<uint8_t>* only = nullptr);
// The same with one fill for all nodes asked for: `count` Lab triples (four
// floats each) in, four device bytes each out; false when any node fails.
using LabBatchFill = std::function<bool(const float* lab, int count, uint8_t* device)>;
int BuildResidentLabBatch(ICC_ccmProfile& profile, uint32_t space, int G, int nodeBytes, const LabBatchFill& fill,
                          const std::vector<uint8_t>* only = nullptr);
}  // namespace ccm_profile

// Near-white and near-black colours become pure white or black; with the
// grey flag, other colours within a tolerance growing from a at L* 0 to b at
// L* 100 become neutral. lab holds L*, a*, b*.
void CMS_SnapNeutral(float lab[3], float blackTolerance, float whiteTolerance, bool grey);

// The sRGB-shaped tone curve of gamma g at t in 0..1, as a 16-bit code.
int CMS_SRGBShapeCode(double g, double t);
