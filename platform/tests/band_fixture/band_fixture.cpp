// A graphics module for the printer DC's band tests: an 8 x 8 page whose
// device surface is marked for banding, drawn in two 8 x 4 bands on a 24-bpp
// band bitmap of the same device (ZE_PF_BAND_NO_BITMAP: none is marked).
// DrvNextBand copies the finished band into the page at its origin and
// erases the band; ZePfBandPage hands the page's bytes to the test. Each
// band call and blit is written to the debug console ("band next 0 4",
// "band blit band").

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/tests/fixture_driver.h"
#include "platform/trace/trace.h"

namespace {

constexpr LONG kSide = 8, kBandLines = 4;
constexpr FLONG kHooks = HOOK_BITBLT;

struct Device {
  HDEV engine = nullptr;
  HSURF surface = nullptr, band = nullptr;
  SURFOBJ* bandObject = nullptr;
  BYTE bandBits[kSide * kBandLines * 3];
  LONG top = 0;  // the band's origin on the page
};

BYTE g_page[kSide * kSide * 3];

void Log(const char* text, LONG a = -2, LONG b = -2) {
  char line[64];
  if (a == -2) std::snprintf(line, sizeof line, "band %s\n", text);
  else std::snprintf(line, sizeof line, "band %s %d %d\n", text, static_cast<int>(a), static_cast<int>(b));
  OutputDebugStringA(line);
}

Device* Of(SURFOBJ* so) { return so ? reinterpret_cast<Device*>(so->dhpdev) : nullptr; }

DHPDEV WINAPI EnablePdev(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG gdiSize, ULONG* gdi, ULONG devSize, DEVINFO* dev,
                         HDEV engine, LPWSTR, HANDLE) {
  zefixture::DescribePlainDevice(kSide, gdiSize, gdi, devSize, dev);
  auto* d = new Device;
  d->engine = engine;
  return reinterpret_cast<DHPDEV>(d);
}
VOID WINAPI CompletePdev(DHPDEV, HDEV) {}
VOID WINAPI DisablePdev(DHPDEV p) { delete reinterpret_cast<Device*>(p); }

HSURF WINAPI EnableSurface(DHPDEV p) {
  auto* d = reinterpret_cast<Device*>(p);
  std::memset(d->bandBits, 0xFF, sizeof d->bandBits);
  d->band = EngCreateBitmap(SIZEL{kSide, kBandLines}, kSide * 3, BMF_24BPP, BMF_TOPDOWN, d->bandBits);
  if (!d->band || !EngAssociateSurface(d->band, d->engine, kHooks) || !(d->bandObject = EngLockSurface(d->band)))
    return nullptr;
  d->bandObject->dhpdev = p;
  if (!std::getenv("ZE_PF_BAND_NO_BITMAP")) EngMarkBandingSurface(d->band);
  d->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(d), SIZEL{kSide, kBandLines}, BMF_24BPP);
  if (!d->surface || !EngAssociateSurface(d->surface, d->engine, kHooks) || !EngMarkBandingSurface(d->surface))
    return nullptr;
  return d->surface;
}
VOID WINAPI DisableSurface(DHPDEV p) {
  auto* d = reinterpret_cast<Device*>(p);
  if (d->bandObject) EngUnlockSurface(d->bandObject);
  if (d->band) EngDeleteSurface(d->band);
  if (d->surface) EngDeleteSurface(d->surface);
  d->bandObject = nullptr;
  d->band = d->surface = nullptr;
}

BOOL WINAPI StartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL WINAPI EndDoc(SURFOBJ*, FLONG) { return TRUE; }
BOOL WINAPI StartPage(SURFOBJ*) {
  std::memset(g_page, 0x11, sizeof g_page);
  return TRUE;
}
BOOL WINAPI SendPage(SURFOBJ*) {
  Log("send page");
  return TRUE;
}

BOOL WINAPI StartBanding(SURFOBJ* so, POINTL* origin) {
  Device* d = Of(so);
  if (!d || !origin) return FALSE;
  d->top = 0;
  *origin = {0, 0};
  Log("start", origin->x, origin->y);
  return TRUE;
}
BOOL WINAPI NextBand(SURFOBJ* so, POINTL* origin) {
  Device* d = Of(so);
  if (!d || !origin) return FALSE;
  std::memcpy(g_page + d->top * kSide * 3, d->bandBits, sizeof d->bandBits);
  RECTL all{0, 0, kSide, kBandLines};
  EngEraseSurface(d->bandObject, &all, 0xFFFFFF);
  d->top += kBandLines;
  *origin = d->top < kSide ? POINTL{0, d->top} : POINTL{-1, -1};
  Log("next", origin->x, origin->y);
  return TRUE;
}

// Blits on the device surface go to the band bitmap, as a banding driver's do.
BOOL WINAPI BitBlt(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                   POINTL* srcPt, POINTL* maskPt, BRUSHOBJ* brush, POINTL* brushOrg, ROP4 rop4) {
  Device* d = Of(so);
  if (!d) return FALSE;
  const bool device = so->iType == STYPE_DEVICE;
  Log(device ? "blit device" : "blit band");
  return EngBitBlt(device ? d->bandObject : so, src, mask, clip, xlate, dest, srcPt, maskPt, brush, brushOrg, rop4);
}

template <typename F>
PFN Entry(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, Entry(EnablePdev)},       {INDEX_DrvCompletePDEV, Entry(CompletePdev)},
    {INDEX_DrvDisablePDEV, Entry(DisablePdev)},     {INDEX_DrvEnableSurface, Entry(EnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DisableSurface)}, {INDEX_DrvStartDoc, Entry(StartDoc)},
    {INDEX_DrvEndDoc, Entry(EndDoc)},               {INDEX_DrvStartPage, Entry(StartPage)},
    {INDEX_DrvSendPage, Entry(SendPage)},           {INDEX_DrvStartBanding, Entry(StartBanding)},
    {INDEX_DrvNextBand, Entry(NextBand)},           {INDEX_DrvBitBlt, Entry(BitBlt)},
};

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
  return zefixture::HandOutTable(size, data, kTable);
}
extern "C" ZE_EXPORT VOID WINAPI DrvDisableDriver() {}
extern "C" ZE_EXPORT const BYTE* ZePfBandPage() { return g_page; }
