// 8-bit RGB -> CMYK of a 600 dpi A4 page through our transform block against
// Little CMS's cmsDoTransform of the same two profiles and intent, in one run.
// The page is a photograph-like field: smooth gradients with fine texture,
// so neighbouring pixels differ and neither side's run cache decides.

#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "colour/cmm/cms_transform_engine.h"
#include "colour/cmm/icc_profile.h"
#include "colour/cmm/tests/cmm_test_profiles.h"
#include "platform/memory/memory.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016;  // A4 at 600 dpi

template <typename Fn>
double Seconds(Fn&& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  using namespace cmm_test;
  // Debian's sRGB and CMYK output profiles when installed, else our own.
  Bytes srgb = ReadProfileFile(kDebianSRGB), cmyk = WithGamutTag(ReadProfileFile(kDebianCmyk));
  const bool debian = !srgb.empty() && !cmyk.empty();
  if (!debian) srgb = SRGB(), cmyk = Cmyk();
  ICC_Profile chain[2];
  if (chain[0].Load(srgb.data(), -1, uint32_t(srgb.size())) || chain[1].Load(cmyk.data(), -1, uint32_t(cmyk.size())))
    return 1;
  const uint32_t intents[2] = {INTENT_RELATIVE_COLORIMETRIC, INTENT_RELATIVE_COLORIMETRIC};
  HGLOBAL h = CMS_BuildTransformBlock(chain, 2, intents, 0);
  const auto* block = h ? static_cast<const CMS_TransformBlock*>(GlobalLock(h)) : nullptr;
  oracle::Profile s(Open(srgb)), d(Open(cmyk));
  Transform peer(cmsCreateTransform(s.get(), TYPE_RGBA_8, d.get(), TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC, 0));
  if (!block || !peer) return 1;

  std::vector<uint32_t> page(size_t(kWidth) * kHeight), ours(page.size()), theirs(page.size());
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      const uint32_t t = (noise >> 16) & 7;
      const uint32_t r = uint32_t(x * 255 / kWidth), g = uint32_t(y * 255 / kHeight), b = uint32_t((x + y) / 47 % 256);
      page[size_t(y) * kWidth + x] = std::min(255u, r + t) | (std::min(255u, g + t) << 8) | (b << 16);
    }

  auto runOurs = [&] {
    for (int y = 0; y < kHeight; ++y)
      CMS_ApplyTransformBlock(block, &page[size_t(y) * kWidth], &ours[size_t(y) * kWidth], kWidth);
  };
  auto runPeer = [&] {
    for (int y = 0; y < kHeight; ++y)
      cmsDoTransform(peer.get(), &page[size_t(y) * kWidth], &theirs[size_t(y) * kWidth], kWidth);
  };
  // Alternating rounds, best of each, so a busy machine weighs on both alike.
  double oursS = 1e30, peerS = 1e30;
  for (int round = 0; round < 3; ++round) {
    oursS = std::min(oursS, Seconds(runOurs));
    peerS = std::min(peerS, Seconds(runPeer));
  }
  const double mpix = double(page.size()) / 1e6;
  std::printf("colour_transform: RGB8 -> CMYK8 (%s), %d x %d page (%.1f Mpixel)\n",
              debian ? "sRGB.icc -> default_cmyk.icc" : "synthetic profiles", kWidth, kHeight, mpix);
  std::printf("  transform block : %.3f s  %.1f Mpixel/s\n", oursS, mpix / oursS);
  std::printf("  lcms2           : %.3f s  %.1f Mpixel/s\n", peerS, mpix / peerS);
  std::printf("  ratio (ours / lcms2 throughput): %.2fx\n", peerS / oursS);
  GlobalUnlock(h);
  GlobalFree(h);
  return 0;
}
