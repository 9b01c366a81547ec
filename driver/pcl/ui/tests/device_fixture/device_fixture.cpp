// A graphics module for the document-event tests: a 600-dpi A4 device that
// starts every document and answers the escapes the events ask: 11023 the
// job id, 11037 whether the document began, 11038 and 11045 the watermark
// flags of ZE_FIXTURE_WATERMARK (a number, default 0) with the answer
// record of 11045 built from it (its angle and position from
// ZE_FIXTURE_WATERMARK_ANGLE and ZE_FIXTURE_WATERMARK_POSITION). Everything else answers 1.
// Its pages fail to send while ZE_FIXTURE_FAIL_SEND_PAGE is set.

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "platform/gdi/engine.h"
#include "platform/spooler/devmode.h"

namespace {

struct Device {
  DWORD jobId = 0;
  bool started = false;
  HSURF surface = nullptr;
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
                         HDEV, LPWSTR, HANDLE) {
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
  return reinterpret_cast<DHPDEV>(new Device);
}
VOID WINAPI CompletePdev(DHPDEV, HDEV) {}
VOID WINAPI DisablePdev(DHPDEV p) { delete reinterpret_cast<Device*>(p); }
HSURF WINAPI EnableSurface(DHPDEV p) {
  auto* d = reinterpret_cast<Device*>(p);
  d->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(d), SIZEL{4960, 7016}, BMF_24BPP);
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
// ZE_FIXTURE_FAIL_SEND_PAGE set: the page cannot be sent.
BOOL WINAPI SendPage(SURFOBJ*) { return std::getenv("ZE_FIXTURE_FAIL_SEND_PAGE") ? FALSE : TRUE; }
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

DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(EnablePdev)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(CompletePdev)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(DisablePdev)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(EnableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(DisableSurface)},
    {INDEX_DrvResetPDEV, reinterpret_cast<PFN>(ResetPdev)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(StartDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(Page)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(SendPage)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(EndDoc)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(Escape)},
};

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
  if (!data || size < sizeof *data) return FALSE;
  data->iDriverVersion = 0x20000;
  data->c = sizeof kTable / sizeof kTable[0];
  data->pdrvfn = kTable;
  return TRUE;
}
extern "C" ZE_EXPORT VOID WINAPI DrvDisableDriver() {}
