#pragma once
// Profiles for the transform tests, made with Little CMS: sRGB, a grey
// display profile, and a CMYK output profile over a smooth ink model (a wide
// gamut RGB under subtractive inks with half black replacement, so every sRGB
// colour lies inside it). Helpers for transforms and colour differences.

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "colour/cmm/tests/lcms_oracle.h"

namespace cmm_test {

using Bytes = std::vector<uint8_t>;

struct TransformFree {
  void operator()(void* t) const {
    if (t) cmsDeleteTransform(t);
  }
};
using Transform = std::unique_ptr<void, TransformFree>;

inline cmsHPROFILE Open(const Bytes& b) { return cmsOpenProfileFromMem(b.data(), cmsUInt32Number(b.size())); }

inline Bytes SRGB() {
  oracle::Profile p(cmsCreate_sRGBProfile());
  cmsSetProfileVersion(p.get(), 2.1);
  return oracle::Save(p.get());
}

inline Bytes Gray() {
  oracle::Curve g(cmsBuildGamma(nullptr, 2.2));
  oracle::Profile p(cmsCreateGrayProfile(cmsD50_xyY(), g.get()));
  cmsSetProfileVersion(p.get(), 2.1);
  return oracle::Save(p.get());
}

// Wide-gamut primaries adapted to D50 (row-major RGB -> XYZ).
constexpr double kWide[9] = {0.7977, 0.1352, 0.0313, 0.2880, 0.7119, 0.0001, 0.0, 0.0, 0.8249};

inline void LabToXYZ(const double lab[3], double xyz[3]) {
  const double w[3] = {0.9642, 1.0, 0.8249};
  const double fy = (lab[0] + 16) / 116, f[3] = {fy + lab[1] / 500, fy, fy - lab[2] / 200};
  for (int i = 0; i < 3; ++i) xyz[i] = w[i] * (f[i] > 6.0 / 29 ? f[i] * f[i] * f[i] : 3 * (6.0 / 29) * (6.0 / 29) * (f[i] - 4.0 / 29));
}

inline void XYZToLab(const double xyz[3], double lab[3]) {
  const double w[3] = {0.9642, 1.0, 0.8249};
  double f[3];
  for (int i = 0; i < 3; ++i) {
    const double t = xyz[i] / w[i];
    f[i] = t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  }
  lab[0] = 116 * f[1] - 16;
  lab[1] = 500 * (f[0] - f[1]);
  lab[2] = 200 * (f[1] - f[2]);
}

// Version 2 Lab codes in 16 bits.
inline void EncodeLabV2(const double lab[3], cmsUInt16Number out[3]) {
  auto clip = [](double v) { return cmsUInt16Number(v < 0 ? 0 : v > 65535 ? 65535 : std::lround(v)); };
  out[0] = clip(lab[0] * 65280.0 / 100.0);
  out[1] = clip((lab[1] + 128) * 256);
  out[2] = clip((lab[2] + 128) * 256);
}

inline int InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  double rgb[3];
  const double k = in[3] / 65535.0;
  for (int c = 0; c < 3; ++c) rgb[c] = std::pow(1.0 - std::min(1.0, in[c] / 65535.0 + k), 2.2);
  double xyz[3], lab[3];
  for (int r = 0; r < 3; ++r) xyz[r] = kWide[3 * r] * rgb[0] + kWide[3 * r + 1] * rgb[1] + kWide[3 * r + 2] * rgb[2];
  XYZToLab(xyz, lab);
  EncodeLabV2(lab, out);
  return 1;
}

