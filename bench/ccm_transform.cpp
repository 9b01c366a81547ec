// Printer transforms from the colour model, through the module's exports:
// the time to build one print condition's transform and write its cache
// file (17 and 33 points), the time to read a valid cache file back, and the
// conversions per second through the finished 17-point block. Peers in the
// same run: Little CMS building an optimised transform of a device link that
// holds the same RGB-to-device table (each point count), and converting the
// same page through it.

#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "colour/cmm/ccm_transform.h"
#include "colour/cmm/cms_transform_engine.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

constexpr int kWidth = 4960, kHeight = 1024;  // a band of an A4 page at 600 dpi
// Three ink bytes and a pad byte per pixel, like the block's output.
constexpr cmsUInt32Number kCmyPadded8 = COLORSPACE_SH(PT_CMY) | CHANNELS_SH(3) | BYTES_SH(1) | EXTRA_SH(1);

using CacheFn = HGLOBAL (*)(const CMS_CCMParams*, const CMS_CCMAdjust*, DWORD, int32_t, const char*);
using CopyFn = BOOL (*)(HGLOBAL, void*, DWORD*);
using DeleteFn = BOOL (*)(HGLOBAL);

// The best of `runs` timings; `first` (when given) receives the first one.
template <typename Fn>
double BestSeconds(int runs, Fn&& fn, double* first = nullptr) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (run == 0 && first) *first = took;
    best = std::min(best, took);
  }
  return best;
}

// The Strata driver's usual condition: 600 x 600 dpi, three-colour table set.
CMS_CCMParams StrataParams() {
  CMS_CCMParams p;
  std::memset(&p, 0, sizeof p);
  p.useColourModel = 1;
  p.xResolution = p.yResolution = 600;
  p.tableKind = 1;
  p.blackMode = 3;
  p.keepFourthChannel = 1;
  return p;
}

// The block's RGB-to-device mapping sampled on a G-point grid as a Little
// CMS device link: the same table work per pixel for both sides.
cmsHPROFILE LinkOfBlock(const CMS_TransformBlock* block, int G) {
  const int nodes = G * G * G;
  std::vector<uint32_t> in(static_cast<size_t>(nodes)), out(static_cast<size_t>(nodes));
  for (int n = 0; n < nodes; ++n) {
    const int idx[3] = {n / (G * G), n / G % G, n % G};
    uint32_t px = 0;
    for (int c = 0; c < 3; ++c) px |= uint32_t(std::min(idx[c] * 256 / (G - 1), 255)) << (8 * c);
    in[size_t(n)] = px;
  }
  CMS_ApplyTransformBlock(block, in.data(), out.data(), nodes);
  std::vector<cmsUInt16Number> table(static_cast<size_t>(nodes) * 3);
  for (int n = 0; n < nodes; ++n)
    for (int c = 0; c < 3; ++c) table[size_t(3 * n + c)] = cmsUInt16Number(((out[size_t(n)] >> (8 * c)) & 255) * 257);
  cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(link, cmsSigLinkClass);
  cmsSetColorSpace(link, cmsSigRgbData);
  cmsSetPCS(link, cmsSigCmyData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(G), 3, 3, table.data()));
  cmsWriteTag(link, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  return link;
}

}  // namespace

