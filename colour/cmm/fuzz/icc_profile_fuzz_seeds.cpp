// Writes the seed corpus of the ICC profile fuzz target: profiles made by
// Little CMS (matrix/TRC, grey, Lab, a LUT-based output profile).
// Built and run by scripts/fuzz.sh: icc_profile_fuzz_seeds DIR

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Save(cmsHPROFILE p, const std::string& path) {
  if (!p) return;
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  std::vector<unsigned char> bytes(n);
  if (n && cmsSaveProfileToMem(p, bytes.data(), &n)) {
    // The header's creation date is the clock's: a fixed one keeps the
    // seeds, and so the replay of the corpus, the same from run to run.
    static const unsigned char kDate[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    if (n >= 36) std::copy(kDate, kDate + 12, bytes.begin() + 24);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, n, f);
      std::fclose(f);
    }
  }
  cmsCloseProfile(p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  Save(cmsCreate_sRGBProfile(), dir + "/srgb.icc");
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  Save(cmsCreateGrayProfile(cmsD50_xyY(), gamma), dir + "/gray.icc");
  cmsFreeToneCurve(gamma);
  Save(cmsCreateLab4Profile(nullptr), dir + "/lab4.icc");
  Save(cmsCreateLab2Profile(nullptr), dir + "/lab2.icc");
  // An output profile: Lab -> CMYK through a small CLUT.
  cmsHPROFILE out = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(out, cmsSigOutputClass);
  cmsSetColorSpace(out, cmsSigCmykData);
  cmsSetPCS(out, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 4);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 3, 3, 4, nullptr);
  cmsPipelineInsertStage(lut, cmsAT_END, clut);
  cmsWriteTag(out, cmsSigBToA0Tag, lut);
  cmsPipelineFree(lut);
  Save(out, dir + "/output_lut.icc");
  return 0;
}
