#include "driver/strata/gdi/frame.h"

#include <cstring>

#include "driver/common/gdi/module_entries.h"
#include "driver/core/module_state.h"
#include "driver/strata/gdi/pdev_lifecycle.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/module/module.h"

namespace {

StrataPdev* Device(DHPDEV p) {
  auto* d = reinterpret_cast<StrataPdev*>(p);
  return ValidPdev(d) ? d : nullptr;
}

DHPDEV WINAPI EnablePdev(DEVMODEW* dm, LPWSTR, ULONG patterns, HSURF* patternArray, ULONG gdiInfoSize, ULONG* gdiInfo,
                         ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, LPWSTR deviceName, HANDLE printer) {
  return reinterpret_cast<DHPDEV>(StrataEnablePdev(dm, patterns, patternArray, gdiInfoSize, gdiInfo, devInfoSize,
                                                   devInfo, engine, deviceName, printer));
}
BOOL WINAPI ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
  return StrataResetPdev(reinterpret_cast<StrataPdev*>(oldPdev), reinterpret_cast<StrataPdev*>(newPdev));
}
VOID WINAPI CompletePdev(DHPDEV p, HDEV engine) { StrataCompletePdev(reinterpret_cast<StrataPdev*>(p), engine); }
VOID WINAPI DisablePdev(DHPDEV p) { StrataDisablePdev(reinterpret_cast<StrataPdev*>(p)); }

ULONG WINAPI DrawEscape(SURFOBJ*, ULONG code, void*, RECTL*, ULONG size, PVOID in) {
  return DrawEscapeAnswer(code, size, in);
}

// The surfaces, documents, drawing and escapes come with the module's
// later parts; until then each answers that it did nothing, so the engine
// fails or draws for itself.
HSURF WINAPI EnableSurface(DHPDEV) { return nullptr; }
VOID WINAPI DisableSurface(DHPDEV) {}
ULONG WINAPI DitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return 0; }
ULONG WINAPI Escape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }
template <typename... A>
BOOL WINAPI NotYet(A...) {
  return FALSE;
}

template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));  // the engine casts each back to its own type
}

DRVFN* Table() {
  static DRVFN table[kStrataDdiEntries] = {
      {INDEX_DrvEnablePDEV, Fn(EnablePdev)},
      {INDEX_DrvResetPDEV, Fn(ResetPdev)},
      {INDEX_DrvCompletePDEV, Fn(CompletePdev)},
      {INDEX_DrvDisablePDEV, Fn(DisablePdev)},
      {INDEX_DrvEnableSurface, Fn(EnableSurface)},
      {INDEX_DrvDisableSurface, Fn(DisableSurface)},
      {INDEX_DrvDitherColor, Fn(DitherColor)},
      {INDEX_DrvStartPage, Fn(NotYet<SURFOBJ*>)},
      {INDEX_DrvStartDoc, Fn(NotYet<SURFOBJ*, LPWSTR, DWORD>)},
      {INDEX_DrvSendPage, Fn(NotYet<SURFOBJ*>)},
      {INDEX_DrvEndDoc, Fn(NotYet<SURFOBJ*, FLONG>)},
      {INDEX_DrvStartBanding, Fn(NotYet<SURFOBJ*, POINTL*>)},
      {INDEX_DrvNextBand, Fn(NotYet<SURFOBJ*, POINTL*>)},
      {INDEX_DrvBitBlt, Fn(NotYet<SURFOBJ*, SURFOBJ*, SURFOBJ*, void*, void*, RECTL*, POINTL*, POINTL*, void*, POINTL*,
                                  ULONG>)},
      {INDEX_DrvStretchBlt, Fn(NotYet<SURFOBJ*, SURFOBJ*, SURFOBJ*, void*, void*, void*, POINTL*, RECTL*, RECTL*,
                                      POINTL*, ULONG>)},
      {INDEX_DrvStretchBltROP, Fn(NotYet<SURFOBJ*, SURFOBJ*, SURFOBJ*, void*, void*, void*, POINTL*, RECTL*, RECTL*,
                                         POINTL*, ULONG, void*, ULONG>)},
      {INDEX_DrvRealizeBrush, Fn(NotYet<void*, SURFOBJ*, SURFOBJ*, SURFOBJ*, void*, ULONG>)},
      {INDEX_DrvCopyBits, Fn(NotYet<SURFOBJ*, SURFOBJ*, void*, void*, RECTL*, POINTL*>)},
      {INDEX_DrvStrokePath, Fn(NotYet<SURFOBJ*, void*, void*, void*, void*, POINTL*, void*, ULONG>)},
      {INDEX_DrvFillPath, Fn(NotYet<SURFOBJ*, void*, void*, void*, POINTL*, ULONG, FLONG>)},
      {INDEX_DrvStrokeAndFillPath,
       Fn(NotYet<SURFOBJ*, void*, void*, void*, void*, void*, void*, POINTL*, ULONG, FLONG>)},
      {INDEX_DrvTextOut, Fn(NotYet<SURFOBJ*, void*, void*, void*, RECTL*, RECTL*, void*, void*, POINTL*, ULONG>)},
      {INDEX_DrvEscape, Fn(Escape)},
      {INDEX_DrvDrawEscape, Fn(DrawEscape)},
      {INDEX_DrvPaint, Fn(NotYet<SURFOBJ*, void*, void*, POINTL*, ULONG>)},
  };
  return table;
}

}  // namespace

BOOL WINAPI DllMain(HMODULE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    GdiModuleAttach(module);
    DriverModuleAttach(module, {u"ZEHS", u"ZEHS_UM", u"ZEHS.DAT", ModelDataReader::kGraphics});
    StrataLoadUserPaperList();
  } else if (reason == DLL_PROCESS_DETACH) {
    FreeStrataModelTable();
    StrataFreeUserPaperList();
    DriverModuleDetach();
    GdiModuleDetach();
  }
  return TRUE;
}

BOOL WINAPI DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed) {
  return QueryDriverInfo(query, buffer, size, needed);
}

BOOL WINAPI DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  if (engineVersion < DDI_DRIVER_VERSION_NT4 || size < sizeof(DRVENABLEDATA) || !data) return FALSE;
  data->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  data->c = kStrataDdiEntries;
  data->pdrvfn = Table();
  return TRUE;
}

VOID WINAPI DrvDisableDriver() {
  void* slot = reinterpret_cast<void*>(1);
  ReleaseGdiModuleBlock(&slot, [](void*) { FreeStrataModelTable(); });
}

BOOL WINAPI StrataDeviceDevmode(DHPDEV pdev, BYTE* out) {
  const StrataPdev* p = Device(pdev);
  if (!p || !out) return FALSE;
  std::memcpy(out, &p->devmode, sizeof p->devmode);
  return TRUE;
}
