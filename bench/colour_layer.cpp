// An A4 600 dpi RGB page through the colour layer's image conversion
// (inversion, black generation, ink limit, output curves) against a memcpy
// of the same page, the machine's bound, in one run. The page is a
// photograph-like field with fine texture, so the run cache rarely decides.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colour/cmm/cms_post_process.h"
#include "colour/cmm/cms_transform_engine.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colour_layer.h"

namespace {

// Fills a synthetic RGB page and times two comparisons on it. The first runs CMS_ConvertImage in
// place on a working copy and sets it against a memcpy of the same bytes. The second builds a
// small block by hand and sends the page through CMS_TransformFloatColors and, row by row, through
// CMS_ApplyTransformBlock. The table module is loaded first, because its handle is passed to the
// conversion.
constexpr int kWidth = 4960, kHeight = 7016;  // A4 at 600 dpi

// Keeps the shortest of three runs, since other work on the machine lengthens a timing.
template <typename Fn>
double BestSeconds(Fn&& fn) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// A one-stage RGB -> CMYK block on a 17-point grid with primed caches.
HGLOBAL MakeBlock() {
  const uint32_t data = 17 * 17 * 17 * 4, prime = 40;
  const uint32_t size = cms_block::kFixedBytes + 128 + data + prime;
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, size);
  if (!h) return nullptr;
  // GMEM_FIXED makes the handle the memory's own address, so the cast needs no GlobalLock.
  auto* b = static_cast<CMS_TransformBlock*>(h);
  CMS_InitTransformBlock(b, 1, size, &data, &prime);
  std::vector<float> f(17 * 17 * 17 * 4);
  for (int k = 0; k < 17 * 17 * 17; ++k) {
    // Red varies slowest and blue fastest: k = 300 gives red 300 / 289 = 1, green 17 % 17 = 0 and
    // blue 300 % 17 = 11, each divided by 16. The fourth value, 1 - m, equals the largest of the
    // three inks, here 1.
    const float r = float(k / 289) / 16, g = float(k / 17 % 17) / 16, bl = float(k % 17) / 16;
    const float m = std::min(r, std::min(g, bl));
    f[4 * k] = 1 - r, f[4 * k + 1] = 1 - g, f[4 * k + 2] = 1 - bl, f[4 * k + 3] = 1 - m;
  }
  CMS_StoreStage(CMS_StageRecords(b), 17, 1, f.data(), 17 * 17 * 17, 0x52474220, 0x434D594B, 3, 4);
  b->stagesValid = 1;
  b->primePresent = 1;
  CMS_PrimeStageCache(CMS_StageRecords(b), 1);
  CMS_WriteDefaultPostProcess(b);
  b->outputChannels = 4;
  return h;
}

}  // namespace

int main() {
  CMS_LockTables();
  HMODULE tables = LoadLibraryW(u"ZEXACMDT.DLL");
  if (!tables || !CMS_LoadTableModule(tables)) {
    std::fprintf(stderr, "colour_layer: the colour data-table module does not load\n");
    return 1;
  }
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  std::vector<BYTE> page(bytes), work(bytes);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      const uint32_t t = (noise >> 16) & 7;
      BYTE* p = &page[(size_t(y) * kWidth + x) * 4];
      // The gradient tops out at 254 and the noise adds up to 7, so the cap keeps 261 from
      // wrapping to 5 in a byte.
      p[0] = BYTE(std::min(255u, uint32_t(x * 255 / kWidth) + t));
      p[1] = BYTE(std::min(255u, uint32_t(y * 255 / kHeight) + t));
      // Blue takes no noise. x + y reaches 11974, and 11974 / 47 is 254, so the modulo does not
      // wrap at this page size.
      p[2] = BYTE((x + y) / 47 % 256);
      p[3] = 0;
    }

  const double copyS = BestSeconds([&] { std::memcpy(work.data(), page.data(), bytes); });
  double convertS = 1e30;
  int ok = 1;
  // The conversion overwrites its input, so each run restores the RGB page first, outside the
  // timed span; otherwise the second run would convert ink values.
  for (int run = 0; run < 3; ++run) {
    std::memcpy(work.data(), page.data(), bytes);
    const auto t0 = std::chrono::steady_clock::now();
    ok &= CMS_ConvertImage(tables, 0, kHeight, work.data(), kWidth, nullptr, 0, 0, 0, nullptr);
    convertS = std::min(convertS, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (!ok) return 1;
  const double mpix = double(kWidth) * kHeight / 1e6;
  std::printf("colour_layer: CMS_ConvertImage RGBx -> CMYK, %d x %d page (%.1f Mpixel)\n", kWidth, kHeight, mpix);
  std::printf("  CMS_ConvertImage : %.3f s  %.1f Mpixel/s\n", convertS, mpix / convertS);
  std::printf("  memcpy (bound)   : %.3f s  %.1f Mpixel/s\n", copyS, mpix / copyS);
  std::printf("  ratio (conversion / memcpy throughput): %.3f\n", copyS / convertS);

  // The transform application against the library's own evaluation of the
  // same block (stages only, no curves or post-process), rows of the page.
  HGLOBAL block = MakeBlock();
  if (!block) return 1;
  std::vector<uint32_t> in(size_t(kWidth) * kHeight), out(in.size());
  for (size_t i = 0; i < in.size(); ++i) std::memcpy(&in[i], &page[4 * i], 4);
  const double layerS = BestSeconds([&] {
    ok &= CMS_TransformFloatColors(2, block, page.data(), kWidth, kHeight, kWidth * 4,
                                   reinterpret_cast<BYTE*>(out.data()), 0);
  });
  const auto* b = static_cast<const CMS_TransformBlock*>(block);
  // Both sides write to out, so the library's result replaces the layer's; the two are timed, not
  // compared pixel by pixel.
  const double libraryS = BestSeconds([&] {
    for (int y = 0; y < kHeight; ++y)
      CMS_ApplyTransformBlock(b, &in[size_t(y) * kWidth], &out[size_t(y) * kWidth], kWidth);
  });
  if (!ok) return 1;
  std::printf("colour_layer: CMS_TransformFloatColors, primed 17-point RGB -> CMYK block\n");
  std::printf("  CMS_TransformFloatColors : %.3f s  %.1f Mpixel/s\n", layerS, mpix / layerS);
  std::printf("  library evaluation       : %.3f s  %.1f Mpixel/s\n", libraryS, mpix / libraryS);
  std::printf("  ratio (layer / library throughput): %.3f\n", libraryS / layerS);
  CMS_DeleteTransformBlock(block);
  // Releases the tables before the module they were loaded from is let go.
  CMS_ReleaseTables();
  FreeLibrary(tables);
  return 0;
}
