// A graphics module for the printer DC tests: a small device whose driver,
// PDEV or surface is refused while ZE_PF_DEVICE_REFUSES names it ("driver",
// "pdev" with the module's own last error, "surface"). Each entry the DC
// calls, and the module's load and unload, is written to the debug console
// ("device enable pdev").

#include <cstdlib>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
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

struct Device {
  HDEV engine = nullptr;
  HSURF surface = nullptr;
};

DHPDEV WINAPI EnablePdev(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG gdiSize, ULONG* gdi, ULONG devSize, DEVINFO* dev,
                         HDEV engine, LPWSTR, HANDLE) {
  Log("enable pdev");
  if (Refuses("pdev")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GDIINFO g{};
  g.ulVersion = 0x5000;
  g.ulHorzRes = g.ulVertRes = 64;
  g.ulLogPixelsX = g.ulLogPixelsY = 72;
  g.cBitsPixel = 24;
  std::memcpy(gdi, &g, gdiSize < sizeof g ? gdiSize : sizeof g);
  if (dev && devSize >= sizeof(DEVINFO)) std::memset(dev, 0, sizeof(DEVINFO));
  auto* d = new Device;
  d->engine = engine;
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
    {INDEX_DrvStartDoc, Entry(StartDoc)},
    {INDEX_DrvEndDoc, Entry(EndDoc)},
};

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DrvEnableDriver(ULONG, ULONG size, DRVENABLEDATA* data) {
  Log("enable driver");
  if (Refuses("driver") || !data || size < sizeof *data) return FALSE;
  data->iDriverVersion = 0x20000;
  data->c = sizeof kTable / sizeof kTable[0];
  data->pdrvfn = kTable;
  return TRUE;
}
extern "C" ZE_EXPORT VOID WINAPI DrvDisableDriver() { Log("disable driver"); }

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Log("attach");
  if (reason == DLL_PROCESS_DETACH) Log("detach");
  return TRUE;
}