int main() {
  HMODULE module = LoadLibraryW(u"ZEHSCMSC.DLL");
  auto cache = module ? reinterpret_cast<CacheFn>(GetProcAddress(module, "CreateColorTransformCCMCache")) : nullptr;
  auto copy = module ? reinterpret_cast<CopyFn>(GetProcAddress(module, "CopyColorTransformHToM")) : nullptr;
  auto drop = module ? reinterpret_cast<DeleteFn>(GetProcAddress(module, "DeleteColorTransform")) : nullptr;
  if (!cache || !copy || !drop) {
    std::fprintf(stderr, "ccm_transform: ZEHSCMSC.so or its exports not found\n");
    return 1;
  }
  const std::string path = "/tmp/ccm_transform_bench." + std::to_string(getpid()) + ".cache";
  const CMS_CCMParams params = StrataParams();
  std::printf("ccm_transform: 600 x 600 dpi, three-colour table set, through the module exports\n");

  const char* cap = std::getenv("ZE_THREADS");
  std::printf("  model threads: the machine's %u cores%s%s\n", std::thread::hardware_concurrency(),
              cap ? ", capped by ZE_THREADS=" : "", cap ? cap : "");

  std::vector<uint8_t> images[2];  // 17 and 33 points
  double builds[2] = {0, 0}, firstBuilds[2] = {0, 0};
  for (int level : {0, 15}) {
    const CMS_CCMAdjust adjust = {0, 0, level, 0};
    bool failed = false;
    double first = 0;
    const double build = BestSeconds(
        5,
        [&] {
          unlink(path.c_str());
          HGLOBAL h = cache(&params, &adjust, 0, 1, path.c_str());
          failed |= h == nullptr;
          if (h) drop(h);
        },
        &first);
    const double read = BestSeconds(20, [&] {
      HGLOBAL h = cache(&params, &adjust, 0, 1, path.c_str());
      failed |= h == nullptr;
      if (h) drop(h);
    });
    if (failed) {
      std::fprintf(stderr, "ccm_transform: the build failed\n");
      return 1;
    }
    std::printf("  level %-2d (%d points): build + cache file %.1f ms (first in the process %.1f ms), cache file read %.3f ms\n",
                level, level ? 33 : 17, build * 1e3, first * 1e3, read * 1e3);
    const int at = level ? 1 : 0;
    builds[at] = build;
    firstBuilds[at] = first;
    HGLOBAL h = cache(&params, &adjust, 0, 1, path.c_str());
    DWORD size = 0;
    copy(h, nullptr, &size);
    images[at].resize(size);
    copy(h, images[at].data(), &size);
    drop(h);
  }
  unlink(path.c_str());
  const auto* block = reinterpret_cast<const CMS_TransformBlock*>(images[0].data());

  // The peer's build: an optimised transform of a device link of the same
  // 17- or 33-point table (Little CMS resamples it into its own grid).
  cmsHPROFILE link = nullptr;
  cmsHTRANSFORM peer = nullptr;
  double peerBuilds[2] = {0, 0}, peerFirst[2] = {0, 0};
  for (int at : {1, 0}) {  // the 17-point one kept for the conversions
    const int G = at ? 33 : 17;
    if (peer) cmsDeleteTransform(peer);
    if (link) cmsCloseProfile(link);
    peer = nullptr;
    link = LinkOfBlock(reinterpret_cast<const CMS_TransformBlock*>(images[at].data()), G);
    const double peerBuild = BestSeconds(
        5,
        [&] {
          if (peer) cmsDeleteTransform(peer);
          peer = cmsCreateTransform(link, TYPE_RGBA_8, nullptr, kCmyPadded8, INTENT_PERCEPTUAL, cmsFLAGS_HIGHRESPRECALC);
        },
        &peerFirst[at]);
    if (!peer) {
      std::fprintf(stderr, "ccm_transform: Little CMS refused the device link\n");
      return 1;
    }
    peerBuilds[at] = peerBuild;
  }
  for (int at : {0, 1})
    std::printf("  lcms2 optimised transform of the same table: %.1f ms to build (first %.1f ms); ratio (lcms2 / ours, %d"
                " points) %.2fx, first builds %.2fx\n",
                peerBuilds[at] * 1e3, peerFirst[at] * 1e3, at ? 33 : 17, peerBuilds[at] / builds[at],
                peerFirst[at] / firstBuilds[at]);

  std::vector<uint32_t> page(size_t(kWidth) * kHeight), ours(page.size()), theirs(page.size());
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      const uint32_t t = (noise >> 16) & 7;
      const uint32_t r = uint32_t(x * 255 / kWidth), g = uint32_t(y * 255 / kHeight), b = uint32_t((x + y) / 47 % 256);
      page[size_t(y) * kWidth + x] = std::min(255u, r + t) | (std::min(255u, g + t) << 8) | (b << 16);
    }
  const double oursS = BestSeconds(3, [&] {
    for (int y = 0; y < kHeight; ++y)
      CMS_ApplyTransformBlock(block, &page[size_t(y) * kWidth], &ours[size_t(y) * kWidth], kWidth);
  });
  const double peerS = BestSeconds(3, [&] {
    for (int y = 0; y < kHeight; ++y)
      cmsDoTransform(peer, &page[size_t(y) * kWidth], &theirs[size_t(y) * kWidth], kWidth);
  });
  int worst = 0;
  for (size_t i = 0; i < page.size(); ++i)
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int((ours[i] >> (8 * c)) & 255) - int((theirs[i] >> (8 * c)) & 255)));
  const double mpix = double(page.size()) / 1e6;
  std::printf("  conversions: block %.1f Mpixel/s, lcms2 %.1f Mpixel/s, ratio (ours / lcms2) %.2fx\n", mpix / oursS,
              mpix / peerS, peerS / oursS);
  std::printf("  largest ink difference between the two: %d\n", worst);
  cmsDeleteTransform(peer);
  cmsCloseProfile(link);
  return 0;
}
