// A graphics module for the printer DC tests: a small device whose driver,
// PDEV or surface is refused while ZE_PF_DEVICE_REFUSES names it ("driver",
// "pdev" with the module's own last error, "surface"). Each entry the DC
// calls, and the module's load and unload, is written to the debug console
// ("device enable pdev"); a bit-block transfer names the orientation of the
// DEVMODE its PDEV was made from. As a printer's user-interface module too,
// its document events keep one DEVMODE record, as the drivers' per-DC
// records do: a PRE event hands back a copy of the DEVMODE it is given, a
// POST event naming another DEVMODE takes that one; the reset events are
// written with the record's orientation after them.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/tests/fixture_driver.h"
#include "platform/trace/trace.h"

namespace {

bool Refuses(const char* what) {
  const char* v = std::getenv("ZE_PF_DEVICE_REFUSES");
  return v && std::strcmp(v, what) == 0;
}

void Log(const char* call) {
  OutputDebugStringA("device ");
  OutputDebugStringA(call);
  OutputDebugStringA("\n");
}

void LogNumber(const char* what, long n) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %ld", what, n);
  Log(line);
}

struct Device {
  HDEV engine = nullptr;
  HSURF surface = nullptr;
  short orientation = 0;  // of the DEVMODE the PDEV was made from
};

DHPDEV WINAPI EnablePdev(DEVMODEW* devmode, LPWSTR, ULONG, HSURF*, ULONG gdiSize, ULONG* gdi, ULONG devSize,
                         DEVINFO* dev, HDEV engine, LPWSTR, HANDLE) {
  Log("enable pdev");
  if (Refuses("pdev")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  zefixture::DescribePlainDevice(64, gdiSize, gdi, devSize, dev);
  auto* d = new Device;
  d->engine = engine;
  if (devmode) d->orientation = devmode->dmOrientation.get();
  return reinterpret_cast<DHPDEV>(d);
}
VOID WINAPI CompletePdev(DHPDEV, HDEV) {}
VOID WINAPI DisablePdev(DHPDEV p) {
  Log("disable pdev");
  delete reinterpret_cast<Device*>(p);
}
HSURF WINAPI EnableSurface(DHPDEV p) {
  Log("enable surface");
  if (Refuses("surface")) return nullptr;
  auto* d = reinterpret_cast<Device*>(p);
  d->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(d), SIZEL{64, 64}, BMF_24BPP);
  if (d->surface) EngAssociateSurface(d->surface, d->engine, 0);
  return d->surface;
}
VOID WINAPI DisableSurface(DHPDEV p) {
  Log("disable surface");
  auto* d = reinterpret_cast<Device*>(p);
  if (d->surface) EngDeleteSurface(d->surface);
  d->surface = nullptr;
}
BOOL WINAPI ResetPdev(DHPDEV, DHPDEV) {
  Log("reset pdev");
  if (Refuses("reset")) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  return TRUE;
}
BOOL WINAPI BitBlt(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                   POINTL*, ROP4) {
  LogNumber("bit blt on the pdev of orientation", reinterpret_cast<Device*>(target->dhpdev)->orientation);
  return TRUE;
}
BOOL WINAPI StartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL WINAPI EndDoc(SURFOBJ*, FLONG) { return TRUE; }

template <typename F>
PFN Entry(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, Entry(EnablePdev)},
    {INDEX_DrvCompletePDEV, Entry(CompletePdev)},
    {INDEX_DrvDisablePDEV, Entry(DisablePdev)},
    {INDEX_DrvEnableSurface, Entry(EnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DisableSurface)},
    {INDEX_DrvResetPDEV, Entry(ResetPdev)},
    {INDEX_DrvBitBlt, Entry(BitBlt)},
    {INDEX_DrvStartDoc, Entry(StartDoc)},
    {INDEX_DrvEndDoc, Entry(EndDoc)},
};

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
  Log("enable driver");
  if (Refuses("driver")) return FALSE;
  return zefixture::HandOutTable(size, data, kTable);
}
extern "C" ZE_EXPORT VOID WINAPI DrvDisableDriver() { Log("disable driver"); }

namespace {

// The user-interface module's record: the DEVMODE the DC was last given.
std::vector<BYTE> record;

void Record(const DEVMODEW* dm) {
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  if (dm) record.assign(bytes, bytes + ze::spooler::DevmodeSize(dm));
}

DEVMODEW* Own() { return record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(record.data()); }

short RecordOrientation() {
  return record.size() >= sizeof(DEVMODEW) ? Own()->dmOrientation.get() : 0;
}

}  // namespace

extern "C" ZE_EXPORT int WINAPI DrvDocumentEvent(HANDLE, HDC, int event, ULONG, PVOID in, ULONG, PVOID out) {
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE:
      if (event == DOCUMENTEVENT_RESETDCPRE) Log("reset pre");
      Record(event == DOCUMENTEVENT_RESETDCPRE ? *static_cast<DEVMODEW**>(in)
                                               : static_cast<DOCEVENT_CREATEDCPRE*>(in)->pdm);
      *static_cast<DEVMODEW**>(out) = Own();
      break;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
      // The reset's POST names the DEVMODE the DC went on with.
      if (const DEVMODEW* used = *static_cast<DEVMODEW**>(in); used && used != Own()) Record(used);
      if (event == DOCUMENTEVENT_RESETDCPOST) LogNumber("reset post, the record's orientation", RecordOrientation());
      break;
    default: break;
  }
  return DOCUMENTEVENT_SUCCESS;
}

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Log("attach");
  if (reason == DLL_PROCESS_DETACH) Log("detach");
  return TRUE;
}
