#pragma once
// The profiles of the CCM transforms: the profile class the colour model
// fills, and the header and tag helpers that the transform's profiles and the
// colorimetric resident profiles share.

#include <cstdint>
#include <functional>

#include "colour/cmm/icc_profile.h"

// A profile filled from the colour model. Its conversions carry 16-bit RGB
// through the first stage of a block in place of Lab, and index the second
// stage's table by those RGB codes. It adds no members: the engine takes an
// array of profiles as ICC_Profile.
class ICC_ccmProfile : public ICC_Profile {
 public:
  // 6 when the colour-model rule handled the samples, 2 otherwise; 1 on
  // failure.
  int DeviceToPCS(uint32_t from, float* px, int count, uint32_t to) override;
  int PCSToDevice(uint32_t from, float* px, int count, uint32_t to) override;
};
static_assert(sizeof(ICC_ccmProfile) == sizeof(ICC_Profile));

// Header and tag helpers shared with the colorimetric resident profiles.
namespace ccm_profile {
constexpr uint32_t kIlluminantD65[3] = {62289, 65536, 71372};  // s15Fixed16
constexpr uint32_t kIlluminantD50[3] = {63190, 65536, 54061};
constexpr float kMediaWhite[3] = {0.9642f, 1.0f, 0.8249f};
void InitHeader(ICC_ProfileHeader& h, uint32_t deviceClass, uint32_t colourSpace, uint32_t pcs,
                const uint32_t illuminant[3]);
// The description of every resident profile (ASCII text and Unicode text).
extern const char kResidentDescription[];
extern const char kResidentName[];
extern const char kCopyright[];
extern const char kTestDescription[];
extern const char kTestCopyright[];
// Device space of the model's output: 'CMY ' for black mode 3, else 'CMYK'.
uint32_t OutputSpace(int blackMode);

// The builders over what they ask of the model, so that any colour source
// can fill them. A fill answers false when it cannot give a node.
using RGBNodeFill = std::function<bool(const uint8_t rgb[3], uint8_t device[4])>;
using LabNodeFill = std::function<bool(const float lab[3], uint8_t device[4])>;
// The RGB-to-XYZ profile of a definition XYZ = M x RGB (rows X, Y, Z) with
// per-channel gamma and gain.
int BuildSourceProfile(ICC_ccmProfile& profile, const float M[9], const float gamma[3], const float gain[3], int n);
// The resident profile over a G-point RGB-indexed table in `space` ('CMY '
// or 'CMYK'); `smooth` evens out the grey axis of a 'CMY ' table.
int BuildResidentGrid(ICC_ccmProfile& profile, uint32_t space, int G, int nodeBytes, bool smooth,
                      const RGBNodeFill& fill);
}  // namespace ccm_profile
