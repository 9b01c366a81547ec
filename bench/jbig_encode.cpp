// JBIG encoding of two 600 dpi A4 planes, one of mixed text and graphics and
// one error-diffused picture: the ZEHSSQMU module (loaded by name, as its
// callers do) against jbigkit's encoder with the same options (two-line
// template, typical prediction, 256-line stripes, no AT moves). Prints both
// throughputs and the ratio for each plane.

#include <dlfcn.h>
#include <unistd.h>

extern "C" {
#include <jbig.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "jbig/jbiglib.h"

namespace {

constexpr uint32_t kWidth = 4960;   // 210 mm at 600 dpi
constexpr uint32_t kHeight = 7016;  // 297 mm at 600 dpi
constexpr uint32_t kStripe = 256;
constexpr size_t kBpl = (kWidth + 7) / 8;

struct Page {
  std::vector<uint8_t> bits = std::vector<uint8_t>(kBpl * kHeight);
  void set(uint32_t x, uint32_t y) {
    if (x < kWidth && y < kHeight) bits[y * kBpl + x / 8] |= static_cast<uint8_t>(0x80u >> (x & 7));
  }
  void rect(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h; ++y)
      for (uint32_t x = x0; x < x0 + w; ++x) set(x, y);
  }
};

// Lines of 10 pt glyph-like shapes with word spaces and paragraph breaks.
void Text(Page& p, std::mt19937& rng, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  const uint32_t size = 50, stroke = 6;
  for (uint32_t y = y0; y + size < y1; y += 100) {
    if (rng() % 9 == 0) continue;  // paragraph break
    const uint32_t end = x1 - (rng() % 5 == 0 ? (x1 - x0) / 3 : 0);
    for (uint32_t x = x0; x + size < end;) {
      if (rng() % 6 == 0) {
        x += 28;
        continue;
      }
      const uint32_t kind = rng() % 5;
      const uint32_t asc = kind == 4 ? 0 : size / 3;
      p.rect(x, y + asc, stroke, size - asc);
      if (kind == 0 || kind == 2) p.rect(x + 24, y + size / 3, stroke, size - size / 3);
      if (kind != 3) p.rect(x, y + size / 3, 24 + stroke, stroke);
      if (kind == 2 || kind == 3) p.rect(x, y + size - stroke, 24 + stroke, stroke);
      x += 34 + rng() % 8;
    }
  }
}

Page MakePage() {
  Page p;
  std::mt19937 rng(7);
  Text(p, rng, 400, 350, kWidth - 400, 3000);
  // A photo: a radial gradient through an 8x8 ordered dither.
  static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  for (uint32_t y = 3100; y < 4600; ++y)
    for (uint32_t x = 400; x < 2400; ++x) {
      const double d = std::hypot(x - 1400.0, y - 3850.0) / 1250.0;
      if (bayer[y & 7][x & 7] < static_cast<int>(64 * std::min(1.0, d))) p.set(x, y);
    }
  // A chart: axes, bars, a curve.
  p.rect(2700, 3100, 6, 1500);
  p.rect(2700, 4594, 1860, 6);
  for (uint32_t b = 0; b < 8; ++b) {
    const uint32_t h = 200 + (rng() % 1200);
    p.rect(2800 + b * 220, 4594 - h, 150, h);
  }
  for (uint32_t x = 2700; x < 4560; ++x) p.rect(x, 3800 + static_cast<uint32_t>(400 * std::sin(x / 180.0)), 4, 4);
  Text(p, rng, 400, 4800, kWidth - 400, kHeight - 350);
  return p;
}

// A picture through error diffusion over the whole plane, the busy texture
// of the Strata planes of photographs and tinted fills: most pixels are
// coded one by one, with no white to skip.
Page MakeDiffusedPage() {
  Page p;
  std::vector<float> err(kWidth + 2, 0.f), next(kWidth + 2, 0.f);
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::fill(next.begin(), next.end(), 0.f);
    for (uint32_t x = 0; x < kWidth; ++x) {
      const float v = 0.15f + 0.5f * x / kWidth + 0.1f * static_cast<float>(std::sin(y / 90.0)) + err[x + 1];
      const float o = v > 0.5f ? 1.f : 0.f;
      if (o > 0) p.set(x, y);
      const float e = v - o;  // Floyd-Steinberg weights
      err[x + 2] += e * 7 / 16;
      next[x] += e * 3 / 16;
      next[x + 1] += e * 5 / 16;
      next[x + 2] += e / 16;
    }
    std::swap(err, next);
  }
  return p;
}

using Clock = std::chrono::steady_clock;

struct Result {
  double seconds;
  size_t bytes;
};

