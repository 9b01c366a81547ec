// Strata output of one rendered A4 600 dpi colour page (4760 x 6816 printable
// pixels, four bytes a pixel): halftoning into four 1-bit (or 2-bit) planes
// and JBIG coding of every 256-line band through ZEHSSQMU, loaded by name.
// Measured three ways in the same run: the two-thread band pipeline, the same
// work on one thread (halftone a band, then code it), and the share of the
// coding in the one-thread time. The bound for two threads is the one-thread
// time over its larger stage (perfect overlap); the ratio says how close the
// pipeline comes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/pipeline_interfaces.h"
#include "xpsripfilter/strata/strata_band_pipeline.h"

namespace {

using Clock = std::chrono::steady_clock;
using zepxps::StrataBandJob;
using zepxps::StrataJbigEntries;

constexpr LONG kWidth = 4760;   // A4 at 600 dpi less 1/6 inch a side
// 1/6 inch at 600 dpi is 100 pixels, so two margins take 200: 7016 - 200 = 6816, and likewise 4960
// - 200 = 4760.
constexpr LONG kHeight = 6816;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A stream that only counts.
class NullStream final : public IPrintWriteStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the stream is a local of RunTwoThreads: its scope ends its life,
  // not a Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Reports the full count as written, so the caller sees no short write. The written pointer may
  // be null.
  HRESULT STDMETHODCALLTYPE WriteBytes(const void*, ULONG count, ULONG* written) override {
    bytes += count;
    if (written) *written = count;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}
  size_t bytes = 0;
};

// Text lines in black, colour blocks with gradients, photo-like noise, white
// margins and gaps: what an office page renders to.
std::vector<BYTE> MakePage() {
  // Zero means no ink, so margins and gaps need no drawing and UsedWidth can find where a row
  // ends.
  std::vector<BYTE> page(static_cast<size_t>(kWidth) * kHeight * 4, 0);
  // The fixed seed gives the same page in each run, which keeps timings and byte counts
  // comparable.
  std::mt19937 rng(11);
  auto px = [&](LONG x, LONG y) { return page.data() + (static_cast<size_t>(y) * kWidth + x) * 4; };
  for (LONG y = 300; y < 3000; y += 100) {
    if (rng() % 9 == 0) continue;
    const LONG end = kWidth - 300 - (rng() % 4 == 0 ? 1500 : 0);
    // Each mark is a stem 6 wide and 50 high with a bar 30 wide across it. The steps of 34 to 41
    // pixels leave a gap between marks, and x + 40 < end keeps the bar inside the line.
    for (LONG x = 300; x + 40 < end; x += 34 + static_cast<LONG>(rng() % 8)) {
      if (rng() % 6 == 0) continue;
      for (LONG yy = y; yy < y + 50; ++yy)
        for (LONG xx = x; xx < x + 6; ++xx) px(xx, yy)[3] = 255;
      for (LONG xx = x; xx < x + 30; ++xx)
        for (LONG yy = y + 16; yy < y + 22; ++yy) px(xx, yy)[3] = 255;
    }
  }
  for (LONG y = 3200; y < 5200; ++y)
    for (LONG x = 400; x < kWidth - 400; ++x) {
      // Two ramps and a noisy third channel: at x = 2380, y = 4200 the first two are both 127, and
      // the third lies between 128 and 159.
      BYTE* p = px(x, y);
      p[0] = static_cast<BYTE>(x * 255 / kWidth);
      p[1] = static_cast<BYTE>((y - 3200) * 255 / 2000);
      p[2] = static_cast<BYTE>(128 + (rng() % 32));
    }
  for (LONG y = 5400; y < 6400; ++y)
    for (LONG x = 1000; x < 3800; ++x) {
      BYTE* p = px(x, y);
      // One draw fills all four bytes. The top byte is divided by 4, so the fourth channel stays
      // at 63 or less.
      const uint32_t r = rng();
      p[0] = static_cast<BYTE>(r), p[1] = static_cast<BYTE>(r >> 8), p[2] = static_cast<BYTE>(r >> 16);
      p[3] = static_cast<BYTE>((r >> 24) / 4);
    }
  return page;
}

struct HalftoneDeleter {
  void operator()(HalftoneSet* s) const { HT_FreeHalftone(s); }
};

