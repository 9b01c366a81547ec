// The PCL graphics module's raster road on 600 dpi A4 colour pages: each
// band of a page (a photograph-like gradient above, text-like strokes and
// white below) goes through the module's band output: the colour module's
// three planes (the stand-in), adaptive compression, the spool writer and a
// spool file. Prints pages per second and the module's share of the work
// against a memory copy of the same band data (the machine's bound for
// touching it once), from the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/halftone.h"
#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/spool.h"
#include "platform/memory/memory.h"
#include "bench/band_road_support.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kWidth = 4960, kBandHeight = 880, kBands = 8;

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}


}  // namespace

int main() {
  ze::bench::SamplePrinter sample("pcl_raster_road", "printer-zebj-m3100");
  HANDLE printer = sample.get();
  if (!printer) return 1;
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));

  auto* p = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
  p->signature1 = p->signature2 = kPdevSignature;
  p->printer = printer;
  p->raster = true;
  p->resolution = 600;
  p->copies = 1;
  p->lastFinal = TRUE;
  p->printableWidth = p->sheetWidth = p->bandWidth = kWidth;
  p->printableHeight = p->sheetHeight = kBandHeight * kBands;
  p->bandHeight = kBandHeight;
  p->bandDivisor = kBands;
  p->bandBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(kWidth) * 3 * kBandHeight));
  HSURF bitmap = EngCreateBitmap({static_cast<LONG>(kWidth), static_cast<LONG>(kBandHeight)},
                                 static_cast<LONG>(kWidth * 3), BMF_24BPP, BMF_TOPDOWN, p->bandBuffer);
  SURFOBJ* so = EngLockSurface(bitmap);
  so->dhpdev = reinterpret_cast<DHPDEV>(p);
  p->bandObject = so;
  p->status |= kStatusBanding;
  if (!PclStartDocRaster(so, const_cast<LPWSTR>(u"bench"))) {
    std::fprintf(stderr, "pcl_raster_road: the document did not start (no ZEPCOLOR?)\n");
    return 1;
  }

  const std::vector<BYTE> page = ze::bench::MakeBandRoadPage(kWidth, kBandHeight * kBands);
  const size_t bandBytes = static_cast<size_t>(kWidth) * 3 * kBandHeight;
  std::vector<BYTE> copy(bandBytes);
  const int pages = 4;
  double module = 0, memcpyTime = 0;
  bool ok = true;
  for (int n = 0; n < pages; ++n) {
    ++p->pageCount;
    p->groupsDone = 0;
    for (DWORD b = 0; b < kBands; ++b) {
      std::memcpy(p->bandBuffer, page.data() + b * bandBytes, bandBytes);
      p->bandY = static_cast<LONG>(b * kBandHeight);
      p->bandGroups = kBandHeight / 8;
      p->bandRows = kBandHeight;
      auto t = std::chrono::steady_clock::now();
      ok = PclOutputBand(so) && ok;
      module += Seconds(t);
      p->groupsDone += p->bandGroups;
      t = std::chrono::steady_clock::now();
      std::memcpy(copy.data(), p->bandBuffer, bandBytes);
      asm volatile("" ::"r"(copy.data()) : "memory");
      memcpyTime += Seconds(t);
    }
  }
  PclEndDocRaster(so);
  EndDocPrinter(printer);
  const auto jobBytes = std::filesystem::file_size(ze::spooler::SpoolFilePath(job));
  EngUnlockSurface(so);
  EngDeleteSurface(bitmap);
  GlobalFree(p->bandBuffer);
  UnloadDitherModule(p);
  GlobalFree(p);
  if (!ok) {
    std::fprintf(stderr, "pcl_raster_road: a band failed\n");
    return 1;
  }
  // A road that sent no rows would look fast.
  if (jobBytes < static_cast<uintmax_t>(pages) * kBands * 100) {
    std::fprintf(stderr, "pcl_raster_road: the job is too short (%ju bytes) for its bands\n", static_cast<uintmax_t>(jobBytes));
    return 1;
  }
  const double mb = static_cast<double>(bandBytes) * kBands * pages / 1e6;
  std::printf("%d pages of %u x %u pixels at 600 dpi (%.1f MB of band data), job %.1f MB\n", pages, kWidth,
              kBandHeight * kBands, mb, jobBytes / 1e6);
  std::printf("raster road         %8.2f pages/s  %8.1f MB/s of band data\n", pages / module, mb / module);
  std::printf("memcpy of the bands %8.1f MB/s   ratio road/memcpy %.3f (goal >= 0.1)\n", mb / memcpyTime,
              memcpyTime / module);
  return 0;
}
