// The PCL graphics module's vector drawing on a 600 dpi A4 page: a 24-bpp
// photograph-like image of the whole printable page through the raster
// image writer (palette, strips, byte order, adaptive rows, the spool), in
// MB/s of source against a memory copy of the same source (the machine's
// bound for touching it once); and a page of 10,000 small filled paths
// through the HP-GL/2 path writer, in paths per second. Both from one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/band_road_support.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_images.h"
#include "driver/pcl/gdi/vector_paths.h"
#include "platform/gdi/engine_objects.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

// At 600 dpi this is 8 by 11 inches. A 24-bpp row takes 14,400 bytes, already a multiple of four,
// so the stride below needs no padding.
constexpr LONG kWidth = 4800, kHeight = 6600;

// The steady clock never steps back, so a span cannot come out negative.
double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

// Both measurements draw through one device state into one spool job. Making the image and the
// paths, the final flush and the cleanup stay outside the timed spans.
int main() {
  const ze::bench::SamplePrinter sample("pcl_vector_drawing", "printer-zebj-c8850");
  HANDLE printer = sample.get();
  if (!printer) return 1;
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));

  // GPTR zeroes the block, so each field not set below starts at zero or null.
  auto* p = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
  p->signature1 = p->signature2 = kPdevSignature;
  p->printer = printer;
  p->resolution = 600;
  p->scale = 1000;
  p->copies = 1;
  p->lastFinal = TRUE;
  p->printableWidth = p->sheetWidth = kWidth;
  p->printableHeight = p->sheetHeight = kHeight;
  SetDmWord(p, 898, 1);  // colour
  // The adaptive block is sized for a whole 24-bpp source row, 14,400 bytes.
  if (!PclAllocSpool(p) || !PclAllocAdaptiveBlock(p, 3 * kWidth)) return 1;
  ResetEmitterCaches(p);
  InitPalettes(p);
  // The target has no pixels of its own; dhpdev carries the device state to the drawing calls.
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.dhpdev = reinterpret_cast<DHPDEV>(p);
  device.sizlBitmap = {kWidth, kHeight};

  // The image: smooth gradients with noise, as photographs compress.
  std::mt19937 rng(5);
  const LONG stride = kWidth * 3;
  std::vector<BYTE> image(static_cast<size_t>(stride) * kHeight);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      BYTE* px = image.data() + static_cast<size_t>(y) * stride + 3 * x;
      // The divisors keep each sum within a byte, so no gradient wraps: 4799 / 19 + 3 = 255, 6599
      // / 26 = 253 and (4799 + 6599) / 45 = 253.
      px[0] = static_cast<BYTE>(x / 19 + (rng() & 3)), px[1] = static_cast<BYTE>(y / 26), px[2] = static_cast<BYTE>((x + y) / 45);
    }
  SURFOBJ source{};
  source.sizlBitmap = {kWidth, kHeight};
  source.iBitmapFormat = BMF_24BPP;
  source.lDelta = stride;
  // The surface borrows the vector's memory. Rows run top-down with a positive stride, so the
  // first scan line is also the start of the bits.
  source.pvBits = source.pvScan0 = image.data();
  source.cjBits = static_cast<ULONG>(image.size());
  source.fjBitmap = BMF_TOPDOWN;
  source.iType = STYPE_BITMAP;
  XLATEOBJ* bgr = ze::gdi::MakeXlate({PAL_BGR, nullptr, 0, {}}, PAL_RGB);

  const int images = 3;
  double writer = 0, copyTime = 0;
  bool ok = true;
  std::vector<BYTE> copy(image.size());
  for (int n = 0; n < images; ++n) {
    RECTL dest{0, 0, kWidth, kHeight};
    POINTL at{0, 0};
    p->blitWidth = kWidth, p->blitHeight = kHeight;
    auto t = std::chrono::steady_clock::now();
    // The call stands before "&& ok", so a failed image does not skip the later ones and the
    // failure is still remembered.
    ok = VectorBlitSource(&device, &source, nullptr, bgr, &dest, &at, 0xCC) && ok;
    writer += Seconds(t);
    t = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), image.data(), image.size());
    // Tells the compiler that the copied bytes are read, so it cannot drop the memcpy being timed.
    asm volatile("" ::"r"(copy.data()) : "memory");
    copyTime += Seconds(t);
  }

  // 10,000 small paths: closed triangles and squares over the page.
  std::vector<PATHOBJ*> paths;
  for (int i = 0; i < 10000; ++i) {
    PATHOBJ* path = ze::gdi::CreatePath();
    // Path coordinates are 28.4 fixed point, hence the factor 16. The largest x is 4759 pixels and
    // a shape is 480 / 16 = 30 pixels wide, so it ends at 4789, inside the page.
    const LONG x = static_cast<LONG>(rng() % (kWidth - 40)) * 16, y = static_cast<LONG>(rng() % (kHeight - 40)) * 16;
    ze::gdi::MovePath(path, {x, y});
    const POINTFIX tri[] = {{x + 480, y}, {x + 240, y + 400}};
    const POINTFIX box[] = {{x + 480, y}, {x + 480, y + 480}, {x, y + 480}};
    if (i % 2) ze::gdi::LinePath(path, tri, 2);
    else ze::gdi::LinePath(path, box, 3);
    // Closing adds the last side, which is why two further points make a triangle and three a
    // square.
    ze::gdi::ClosePathFigure(path);
    paths.push_back(path);
  }
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0x3366CC);
  auto t = std::chrono::steady_clock::now();
  for (PATHOBJ* path : paths) ok = PclFillPath(&device, path, nullptr, brush, nullptr, 0x0D0D, FP_ALTERNATEMODE) && ok;
  const double pathTime = Seconds(t);
  for (PATHOBJ* path : paths) EngDeletePath(path);
  ze::gdi::DeleteBrush(brush);
  ze::gdi::DeleteXlate(bgr);

  SwitchToPcl(p);
  // The flush comes before the job ends and its size is read, so that buffered output is counted.
  PclFlushSpool(p);
  EndDocPrinter(printer);
  const auto jobBytes = std::filesystem::file_size(ze::spooler::SpoolFilePath(job));
  PclFreeAdaptiveBlock(p);
  PclFreeSpool(p);
  GlobalFree(p);
  if (!ok) {
    std::fprintf(stderr, "pcl_vector_drawing: a drawing failed\n");
    return 1;
  }
  // Catches drawing calls that report success but send almost nothing: the limit is 95,040,000 /
  // 100 = 950,400 bytes for the whole job.
  if (jobBytes < image.size() / 100) {
    std::fprintf(stderr, "pcl_vector_drawing: the job is too short (%ju bytes)\n", static_cast<uintmax_t>(jobBytes));
    return 1;
  }
  const double mb = static_cast<double>(image.size()) * images / 1e6;
  std::printf("%d images of %d x %d 24-bpp pixels (%.1f MB of source), job %.1f MB\n", images, kWidth, kHeight, mb,
              static_cast<double>(jobBytes) / 1e6);
  // Both rates cover the same bytes, so the ratio reduces to copy time over writer time; 0.1 means
  // the writer takes ten times as long as the copy.
  std::printf("raster image writer: %.1f MB/s; memcpy of the source: %.1f MB/s; ratio %.3f (goal >= 0.1)\n",
              mb / writer, mb / copyTime, copyTime / writer);
  std::printf("filled paths: %.0f paths/s (10000 small paths)\n", 10000 / pathTime);
  return 0;
}
