// A graphics module for the document-event tests: a 600-dpi A4 device that
// starts every document and answers the escapes the events ask: 11023 the
// job id, 11037 whether the document began, 11038 and 11045 the watermark
// flags of ZE_FIXTURE_WATERMARK (a number, default 0) with the answer
// record of 11045 built from it (its angle, position and frame from
// ZE_FIXTURE_WATERMARK_ANGLE, ZE_FIXTURE_WATERMARK_POSITION and
// ZE_FIXTURE_WATERMARK_FRAME). Everything else answers 1.
// Its pages fail to send while ZE_FIXTURE_FAIL_SEND_PAGE is set, and it
// refuses a PDEV while ZE_FIXTURE_REFUSE_PDEV is.
// Drawing on its device surface is counted and dropped. With
// ZE_FIXTURE_BANDS set (a band height) the surface is instead a 24-bit
// banding bitmap the engine draws on, and each sent page writes the box of
// its non-white pixels on the page, and the counts, to ZE_FIXTURE_INK_FILE
// ("left top right bottom texts strokes").

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/engine.h"
#include "platform/spooler/devmode.h"
#include "platform/tests/fixture_driver.h"

namespace {

constexpr LONG kWidth = 4960, kHeight = 7016;

struct Device {
  DWORD jobId = 0;
  bool started = false;
  HSURF surface = nullptr;
  HDEV engine = nullptr;
  LONG band = 0;  // 0: a device surface
  std::vector<BYTE> bits;
  RECTL ink{kWidth, kHeight, 0, 0};
  int texts = 0, strokes = 0;
};

// A number from the environment (default 0): the answer record's angle and position.
long Number(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::strtol(v, nullptr, 0) : 0;
}

DWORD Flags() {
  const char* v = std::getenv("ZE_FIXTURE_WATERMARK");
  return v ? static_cast<DWORD>(std::strtoul(v, nullptr, 0)) : 0;
}

DHPDEV WINAPI EnablePdev(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG gdiSize, ULONG* gdi, ULONG devSize, DEVINFO* dev,
                         HDEV engine, LPWSTR, HANDLE) {
  if (std::getenv("ZE_FIXTURE_REFUSE_PDEV")) return nullptr;
  GDIINFO g{};
  g.ulVersion = 0x5000;
  g.ulTechnology = 2;
  g.ulHorzSize = 210;
  g.ulVertSize = 297;
  g.ulHorzRes = 4960;
  g.ulVertRes = 7016;
  g.cBitsPixel = 24;
  g.cPlanes = 1;
  g.ulLogPixelsX = g.ulLogPixelsY = 600;
  g.szlPhysSize = {4960, 7016};
  std::memcpy(gdi, &g, std::min<size_t>(gdiSize, sizeof g));
  if (dev && devSize >= sizeof(DEVINFO)) std::memset(dev, 0, sizeof(DEVINFO));
  auto* d = new Device;
  d->engine = engine;
  d->band = std::clamp<LONG>(Number("ZE_FIXTURE_BANDS"), 0, kHeight);
  return reinterpret_cast<DHPDEV>(d);
}
VOID WINAPI CompletePdev(DHPDEV, HDEV) {}
VOID WINAPI DisablePdev(DHPDEV p) { delete reinterpret_cast<Device*>(p); }
HSURF WINAPI EnableSurface(DHPDEV p) {
  auto* d = reinterpret_cast<Device*>(p);
  if (d->band) {
    d->bits.assign(static_cast<size_t>(kWidth) * 3 * static_cast<size_t>(d->band), 0xFF);
    d->surface = EngCreateBitmap(SIZEL{kWidth, d->band}, 0, BMF_24BPP, BMF_TOPDOWN, d->bits.data());
    if (d->surface) EngMarkBandingSurface(d->surface);
  } else {
    d->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(d), SIZEL{kWidth, kHeight}, BMF_24BPP);
  }
  if (d->surface) EngAssociateSurface(d->surface, d->engine, d->band ? 0 : HOOK_TEXTOUT | HOOK_STROKEPATH);
  return d->surface;
}
VOID WINAPI DisableSurface(DHPDEV p) {
  auto* d = reinterpret_cast<Device*>(p);
  if (d->surface) EngDeleteSurface(d->surface);
  d->surface = nullptr;
}
BOOL WINAPI ResetPdev(DHPDEV, DHPDEV) { return TRUE; }
Device* Of(SURFOBJ* so) { return so ? reinterpret_cast<Device*>(so->dhpdev) : nullptr; }
BOOL WINAPI StartDoc(SURFOBJ* so, LPWSTR, DWORD jobId) {
  if (Device* d = Of(so)) d->jobId = jobId, d->started = true;
  return TRUE;
}
BOOL WINAPI Page(SURFOBJ*) { return TRUE; }
BOOL WINAPI TextOut(SURFOBJ* so, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  if (Device* d = Of(so)) ++d->texts;
  return TRUE;
}
BOOL WINAPI StrokePath(SURFOBJ* so, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  if (Device* d = Of(so)) ++d->strokes;
  return TRUE;
}
// The band's non-white pixels join the page's box; the band is cleared.
void TakeBand(Device* d, LONG top) {
  const size_t stride = static_cast<size_t>(kWidth) * 3;
  for (LONG y = 0; y < d->band && top + y < kHeight; ++y) {
    const BYTE* row = d->bits.data() + stride * static_cast<size_t>(y);
    for (LONG x = 0; x < kWidth; ++x)
      if (row[3 * x] != 0xFF || row[3 * x + 1] != 0xFF || row[3 * x + 2] != 0xFF)
        d->ink = {std::min(d->ink.left, x), std::min(d->ink.top, top + y), std::max(d->ink.right, x + 1),
                  std::max(d->ink.bottom, top + y + 1)};
  }
  std::fill(d->bits.begin(), d->bits.end(), 0xFF);
}
BOOL WINAPI StartBanding(SURFOBJ* so, POINTL* origin) {
  Device* d = Of(so);
  if (!d || !d->band) return FALSE;
  d->ink = {kWidth, kHeight, 0, 0};
  *origin = {0, 0};
  return TRUE;
}
BOOL WINAPI NextBand(SURFOBJ* so, POINTL* origin) {
  Device* d = Of(so);
  if (!d || !d->band) return FALSE;
  TakeBand(d, origin->y);
  origin->y += d->band;
  if (origin->y >= kHeight) *origin = {-1, -1};
  return TRUE;
}
// ZE_FIXTURE_FAIL_SEND_PAGE set: the page cannot be sent.
BOOL WINAPI SendPage(SURFOBJ* so) {
  if (std::getenv("ZE_FIXTURE_FAIL_SEND_PAGE")) return FALSE;
  Device* d = Of(so);
  const char* file = std::getenv("ZE_FIXTURE_INK_FILE");
  if (d && file) {
    if (FILE* f = std::fopen(file, "w")) {
      std::fprintf(f, "%ld %ld %ld %ld %d %d\n", static_cast<long>(d->ink.left), static_cast<long>(d->ink.top),
                   static_cast<long>(d->ink.right), static_cast<long>(d->ink.bottom), d->texts, d->strokes);
      std::fclose(f);
    }
    d->texts = d->strokes = 0;
  }
  return TRUE;
}
BOOL WINAPI EndDoc(SURFOBJ* so, FLONG) {
  if (Device* d = Of(so)) d->started = false;
  return TRUE;
}
ULONG WINAPI Escape(SURFOBJ* so, ULONG code, ULONG, PVOID, ULONG outSize, PVOID out) {
  Device* d = Of(so);
  if (!d) return 0;
  switch (code) {
    case 11023:
      if (!out || outSize < 4) return 0;
      std::memcpy(out, &d->jobId, 4);
      return 1;
    case 11037: return d->started ? 1 : 0;
    case 11038: return Flags() >> 16;
    case 11045:
      if (out && outSize >= 504) {
        BYTE* a = static_cast<BYTE*>(out);
        std::memset(a, 0, 504);
        const WORD size = 72, angle = static_cast<WORD>(Number("ZE_FIXTURE_WATERMARK_ANGLE"));
        std::memcpy(a + 16, &size, 2);
        std::memcpy(a + 18, &angle, 2);
        const WORD position = static_cast<WORD>(Number("ZE_FIXTURE_WATERMARK_POSITION"));
        std::memcpy(a + 492, &position, 2);
        const WORD frame = static_cast<WORD>(Number("ZE_FIXTURE_WATERMARK_FRAME"));
        std::memcpy(a + 494, &frame, 2);
        const char16_t text[] = u"DRAFT";
        std::memcpy(a + 288, text, sizeof text);
        const char16_t face[] = u"DejaVu Sans";
        std::memcpy(a + 160, face, sizeof face);
        // A name that fills the whole answer field: the DEVMODE's is shorter.
        for (int i = 0; i < 64; ++i) a[32 + 2 * i] = 'N';
      }
      return Flags() & 0xFFFF;
    default: return 1;
  }
}

// The engine casts each entry back to its own type.
template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, Fn(EnablePdev)},
    {INDEX_DrvCompletePDEV, Fn(CompletePdev)},
    {INDEX_DrvDisablePDEV, Fn(DisablePdev)},
    {INDEX_DrvEnableSurface, Fn(EnableSurface)},
    {INDEX_DrvDisableSurface, Fn(DisableSurface)},
    {INDEX_DrvResetPDEV, Fn(ResetPdev)},
    {INDEX_DrvStartDoc, Fn(StartDoc)},
    {INDEX_DrvStartPage, Fn(Page)},
    {INDEX_DrvSendPage, Fn(SendPage)},
    {INDEX_DrvEndDoc, Fn(EndDoc)},
    {INDEX_DrvEscape, Fn(Escape)},
    {INDEX_DrvTextOut, Fn(TextOut)},
    {INDEX_DrvStrokePath, Fn(StrokePath)},
    {INDEX_DrvStartBanding, Fn(StartBanding)},
    {INDEX_DrvNextBand, Fn(NextBand)},
};

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
  return zefixture::HandOutTable(size, data, kTable);
}
extern "C" ZE_EXPORT VOID WINAPI DrvDisableDriver() {}
