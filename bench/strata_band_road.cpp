// The Strata graphics module's banding road on 600 dpi A4 colour pages: each
// band of a page (a photograph-like gradient above, text-like strokes and
// white below) goes through the band conversion: the colour module's four
// screened planes (the stand-in), the JBIG encoder, the spool writer and a
// spool file. In the same run the JBIG encoder alone codes the same page's
// four planes, the road's largest step. Prints pages per second of both and
// the ratio road / encoder (goal: at most 2).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/strata/gdi/band_output.h"
#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/pdev.h"
#include "jbig/jbiglib.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "bench/band_road_support.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

// The page is a whole number of bands, 880 * 8 = 7040 lines, so no band is short. A band is also a
// multiple of 8 lines, which keeps the divisions by 8 in main exact (880 / 8 = 110).
constexpr LONG kWidth = 4960, kBandHeight = 880, kBands = 8, kHeight = kBandHeight * kBands;

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}


// Drops the coded bytes, so the lone encoder is timed without the cost of storing them.
void WINAPI Discard(const void*, DWORD, void*) {}

}  // namespace

int main() {
  ze::bench::SamplePrinter sample("strata_band_road", "printer-strata-gdi");
  HANDLE printer = sample.get();
  if (!printer) return 1;
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));

  // GPTR gives zeroed memory, so each field not set below starts as zero or null.
  auto* p = static_cast<StrataPdev*>(GlobalAlloc(GPTR, sizeof(StrataPdev)));
  p->signature = p->signature2 = kPdevTag;
  p->hPrinter = printer;
  p->resolution = 600;
  p->copies = 1;
  DmSet16(p->devmode, dmo::colourMode, 1);
  DmSet16(p->devmode, dmo::renderFlags, 0x100);  // the banding model
  p->devmode.pub.dmDuplex.set(1);
  p->pageWidth = p->bandAreaWidth = p->pageWidthPixels = kWidth;
  p->pageHeight = p->bandAreaHeight = p->pageHeightPixels = kHeight;
  // Rounded up to whole bytes; 4960 is already a multiple of 8, which makes 620 bytes a line.
  p->planeWidthPixels = (kWidth + 7) / 8 * 8;
  p->bytesPerLine = p->planeWidthPixels / 8;
  p->blockLines = 256;
  // Rounded up to whole 256-line blocks: 7040 lines become 28 blocks, or 7168 lines.
  p->pageBufferLines = (kHeight + 255) / 256 * 256;
  p->bandWidth = kWidth;
  p->bandHeight = kBandHeight;
  p->bandBits = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<size_t>(kWidth) * 3 * kBandHeight));
  p->spoolBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, kSpoolBufferSize));
  for (PlaneBuffer& b : p->planes) {
    b.size = (p->blockLines + 1) * p->bytesPerLine;
    b.buffer = b.cursor = static_cast<BYTE*>(GlobalAlloc(GPTR, b.size));
  }
  p->jbigEnabled = 1;
  lstrcpynW(p->colorModuleName, u"ZEHSCMSU.DLL", 64);
  lstrcpynW(p->compressModuleName, u"ZEHSSQMU.DLL", 32);
  if (!LoadStrataJbigModule(p) || !LoadColorModules(p)) {
    std::fprintf(stderr, "strata_band_road: no ZEHSSQMU or ZEHSCMSU beside the program\n");
    return 1;
  }
  // Done before the clock starts. The lone-encoder part below uses the same colour screens to make
  // its planes.
  EnsureStrataScreens(p);

  const std::vector<BYTE> page = ze::bench::MakeBandRoadPage(kWidth, kBandHeight * kBands);
  const size_t bandBytes = static_cast<size_t>(kWidth) * 3 * kBandHeight;
  const int pages = 3;
  double road = 0;
  bool ok = true;
  for (int n = 0; n < pages && ok; ++n) {
    for (LONG b = 0; b < kBands && ok; ++b) {
      std::memcpy(p->bandBits, page.data() + b * bandBytes, bandBytes);
      p->bandOriginY = b * kBandHeight;
      p->bandProgress = b * kBandHeight / 8;
      p->bandStep = kBandHeight / 8;
      const auto t = std::chrono::steady_clock::now();
      // Only a page's first band opens it, and n == 0 marks the first page of the job. If this
      // fails, the && skips the conversion and both loops end.
      if (b == 0) ok = StartStrataPage(p, n == 0);
      ok = ok && ConvertBandToPlanes(p, nullptr);
      road += Seconds(t);
    }
  }
  ok = ok && StrataFlushSpool(p);

  // The encoder alone on the same page's four planes.
  std::vector<std::vector<BYTE>> planes(4, std::vector<BYTE>(static_cast<size_t>(p->bytesPerLine) * p->pageBufferLines));
  // The set covers 7040 lines while each buffer holds 7168. The last 128 lines keep the vector's
  // zeros and are coded as blank.
  StrataPlaneSet set{static_cast<DWORD>(p->planeWidthPixels), static_cast<DWORD>(kHeight), p->bytesPerLine, 4, 1, 0,
                     {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()}};
  // The negative height marks the rows as top-down, the order in which the bands were cut from the
  // page.
  StrataBitmapHeader h{40, kWidth, -kHeight, 1, 24, 0x10000, static_cast<DWORD>(page.size()), 0, 0, 0, 0};
  const RECTL all{0, 0, kWidth, kHeight};
  SetScreenPhase(&p->screenSets[kColourScreens], 0, 0);
  reinterpret_cast<PFN_TranslateStretchToBinary>(p->colorEntries[kTranslateStretchRGBBitmapToBinary])(
      nullptr, page.data(), &h, &all, &all, &set, &all, &p->screenSets[kColourScreens], 0);
  BYTE bih[kJBIGlibBihSize] = {0, 0, 1, 0};
  // Stores a header field with its high byte first: 4960 (0x1360) becomes 00 00 13 60.
  auto put = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) bih[at + i] = static_cast<BYTE>(v >> (24 - 8 * i));
  };
  put(kJBIGlibBihXD, p->planeWidthPixels);
  put(kJBIGlibBihYD, p->pageBufferLines);
  // 256 lines a stripe, so the 7168 lines make 28 full stripes.
  put(kJBIGlibBihL0, 256);
  bih[kJBIGlibBihOptions] = kJBIGlibOptions;
  auto init = reinterpret_cast<PFN_JBIGlibInitEncode>(p->jbigInit);
  auto encode = reinterpret_cast<PFN_JBIGlibDoEncode>(p->jbigEncode);
  auto end = reinterpret_cast<PFN_JBIGlibEndEncode>(p->jbigEnd);
  double jbig = 0;
  // Codes as many pages as the road did, so the two times can be divided directly.
  for (int n = 0; n < pages; ++n)
    for (int i = 0; i < 4; ++i) {
      const auto t = std::chrono::steady_clock::now();
      HANDLE e = init(bih, 0, Discard, nullptr, nullptr);
      // The encode call stands before "&& ok", so an earlier failure does not skip it and shorten
      // the measured time.
      ok = e && encode(e, planes[i].data(), p->bytesPerLine, p->pageBufferLines, TRUE) && ok;
      end(e, TRUE);
      jbig += Seconds(t);
    }

  EndDocPrinter(printer);
  const auto jobBytes = std::filesystem::file_size(ze::spooler::SpoolFilePath(job));
  // The encoders are ended before the module whose code they use is freed. The record itself goes
  // last, since the calls and loops before it still read its fields.
  EndStrataEncoders(p);
  FreeStrataJbigModule(p);
  UnloadColorModules(p);
  for (ScreenSet& s : p->screenSets) FreeScreenSet(&s);
  for (PlaneBuffer& b : p->planes) GlobalFree(b.buffer);
  GlobalFree(p->spoolBuffer);
  GlobalFree(p->bandBits);
  GlobalFree(p);
  if (!ok) {
    std::fprintf(stderr, "strata_band_road: a band failed\n");
    return 1;
  }
  std::printf("%d colour pages of %d x %d pixels at 600 dpi, job %.1f MB\n", pages, kWidth, kHeight, jobBytes / 1e6);
  std::printf("banding road          %8.2f pages/s\n", pages / road);
  std::printf("JBIG on its 4 planes  %8.2f pages/s   ratio road/JBIG %.2f (goal <= 2)\n", pages / jbig, road / jbig);
  return 0;
}
