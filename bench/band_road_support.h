#pragma once
// What the two graphics modules' band benchmarks share: the colour page
// they print and the sample printer under a private machine root.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/spooler/spooler.h"

namespace ze::bench {

// A 24-bpp page, `width` x `height`: a photograph-like gradient above,
// text-like strokes and white below, a 200-pixel white margin each side.
inline std::vector<BYTE> MakeBandRoadPage(long width, long height) {
  std::mt19937 rng(3);
  std::vector<BYTE> page(static_cast<size_t>(width) * 3 * height, 0xFF);
  for (long y = 0; y < height; ++y) {
    BYTE* row = page.data() + static_cast<size_t>(y) * width * 3;
    for (long x = 200; x < width - 200; ++x) {
      BYTE* px = row + 3 * x;
      if (y < height / 2) {
        px[0] = static_cast<BYTE>((x / 4 + y / 8) & 0xFF);
        px[1] = static_cast<BYTE>((x / 3 + 2 * y / 9 + (rng() & 7)) & 0xFF);
        px[2] = static_cast<BYTE>((255 - x / 20 + y / 30) & 0xFF);
      } else if ((y / 60) % 2 == 0 && (y % 60) < 40 && (x / 7) % 5 < 3) {
        px[0] = px[1] = px[2] = 0;
      }
    }
  }
  return page;
}

// The sample printer folder `sample` (below samples/ of ZE_SOURCE_DIR)
// opened as "bench" under a fresh machine root, removed again with the
// object.
class SamplePrinter {
 public:
  SamplePrinter(const char* benchName, const char* sample) {
    root_ = (std::filesystem::temp_directory_path() / (std::string(benchName) + "." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(root_);
    setenv("ZE_MACHINE_ROOT", root_.c_str(), 1);
    const char* source = std::getenv("ZE_SOURCE_DIR");
    const std::string folder = std::string(source ? source : ".") + "/samples/" + sample;
    if (!ze::spooler::RegisterPrinterFolder(u"bench", std::filesystem::absolute(folder).string()) ||
        !OpenPrinterW(const_cast<LPWSTR>(u"bench"), &printer_, nullptr)) {
      std::fprintf(stderr, "%s: no sample printer at %s (set ZE_SOURCE_DIR)\n", benchName, folder.c_str());
      printer_ = nullptr;
    }
  }
  ~SamplePrinter() {
    if (printer_) ClosePrinter(printer_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  HANDLE get() const { return printer_; }

 private:
  std::string root_;
  HANDLE printer_ = nullptr;
};

}  // namespace ze::bench