inline int LabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  const double lab[3] = {in[0] * 100.0 / 65280.0, in[1] / 256.0 - 128, in[2] / 256.0 - 128};
  double xyz[3];
  LabToXYZ(lab, xyz);
  const double* m = kWide;
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  const double inv[9] = {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                         (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                         (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                         (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                         (m[0] * m[4] - m[1] * m[3]) / det};
  double cmy[3];
  for (int r = 0; r < 3; ++r) {
    double lin = inv[3 * r] * xyz[0] + inv[3 * r + 1] * xyz[1] + inv[3 * r + 2] * xyz[2];
    lin = lin < 0 ? 0 : lin > 1 ? 1 : lin;
    cmy[r] = 1.0 - std::pow(lin, 1 / 2.2);
  }
  const double k = 0.5 * std::min({cmy[0], cmy[1], cmy[2]});
  for (int c = 0; c < 3; ++c) out[c] = cmsUInt16Number(std::lround((cmy[c] - k) * 65535));
  out[3] = cmsUInt16Number(std::lround(k * 65535));
  return 1;
}

inline int Zero(const cmsUInt16Number[], cmsUInt16Number out[], void*) {
  out[0] = 0;
  return 1;
}

inline Bytes Cmyk() {
  oracle::Profile p(cmsCreateProfilePlaceholder(nullptr));
  cmsSetProfileVersion(p.get(), 2.1);
  cmsSetDeviceClass(p.get(), cmsSigOutputClass);
  cmsSetColorSpace(p.get(), cmsSigCmykData);
  cmsSetPCS(p.get(), cmsSigLabData);
  cmsSetHeaderRenderingIntent(p.get(), INTENT_RELATIVE_COLORIMETRIC);
  auto clut = [](int in, int out, int grid, cmsSAMPLER16 f) {
    oracle::Pipeline l(cmsPipelineAlloc(nullptr, cmsUInt32Number(in), cmsUInt32Number(out)));
    cmsStage* s = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(grid), cmsUInt32Number(in), cmsUInt32Number(out),
                                         nullptr);
    cmsStageSampleCLut16bit(s, f, nullptr, 0);
    cmsPipelineInsertStage(l.get(), cmsAT_END, s);
    return l;
  };
  oracle::Pipeline a2b = clut(4, 3, 11, InkToLab), b2a = clut(3, 4, 33, LabToInk), gamt = clut(3, 1, 2, Zero);
  cmsWriteTag(p.get(), cmsSigAToB0Tag, a2b.get());
  cmsWriteTag(p.get(), cmsSigBToA0Tag, b2a.get());
  cmsWriteTag(p.get(), cmsSigGamutTag, gamt.get());
  for (auto [tag, to] : {std::pair{cmsSigAToB1Tag, cmsSigAToB0Tag}, {cmsSigAToB2Tag, cmsSigAToB0Tag},
                         {cmsSigBToA1Tag, cmsSigBToA0Tag}, {cmsSigBToA2Tag, cmsSigBToA0Tag}})
    cmsLinkTag(p.get(), tag, to);
  cmsWriteTag(p.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", "test cmyk");
  cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, mlu);
  cmsWriteTag(p.get(), cmsSigCopyrightTag, mlu);
  cmsMLUfree(mlu);
  return oracle::Save(p.get());
}

// Profiles that Debian ships (icc-profiles-free, libgs-common); empty when
// the file is missing.
inline Bytes ReadProfileFile(const char* path) {
  Bytes b;
  if (FILE* f = std::fopen(path, "rb")) {
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return b;
}

constexpr const char* kDebianSRGB = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kDebianGrayLab = "/usr/share/color/icc/Gray-CIE_L.icc";    // L* curve, Lab PCS
constexpr const char* kDebianGrayLinear = "/usr/share/color/icc/Gray.icc";      // gamma 1.0, XYZ PCS
constexpr const char* kDebianCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
// Version 4, XYZ PCS, A2B0 and B2A0 only, 5 grid points: XYZ = M (1 - min(1, CMY + K)).
constexpr const char* kDebianPsCmyk = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

// The output profile with a gamut tag added (ICC asks one of every output
// profile and our loader refuses one without); its other tags stay as they
// were written.
inline Bytes WithGamutTag(const Bytes& bytes) {
  oracle::Profile p(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
  if (!p) return {};
  if (cmsIsTag(p.get(), cmsSigGamutTag)) return bytes;
  oracle::Pipeline g(cmsPipelineAlloc(nullptr, 3, 1));
  cmsStage* s = cmsStageAllocCLut16bit(nullptr, 2, 3, 1, nullptr);
  cmsStageSampleCLut16bit(s, Zero, nullptr, 0);
  cmsPipelineInsertStage(g.get(), cmsAT_END, s);
  cmsWriteTag(p.get(), cmsSigGamutTag, g.get());
  return oracle::Save(p.get());
}

// The 9 x 9 x 9 grid of 8-bit RGB inputs as 8-bit pixels (channel c in byte c).
inline std::vector<uint32_t> RgbGrid9() {
  std::vector<uint32_t> px;
  for (int r = 0; r < 9; ++r)
    for (int g = 0; g < 9; ++g)
      for (int b = 0; b < 9; ++b) {
        auto v = [](int i) { return uint32_t(std::lround(i * 255.0 / 8)); };
        px.push_back(v(r) | (v(g) << 8) | (v(b) << 16));
      }
  return px;
}

inline double DeltaE76(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace cmm_test
