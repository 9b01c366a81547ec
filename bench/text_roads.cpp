// Text of the PCL module's vector road: a page of 5,000 glyphs of one
// TrueType face (100 lines of 50) through the soft-font road (a bitmap soft
// font: each glyph downloaded once, then placed) and through the
// glyph-bitmap road (each glyph a raster image of its line), into a spool
// file; against FreeType rendering the same 5,000 glyphs as monochrome
// bitmaps in the same run. Each road starts from a fresh font object, so
// it pays for its own rendering. Prints glyphs per second and both ratios.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/band_road_support.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/text.h"
#include "driver/pcl/gdi/vector_road.h"
#include "platform/gdi/engine.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr int kLines = 100, kPerLine = 50, kPixels = 50;  // 12 points at 300 dpi
const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

std::u16string Line(int n) {
  static const char16_t kText[] = u"The quick brown fox jumps over the lazy dog 0123456789 ";
  std::u16string s;
  for (int i = 0; i < kPerLine; ++i) s.push_back(kText[(n * 7 + i) % (std::size(kText) - 1)]);
  return s;
}

}  // namespace

int main() {
  const ze::bench::SamplePrinter sample("text_roads", "printer-zebj-c8850");
  HANDLE printer = sample.get();
  if (!printer) return 1;
  std::ifstream in(kFace, std::ios::binary);
  std::vector<BYTE> face{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  DWORD faces = 0;
  HANDLE resource = AddFontMemResourceEx(face.data(), static_cast<DWORD>(face.size()), nullptr, &faces);
  HFONT hfont = CreateFontW(-kPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                            CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, u"DejaVu Sans");
  if (!resource || !hfont) {
    std::fprintf(stderr, "text_roads: no face %s\n", kFace);
    return 1;
  }
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  auto* p = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
  p->signature1 = p->signature2 = kPdevSignature;
  p->printer = printer;
  p->resolution = 300;
  p->scale = 1000;
  p->copies = 1;
  p->lastFinal = TRUE;
  p->printableWidth = 2480, p->printableHeight = 3508;
  p->vec.pageWindow[2] = 2480, p->vec.pageWindow[3] = 3508;
  p->vec.directChars = true;
  p->devmode.pub.dmTTOption.set(2);
  if (!AllocVectorBuffers(p)) return 1;
  ResetEmitterCaches(p);
  ResetTextState(p);
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.dhpdev = reinterpret_cast<DHPDEV>(p);
  device.dhsurf = reinterpret_cast<DHSURF>(p);
  device.sizlBitmap = {2480, 3508};
  BRUSHOBJ* ink = ze::gdi::MakeSolidBrush(0);

  // One road over the page with a fresh font object.
  auto road = [&](bool bitmaps) {
    FONTOBJ* font = ze::gdi::MakeFontObject(hfont);
    if (bitmaps) p->status |= kStatusWatermarkBracket;
    bool ok = true;
    const auto t = std::chrono::steady_clock::now();
    for (int l = 0; l < kLines; ++l) {
      const std::u16string s = Line(l);
      STROBJ* text = ze::gdi::MakeTextObject(font, s.data(), kPerLine, {100, 100 + 33 * l}, 0, 0);
      ok = PclTextOut(&device, text, font, nullptr, nullptr, nullptr, ink, nullptr, nullptr, 0x0D0D) && ok;
      ze::gdi::DeleteTextObject(text);
    }
    const double seconds = Seconds(t);
    p->status &= ~kStatusWatermarkBracket;
    FreeSoftFonts(p);
    ze::gdi::DeleteFontObject(font);
    return ok ? seconds : -1.0;
  };
  const double soft = road(false), bitmap = road(true);

  // FreeType alone: the same glyphs, rendered monochrome.
  FT_Library lib;
  FT_Face ft;
  FT_Init_FreeType(&lib);
  FT_New_Memory_Face(lib, face.data(), static_cast<FT_Long>(face.size()), 0, &ft);
  FT_Set_Pixel_Sizes(ft, 0, kPixels);
  size_t ink_bytes = 0;
  const auto t = std::chrono::steady_clock::now();
  for (int l = 0; l < kLines; ++l)
    for (char16_t c : Line(l)) {
      if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
          FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO))
        continue;
      ink_bytes += ft->glyph->bitmap.rows * static_cast<size_t>(ft->glyph->bitmap.pitch);
    }
  const double freetype = Seconds(t);
  FT_Done_Face(ft);
  FT_Done_FreeType(lib);

  PclFlushSpool(p);
  EndDocPrinter(printer);
  const auto bytes = std::filesystem::file_size(ze::spooler::SpoolFilePath(job));
  FreeGlyphSurface(p);
  FreeVectorBuffers(p);
  GlobalFree(p);
  ze::gdi::DeleteBrush(ink);
  DeleteObject(reinterpret_cast<HGDIOBJ>(hfont));
  RemoveFontMemResourceEx(resource);
  if (soft < 0 || bitmap < 0) {
    std::fprintf(stderr, "text_roads: a text call failed\n");
    return 1;
  }
  const double glyphs = kLines * kPerLine;
  std::printf("soft-font road   %10.0f glyphs/s\n", glyphs / soft);
  std::printf("glyph-bitmap road %9.0f glyphs/s\n", glyphs / bitmap);
  std::printf("FreeType render  %10.0f glyphs/s  (%zu bytes of ink)\n", glyphs / freetype, ink_bytes);
  std::printf("job bytes %llu\n", static_cast<unsigned long long>(bytes));
  std::printf("ratio soft-font road / FreeType: %.2f (goal below 1)\n", soft / freetype);
  std::printf("ratio glyph-bitmap road / FreeType: %.2f (goal at most 3)\n", bitmap / freetype);
  return 0;
}