struct Sink {
  size_t bytes = 0;
};

void WINAPI CountStripe(const void*, DWORD total, void* user) { static_cast<Sink*>(user)->bytes += total; }

Result RunModule(const Page& page, PFN_JBIGlibInitEncode init, PFN_JBIGlibDoEncode encode,
                 PFN_JBIGlibEndEncode end) {
  uint8_t bih[kJBIGlibBihSize] = {0, 0, 1, 0};
  const uint32_t fields[3] = {kWidth, kHeight, kStripe};
  for (int f = 0; f < 3; ++f)
    for (int b = 0; b < 4; ++b) bih[4 + 4 * f + b] = static_cast<uint8_t>(fields[f] >> (24 - 8 * b));
  bih[kJBIGlibBihMX] = 16;
  bih[kJBIGlibBihOptions] = kJBIGlibOptions;
  Sink sink;
  const auto t0 = Clock::now();
  HANDLE h = init(bih, 0, CountStripe, &sink, nullptr);
  // As the Strata output does: one call per 256-line band.
  for (uint32_t y = 0; h && y < kHeight; y += kStripe)
    encode(h, page.bits.data() + y * kBpl, kBpl, std::min(kStripe, kHeight - y), 1);
  end(h, 1);
  return {std::chrono::duration<double>(Clock::now() - t0).count(), sink.bytes};
}

void CountBie(unsigned char*, size_t len, void* user) { static_cast<Sink*>(user)->bytes += len; }

Result RunJbigkit(const Page& page) {
  std::vector<uint8_t> copy = page.bits;  // jbigkit may touch its input
  unsigned char* planes[1] = {copy.data()};
  Sink sink;
  const auto t0 = Clock::now();
  jbg_enc_state s;
  jbg_enc_init(&s, kWidth, kHeight, 1, planes, CountBie, &sink);
  jbg_enc_options(&s, 0, JBG_LRLTWO | JBG_TPBON, kStripe, 0, 0);
  jbg_enc_out(&s);
  jbg_enc_free(&s);
  return {std::chrono::duration<double>(Clock::now() - t0).count(), sink.bytes - kJBIGlibBihSize};
}

std::string ModulePath() {
  if (const char* bin = std::getenv("ZE_BUILD_BIN")) return std::string(bin) + "/ZEHSSQMU.so";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
  return dir.substr(0, dir.rfind('/')) + "/ZEHSSQMU.so";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string path = ModulePath();
  void* so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!so) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return 1;
  }
  auto init = reinterpret_cast<PFN_JBIGlibInitEncode>(dlsym(so, "JBIGlibInitEncode"));
  auto encode = reinterpret_cast<PFN_JBIGlibDoEncode>(dlsym(so, "JBIGlibDoEncode"));
  auto end = reinterpret_cast<PFN_JBIGlibEndEncode>(dlsym(so, "JBIGlibEndEncode"));
  if (!init || !encode || !end) {
    std::fprintf(stderr, "an entry point is missing in %s\n", path.c_str());
    return 1;
  }

  const struct {
    const char* name;
    Page page;
  } pages[] = {{"mixed text and graphics", MakePage()}, {"error-diffused picture", MakeDiffusedPage()}};
  for (const auto& [name, page] : pages) {
    size_t black = 0;
    for (uint8_t b : page.bits) black += static_cast<size_t>(__builtin_popcount(b));
    Result ours{1e9, 0}, theirs{1e9, 0};
    // Alternate the two so both see the same machine state; keep the best round.
    for (int r = 0; r < rounds; ++r) {
      const Result a = RunModule(page, init, encode, end);
      const Result b = RunJbigkit(page);
      if (a.seconds < ours.seconds) ours = a;
      if (b.seconds < theirs.seconds) theirs = b;
    }
    const double mpix = double(kWidth) * kHeight / 1e6;
    std::printf("plane %ux%u (A4, 600 dpi) of %s, %.1f%% black, %u-line stripes, best of %d\n", kWidth, kHeight,
                name, 100.0 * black / (double(kWidth) * kHeight), kStripe, rounds);
    std::printf("ZEHSSQMU : %8.2f ms  %8.1f Mpixel/s  %8zu bytes coded\n", ours.seconds * 1e3, mpix / ours.seconds,
                ours.bytes);
    std::printf("jbigkit  : %8.2f ms  %8.1f Mpixel/s  %8zu bytes coded\n", theirs.seconds * 1e3,
                mpix / theirs.seconds, theirs.bytes);
    std::printf("ratio (ZEHSSQMU throughput / jbigkit throughput): %.2f\n", theirs.seconds / ours.seconds);
  }
  dlclose(so);
  return 0;
}