// A colour set from 16 x 16 dispersed-dot matrices (and a level table at 2 bits).
std::unique_ptr<HalftoneSet, HalftoneDeleter> MakeHalftone(int bits) {
  HalftoneSet source{};
  for (int k = 0; k < 4; ++k) {
    HalftonePlane& p = source.planes[k];
    p.width = p.height = p.stride = 16;
    p.matrix = new BYTE[256];
    // At 1 bit the step of 97 puts neighbouring cells far apart: plane 0 begins 1, 98, 195, 37.
    // The + 1 keeps each cell in 1..255, never 0, and k shifts the pattern from plane to plane. At
    // 2 bits a cell is a number from 0 to 3, matching the four columns of the level table.
    for (DWORD i = 0; i < 256; ++i)
      p.matrix[i] = bits == 1 ? static_cast<BYTE>((i * 97 + k * 31) % 255 + 1) : static_cast<BYTE>((i * 7 + k) % 4);
    if (bits == 2) {
      p.entryBits = 2, p.lutWidth = 4, p.lutHeight = 256;
      p.lut = new BYTE[256]();
      for (DWORD v = 0; v < 256; ++v)
        for (DWORD c = 0; c < 4; ++c) {
          // The level grows with the value and the column: v = 100 gives 1 in column 0 and 148 /
          // 70 = 2 in column 3. The min is needed because v = 255 in column 3 would give 4, which
          // does not fit in 2 bits.
          const DWORD e = v == 0 ? 0 : std::min<DWORD>(3, (v + 16 * c) / 70);
          // Four 2-bit entries fill one byte per value, column 0 in the top bits: v = 100, c = 3
          // is bit 806, so byte 100 with shift 0.
          const size_t bit = (size_t{v} * 4 + c) * 2;
          p.lut[bit / 8] |= static_cast<BYTE>(e << (6 - bit % 8));
        }
    }
  }
  // Four identity curves of 256 entries, one after the other, so the curves change no value.
  BYTE curves[1024];
  for (int i = 0; i < 1024; ++i) curves[i] = static_cast<BYTE>(i % 256);
  std::unique_ptr<HalftoneSet, HalftoneDeleter> set(HT_CreateHalftoneFromSource(kHalftoneColor, bits, source, curves));
  ClearHalftonePlanes(&source);
  return set;
}

// Scans back from the row's end to the last non-zero byte and rounds up to whole pixels: 4001
// bytes give 1001 pixels. A blank row gives 0.
LONG UsedWidth(const BYTE* row) {
  LONG n = kWidth * 4;
  while (n > 0 && row[n - 1] == 0) --n;
  return (n + 3) / 4;
}

// The user pointer is the size_t given to init_encode; all four encoders add to the same one.
void WINAPI CountStripe(const void*, DWORD total, void* user) { *static_cast<size_t*>(user) += total; }

// Times are in seconds. jbig is a part of total and covers only the do_encode calls, so total -
// jbig holds the halftoning plus clearing, splitting and the start and end of the encoders.
struct OneThread {
  double total = 0, jbig = 0;
  size_t bytes = 0;
};

// The pipeline's work in one thread: every band halftoned (rows up to their
// last inked pixel, 2-bit lines split into bit lines), then coded.
OneThread RunOneThread(const zepxps::RenderedPage& page, const HalftoneSet* set, DWORD bits,
                       const StrataJbigEntries& jbig) {
  zepxps::StrataPlaneGeometry g;
  zepxps::ComputeStrataPlaneGeometry(page, bits, &g);
  const size_t band = size_t{g.line_bytes} * 256;
  std::vector<BYTE> planes[4], two_bit[4];
  // A 2-bit line takes 2 * line_bytes, so band / 2 holds 64 of them. The split places them four
  // plane lines apart, and 64 * 4 = 256 just fills a plane; band_page_lines must not exceed 64 at
  // 2 bits.
  for (int p = 0; p < 4; ++p) planes[p].resize(band), two_bit[p].resize(band / 2);
  OneThread r;
  BYTE bih[kJBIGlibBihSize] = {0, 0, 1, 0};
  const DWORD fields[3] = {g.width, g.plane_height, 256};
  // Writes the three fields from byte 4 on, high byte first: 256 ends up as 00 00 01 00 in bytes
  // 12 to 15.
  for (int f = 0; f < 3; ++f)
    for (int b = 0; b < 4; ++b) bih[4 + 4 * f + b] = static_cast<BYTE>(fields[f] >> (24 - 8 * b));
  bih[kJBIGlibBihMX] = 16;
  bih[kJBIGlibBihOptions] = kJBIGlibOptions;
  const auto t0 = Clock::now();
  HANDLE enc[4];
  for (int p = 0; p < 4; ++p) enc[p] = jbig.init_encode(bih, 0, CountStripe, &r.bytes, nullptr);
  const DWORD line = g.line_bytes * bits;
  // first counts page lines and out counts plane lines, which differ when a page line takes
  // several plane lines. The last band may reach past the page, hence the check against kHeight in
  // the row loop.
  for (DWORD first = 0, out = 0; out < g.plane_height; first += g.band_page_lines, out += 256) {
    // Blank rows are skipped and others are dithered only up to their last ink, so without
    // clearing, the previous band's dots would be coded again.
    for (int p = 0; p < 4; ++p) std::memset(planes[p].data(), 0, band), std::memset(two_bit[p].data(), 0, band / 2);
    for (DWORD r2 = 0; r2 < g.band_page_lines && first + r2 < static_cast<DWORD>(kHeight); ++r2) {
      const BYTE* row = page.data + size_t{first + r2} * kWidth * 4;
      const LONG used = UsedWidth(row);
      if (used == 0) continue;
      HalftoneLine hl{static_cast<LONG>(g.width * bits), 1, static_cast<LONG>(line), 4, static_cast<LONG>(bits), {}};
      for (int p = 0; p < 4; ++p) hl.rows[p] = (bits == 1 ? planes[p].data() : two_bit[p].data()) + size_t{r2} * line;
      // The row passed is the one on the page, not the one in the band. At least 8 pixels are
      // dithered even when fewer are inked.
      HT_DitherColorLine(row, std::max<LONG>(used, 8), 1, &hl, 0, static_cast<LONG>(first + r2), set);
    }
    if (bits == 2)
      for (int p = 0; p < 4; ++p)
        for (DWORD r2 = 0; r2 < g.band_page_lines; ++r2) {
          BYTE* o = planes[p].data() + size_t{r2} * 4 * g.line_bytes;
          zepxps::SplitTwoBitLine(two_bit[p].data() + size_t{r2} * line, g.line_bytes, o, o + g.line_bytes);
        }
    const auto j0 = Clock::now();
    for (int p = 0; p < 4; ++p) jbig.do_encode(enc[p], planes[p].data(), g.line_bytes, 256, 1);
    r.jbig += Seconds(j0);
  }
  // The encoders hold the address of r.bytes, so they are ended before r is returned.
  for (HANDLE h : enc) jbig.end_encode(h, 1);
  r.total = Seconds(t0);
  return r;
}

