#pragma once
// Rendered pages, halftone sets and the JBIG module for the Strata tests.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/records/rendered_page.h"
#include "xpsripfilter/strata/strata_band_pipeline.h"

namespace strata_test {

using Bytes = std::vector<uint8_t>;

// A page of `width` x `height` pixels of 4 (colour) or 1 (grey) bytes with
// rows of varying used length, some rows white.
struct TestPage {
  std::vector<BYTE> raster;
  zepxps::RenderedPage page;

  TestPage(LONG width, LONG height, LONG bytes_per_pixel, uint32_t seed = 1) {
    raster.assign(static_cast<size_t>(width) * height * bytes_per_pixel, 0);
    uint32_t s = seed;
    auto next = [&] { return s = s * 1664525u + 1013904223u; };
    for (LONG y = 0; y < height; ++y) {
      if (y % 37 == 5) continue;
      const LONG used = width - static_cast<LONG>((uint32_t(y) * 13u) % uint32_t(width / 2 + 1));
      BYTE* row = raster.data() + static_cast<size_t>(y) * width * bytes_per_pixel;
      for (LONG i = 0; i < used * bytes_per_pixel; ++i) row[i] = static_cast<BYTE>(next() >> 24);
      row[(used - 1) * bytes_per_pixel] |= 1;  // the last used pixel is not white
    }
    page.data = raster.data();
    page.printable_width = width;
    page.printable_height = height;
    page.bytes_per_pixel = bytes_per_pixel;
    page.x_resolution = page.y_resolution = 600;
    page.raster_width = width;
    page.raster_height = height;
  }
};

struct HalftoneDeleter {
  void operator()(HalftoneSet* s) const { HT_FreeHalftone(s); }
};
using HalftonePtr = std::unique_ptr<HalftoneSet, HalftoneDeleter>;

// A set built the way the table manager's dithers are, from small matrices
// that differ per plane (and a level table at 2 bits).
inline HalftonePtr MakeHalftone(int kind, int bits) {
  HalftoneSet source{};
  for (int k = 0; k < 4; ++k) {
    HalftonePlane& p = source.planes[k];
    p.width = 8 + k, p.height = 6, p.stride = p.width;
    p.matrix = new BYTE[p.stride * p.height];
    for (DWORD y = 0; y < p.height; ++y)
      for (DWORD x = 0; x < p.width; ++x)
        p.matrix[y * p.stride + x] =
            bits == 1 ? static_cast<BYTE>((x * 29 + y * 53 + k * 17) % 255 + 1) : static_cast<BYTE>((x + 2 * y + k) % 4);
    if (bits == 2) {
      p.entryBits = 2, p.lutWidth = 4, p.lutHeight = 256;
      p.lut = new BYTE[256]();
      for (DWORD v = 0; v < 256; ++v)
        for (DWORD i = 0; i < 4; ++i) {
          const DWORD e = v == 0 ? 0 : std::min<DWORD>(3, (v + 16 * i + 8 * k) / 70);
          const size_t bit = (size_t{v} * 4 + i) * 2;
          p.lut[bit / 8] |= static_cast<BYTE>(e << (6 - bit % 8));
        }
    }
  }
  BYTE curves[1024];
  for (int i = 0; i < 1024; ++i) curves[i] = static_cast<BYTE>(i % 256);
  HalftonePtr set(HT_CreateHalftoneFromSource(kind, bits, source, curves));
  ClearHalftonePlanes(&source);
  return set;
}

// The encoder module, loaded by name as the filter loads it.
struct JbigModuleFixture {
  HMODULE module = nullptr;
  zepxps::StrataJbigEntries entries;
  JbigModuleFixture() {
    module = LoadLibraryW(u"ZEHSSQMU.DLL");
    if (!module) return;
    entries.init_encode = reinterpret_cast<PFN_JBIGlibInitEncode>(GetProcAddress(module, "JBIGlibInitEncode"));
    entries.do_encode = reinterpret_cast<PFN_JBIGlibDoEncode>(GetProcAddress(module, "JBIGlibDoEncode"));
    entries.end_encode = reinterpret_cast<PFN_JBIGlibEndEncode>(GetProcAddress(module, "JBIGlibEndEncode"));
  }
  ~JbigModuleFixture() {
    if (module) FreeLibrary(module);
  }
};

// The planes as the halftoning makes them from whole rows, in the plane
// layout of the records: W / 8 bytes a line, the plane height of lines; at 2
// bits each page line gives its low-bit line, its high-bit line and two white.
inline std::vector<Bytes> ReferencePlanes(const zepxps::RenderedPage& page, DWORD bit_depth, const HalftoneSet* set) {
  const LONG bits = static_cast<LONG>(bit_depth);
  zepxps::StrataPlaneGeometry g;
  EXPECT_TRUE(zepxps::ComputeStrataPlaneGeometry(page, bit_depth, &g));
  const bool color = page.bytes_per_pixel == 4;
  const int first = color ? 0 : 3;
  std::vector<Bytes> planes(4);
  for (int p = first; p < 4; ++p) planes[p].assign(size_t{g.line_bytes} * g.plane_height, 0);
  const LONG w = page.printable_width, bpp = page.bytes_per_pixel;
  const LONG kernel_width = std::max<LONG>(w, 8);
  const DWORD line = g.line_bytes * bits;
  std::vector<BYTE> row(static_cast<size_t>(kernel_width) * bpp), out(4 * size_t{line});
  for (LONG y = 0; y < page.printable_height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    std::memcpy(row.data(), page.data + size_t(y) * w * bpp, size_t(w) * bpp);
    std::fill(out.begin(), out.end(), 0);
    HalftoneLine hl{static_cast<LONG>(g.width * bits), 1, static_cast<LONG>(line), color ? 4 : 1, bits, {}};
    for (int p = first; p < 4; ++p) hl.rows[p] = out.data() + p * line;
    const int ok = color ? HT_DitherColorLine(row.data(), kernel_width, 1, &hl, 0, y, set)
                         : HT_DitherMonoLine(row.data(), kernel_width, 1, &hl, 0, y, set);
    EXPECT_EQ(ok, 1);
    for (int p = first; p < 4; ++p) {
      const BYTE* src = out.data() + p * line;
      if (bits == 1) {
        std::memcpy(planes[p].data() + size_t(y) * g.line_bytes, src, g.line_bytes);
        continue;
      }
      BYTE* low = planes[p].data() + size_t(4 * y) * g.line_bytes;
      BYTE* high = low + g.line_bytes;
      for (DWORD x = 0; x < g.width; ++x) {
        const int v = (src[x / 4] >> (6 - 2 * (x % 4))) & 3;
        if (v & 1) low[x / 8] |= BYTE(0x80 >> (x % 8));
        if (v & 2) high[x / 8] |= BYTE(0x80 >> (x % 8));
      }
    }
  }
  return planes;
}

// Runs `f` on a thread of its own; a run that does not end in time ends the
// test program (a hung pipeline would otherwise hang the suite).
template <class F>
void RunBounded(F f, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, &f] {
    f();
    done->set_value();
  }).detach();
  if (finished.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "the band pipeline did not end within %lld s\n", static_cast<long long>(limit.count()));
    std::abort();
  }
}

}  // namespace strata_test
