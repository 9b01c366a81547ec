// Lookup-table evaluation of the colour library's ICC layer against Little
// CMS's pipeline evaluation of the same tags, in one run: a 33-point
// RGB->Lab lut16 and a 17-point CMYK->Lab lut16, both written by Little CMS.
// Prints evaluations per second for both and the ratio (ours / theirs), and
// the largest Lab difference between the two (for four inputs the two
// interpolate differently - Little CMS goes through K linearly between two
// tetrahedral 3-D lookups - so only the three-input figure checks agreement).

#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "colour/cmm/icc_lut_tags.h"
#include "colour/cmm/icc_utils.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A profile whose AToB0 is a lut16 of the given shape (16-bit grid, random
// but smooth-enough nodes), and the bytes of that tag.
Bytes MakeLutTag(int inputs, int grid, cmsHPROFILE* keep, cmsPipeline** pipeline) {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 2.1);
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, inputs == 3 ? cmsSigRgbData : cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, inputs, 3);
  size_t n = 3;
  for (int k = 0; k < inputs; ++k) n *= size_t(grid);
  std::vector<cmsUInt16Number> table(n);
  std::mt19937 rng(7);
  for (auto& v : table) v = cmsUInt16Number(rng() % 65536);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, grid, inputs, 3, table.data()));
  cmsWriteTag(p, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  Bytes profile(size);
  cmsSaveProfileToMem(p, profile.data(), &size);
  cmsCloseProfile(p);
  *keep = cmsOpenProfileFromMem(profile.data(), size);
  *pipeline = static_cast<cmsPipeline*>(cmsReadTag(*keep, cmsSigAToB0Tag));
  const uint32_t count = ICC_LoadBE32(&profile[128]);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = &profile[132 + 12 * i];
    if (ICC_LoadBE32(e) == ICC_Sig("A2B0")) {
      const uint32_t off = ICC_LoadBE32(e + 4), len = ICC_LoadBE32(e + 8);
      return Bytes(profile.begin() + off, profile.begin() + off + len);
    }
  }
  return {};
}

volatile float g_sink;

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Run(const char* name, int inputs, int grid, uint32_t space) {
  cmsHPROFILE keep = nullptr;
  cmsPipeline* ref = nullptr;
  const Bytes tag = MakeLutTag(inputs, grid, &keep, &ref);
  ICC_supLut ours;
  if (tag.empty() || !ref || ours.Read(tag.data(), -1, uint32_t(tag.size())) == 0) {
    std::printf("%s: could not build the table\n", name);
    return;
  }
  constexpr int kPixels = 1 << 20;
  std::vector<float> in(size_t(kPixels) * 4);
  std::mt19937 rng(3);
  for (auto& v : in) v = float(rng() % 65536) / 65535.0f;
  std::vector<float> px(in.size());
  float sink = 0;
  double best_ours = 1e9, best_lcms = 1e9;
  for (int round = 0; round < 3; ++round) {
    px = in;
    best_ours = std::min(best_ours, Seconds([&] { ours.Apply(space, px.data(), kPixels, icc_sig::kLab); }));
    sink += px[7];
    best_lcms = std::min(best_lcms, Seconds([&] {
      float out[4];
      for (int i = 0; i < kPixels; ++i) {
        cmsPipelineEvalFloat(&in[size_t(i) * 4], out, ref);
        sink += out[0];
      }
    }));
  }
  // The figures count only when both evaluate the same table.
  double worst = 0;
  for (int i = 0; i < 1000; ++i) {
    float out[4];
    cmsPipelineEvalFloat(&in[size_t(i) * 4], out, ref);
    // The table holds version 2 Lab encodings; ours answers Lab itself.
    const double k = 65535.0 / 65280.0;
    const double lab[3] = {out[0] * k * 100.0, out[1] * k * 256.0 - 128.0, out[2] * k * 256.0 - 128.0};
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(lab[c] - px[size_t(i) * 4 + c]));
  }
  g_sink = sink;
  const double ours_rate = kPixels / best_ours, lcms_rate = kPixels / best_lcms;
  std::printf("%s: ours %.1f M evaluations/s, lcms2 %.1f M/s, ratio %.2f (largest Lab difference %.1e)\n", name,
              ours_rate / 1e6, lcms_rate / 1e6, ours_rate / lcms_rate, worst);
  cmsCloseProfile(keep);
}

}  // namespace

int main() {
  Run("RGB->Lab lut16, 33 points", 3, 33, icc_sig::kRgb);
  Run("CMYK->Lab lut16, 17 points", 4, 17, icc_sig::kCmyk);
  return 0;
}