double RunTwoThreads(const zepxps::RenderedPage& page, const HalftoneSet* set, DWORD bits,
                     const StrataJbigEntries& jbig, size_t* bytes) {
  NullStream stream;
  zepxps::COutputBuffer out(&stream);
  StrataBandJob job;
  job.out = &out;
  job.page = &page;
  job.bits_per_pixel = bits;
  job.media_name = "Plain";
  job.halftone = set;
  job.jbig = jbig;
  const auto t0 = Clock::now();
  const HRESULT hr = zepxps::RunStrataBandPipeline(job);
  const double s = Seconds(t0);
  if (FAILED(hr)) std::fprintf(stderr, "the band pipeline failed (0x%08X)\n", static_cast<unsigned>(hr));
  *bytes = stream.bytes;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number, and max lifts that to one round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  HMODULE module = LoadLibraryW(u"ZEHSSQMU.DLL");
  if (!module) {
    std::fprintf(stderr, "cannot load ZEHSSQMU\n");
    return 1;
  }
  StrataJbigEntries jbig;
  jbig.init_encode = reinterpret_cast<PFN_JBIGlibInitEncode>(GetProcAddress(module, "JBIGlibInitEncode"));
  jbig.do_encode = reinterpret_cast<PFN_JBIGlibDoEncode>(GetProcAddress(module, "JBIGlibDoEncode"));
  jbig.end_encode = reinterpret_cast<PFN_JBIGlibEndEncode>(GetProcAddress(module, "JBIGlibEndEncode"));
  if (!jbig.Active()) {
    std::fprintf(stderr, "an entry point is missing in ZEHSSQMU\n");
    return 1;
  }
  std::vector<BYTE> raster = MakePage();
  // The page only points into raster, which therefore has to outlive all the runs.
  zepxps::RenderedPage page{raster.data(), kWidth, kHeight, 4, 600, 600, kWidth, kHeight};
  std::printf("A4 600 dpi colour page, %ld x %ld printable pixels, best of %d\n", static_cast<long>(kWidth),
              static_cast<long>(kHeight), rounds);
  for (DWORD bits : {1u, 2u}) {
    auto set = MakeHalftone(static_cast<int>(bits));
    OneThread best1{1e9, 0, 0};
    double best2 = 1e9;
    size_t bytes2 = 0;
    for (int i = 0; i < rounds; ++i) {
      const OneThread one = RunOneThread(page, set.get(), bits, jbig);
      // The whole record is kept, so total and jbig come from the same round and their difference
      // is a real halftone time.
      if (one.total < best1.total) best1 = one;
      best2 = std::min(best2, RunTwoThreads(page, set.get(), bits, jbig, &bytes2));
    }
    const double halftone = best1.total - best1.jbig;
    // Example: 60 ms halftone and 40 ms JBIG make 100 ms on one thread and a bound of 60 ms. A
    // pipeline time of 75 ms then prints a speed-up of 1.33 and a ratio of 0.80.
    const double bound = std::max(halftone, best1.jbig);
    std::printf("%u bit: 1 thread %7.2f pages/s (%6.1f ms; JBIG %5.1f ms = %4.1f%%, halftone %5.1f ms), %zu bytes coded\n",
                bits, 1 / best1.total, best1.total * 1e3, best1.jbig * 1e3, 100 * best1.jbig / best1.total,
                halftone * 1e3, best1.bytes);
    std::printf("%u bit: 2 threads %7.2f pages/s (%6.1f ms), %zu bytes of records; speed-up %.2f\n", bits,
                1 / best2, best2 * 1e3, bytes2, best1.total / best2);
    std::printf("%u bit: ratio (2-thread pages/s / perfect-overlap bound %.2f pages/s): %.2f\n", bits, 1 / bound,
                bound / best2);
  }
  FreeLibrary(module);
  return 0;
}
