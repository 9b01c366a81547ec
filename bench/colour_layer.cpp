// An A4 600 dpi RGB page through the colour layer's image conversion
// (inversion, black generation, ink limit, output curves) against a memcpy
// of the same page, the machine's bound, in one run. The page is a
// photograph-like field with fine texture, so the run cache rarely decides.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/module/module.h"
#include "xpsripfilter/frame/colour_layer.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016;  // A4 at 600 dpi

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
      p[0] = BYTE(std::min(255u, uint32_t(x * 255 / kWidth) + t));
      p[1] = BYTE(std::min(255u, uint32_t(y * 255 / kHeight) + t));
      p[2] = BYTE((x + y) / 47 % 256);
      p[3] = 0;
    }

  const double copyS = BestSeconds([&] { std::memcpy(work.data(), page.data(), bytes); });
  double convertS = 1e30;
  int ok = 1;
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
  CMS_ReleaseTables();
  FreeLibrary(tables);
  return 0;
}
