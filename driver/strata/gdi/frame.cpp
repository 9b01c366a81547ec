/*
 * Joins the print engine to the drawing, document and escape code of this module. Loading the
 * module sets up its shared state, and DrvEnableDriver then hands the engine a table of entries.
 * Each entry turns the engine's handle into a device where needed and passes its arguments on,
 * inside a wrapper that stops exceptions. DrvDisableDriver and the unloading of the module release
 * the model table, so that release has to bear being run more than once.
 */
#include "driver/strata/gdi/frame.h"

#include <cstring>

#include "driver/common/gdi/module_entries.h"
#include "driver/core/module_state.h"
#include "driver/strata/gdi/blits.h"
#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/document.h"
#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/lines.h"
#include "driver/strata/gdi/pdev_lifecycle.h"
#include "driver/strata/gdi/surfaces.h"
#include "driver/strata/gdi/text.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/base/exceptions.h"
#include "platform/module/module.h"

namespace {

// Gives null for a handle that is not a valid device, so a function called with the result must
// cope with null.
StrataPdev* Device(DHPDEV p) {
  auto* d = reinterpret_cast<StrataPdev*>(p);
  return ValidPdev(d) ? d : nullptr;
}

DHPDEV WINAPI EnablePdev(DEVMODEW* dm, LPWSTR, ULONG patterns, HSURF* patternArray, ULONG gdiInfoSize, ULONG* gdiInfo,
                         ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, LPWSTR deviceName, HANDLE printer) {
  // The engine keeps the returned pointer as its device handle and passes it back to the entries
  // below, which cast it to StrataPdev again.
  return reinterpret_cast<DHPDEV>(StrataEnablePdev(dm, patterns, patternArray, gdiInfoSize, gdiInfo, devInfoSize,
                                                   devInfo, engine, deviceName, printer));
}
BOOL WINAPI ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
  // Both handles are cast without the check in Device, as are those of the complete, disable and
  // dither entries.
  return StrataResetPdev(reinterpret_cast<StrataPdev*>(oldPdev), reinterpret_cast<StrataPdev*>(newPdev));
}
VOID WINAPI CompletePdev(DHPDEV p, HDEV engine) { StrataCompletePdev(reinterpret_cast<StrataPdev*>(p), engine); }
VOID WINAPI DisablePdev(DHPDEV p) { StrataDisablePdev(reinterpret_cast<StrataPdev*>(p)); }

ULONG WINAPI DrawEscape(SURFOBJ*, ULONG code, void*, RECTL*, ULONG size, PVOID in) {
  // The answer comes from the code and input alone; the surface, clip and rectangle are not used.
  return DrawEscapeAnswer(code, size, in);
}

HSURF WINAPI EnableSurface(DHPDEV p) { return StrataEnableSurface(Device(p)); }
VOID WINAPI DisableSurface(DHPDEV p) { StrataDisableSurface(Device(p)); }
ULONG WINAPI Escape(SURFOBJ* s, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // The surface must be tested before its device handle is read. An invalid device arrives as
  // null, and StrataEscape answers 0 for it.
  return s ? StrataEscape(Device(s->dhpdev), code, inSize, in, outSize, out) : 0;
}
// The document and page entries pass the surface itself on, and the functions behind them look up
// its device and return FALSE if there is none.
BOOL WINAPI StartDoc(SURFOBJ* s, LPWSTR name, DWORD job) { return StrataStartDoc(s, name, job); }
BOOL WINAPI StartPage(SURFOBJ* s) { return StrataStartPage(s); }
BOOL WINAPI SendPage(SURFOBJ* s) { return StrataSendPage(s); }
BOOL WINAPI EndDoc(SURFOBJ* s, FLONG flags) { return StrataEndDoc(s, flags); }
// The banding entries hand over the device taken from the surface, so a null surface has to be
// answered here.
BOOL WINAPI StartBanding(SURFOBJ* s, POINTL* origin) { return s ? StrataStartBanding(Device(s->dhpdev), origin) : FALSE; }
BOOL WINAPI NextBand(SURFOBJ* s, POINTL* origin) { return s ? StrataNextBand(Device(s->dhpdev), s, origin) : FALSE; }

ULONG WINAPI DitherColor(DHPDEV p, ULONG mode, ULONG rgb, ULONG* out) {
  return StrataDitherColor(reinterpret_cast<StrataPdev*>(p), mode, rgb, out);
}
BOOL WINAPI RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                         ULONG hatch) {
  return StrataRealizeBrush(brush, target, pattern, mask, xlate, hatch);
}
BOOL WINAPI BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                   POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  return StrataBitBlt(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
}
BOOL WINAPI CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                     POINTL* sourcePoint) {
  return StrataCopyBits(target, source, clip, xlate, dest, sourcePoint);
}
BOOL WINAPI StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                       POINTL* maskPoint, ULONG mode) {
  return StrataStretchBlt(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode);
}
BOOL WINAPI StretchBltRop(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                          POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  // Unlike the plain stretch entry, this one also carries a brush and a raster operation.
  return StrataStretchBltROP(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint,
                             mode, brush, rop4);
}
BOOL WINAPI StrokePath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* origin,
                       LINEATTRS* line, MIX mix) {
  return StrataStrokePath(s, path, clip, xform, brush, origin, line, mix);
}
BOOL WINAPI FillPath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix, FLONG options) {
  return StrataFillPath(s, path, clip, brush, origin, mix, options);
}
BOOL WINAPI StrokeAndFillPath(SURFOBJ* s, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                              LINEATTRS* line, BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options) {
  return StrataStrokeAndFillPath(s, path, clip, xform, stroke, line, fill, origin, mix, options);
}
BOOL WINAPI Paint(SURFOBJ* s, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix) {
  return StrataPaint(s, clip, brush, origin, mix);
}
BOOL WINAPI TextOut(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                    BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) {
  return StrataTextOut(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix);
}

// No exception leaves the module through an entry: the engine sees the
// entry's failure answer (FALSE, 0, null) instead.
template <auto F>
PFN Fn() {
  // the engine casts each back to its own type
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&ze::NoExceptionEntry<F>::Call));
}

DRVFN* Table() {
  // Static, so the pointer given to the engine stays valid while the module is loaded. The size is
  // fixed by kStrataDdiEntries: an extra row does not compile, but a missing one leaves a zeroed
  // row, which reads as index 0, INDEX_DrvEnablePDEV, with a null function. Change the constant
  // together with the rows.
  static DRVFN table[kStrataDdiEntries] = {
      {INDEX_DrvEnablePDEV, Fn<EnablePdev>()},
      {INDEX_DrvResetPDEV, Fn<ResetPdev>()},
      {INDEX_DrvCompletePDEV, Fn<CompletePdev>()},
      {INDEX_DrvDisablePDEV, Fn<DisablePdev>()},
      {INDEX_DrvEnableSurface, Fn<EnableSurface>()},
      {INDEX_DrvDisableSurface, Fn<DisableSurface>()},
      {INDEX_DrvDitherColor, Fn<DitherColor>()},
      {INDEX_DrvStartPage, Fn<StartPage>()},
      {INDEX_DrvStartDoc, Fn<StartDoc>()},
      {INDEX_DrvSendPage, Fn<SendPage>()},
      {INDEX_DrvEndDoc, Fn<EndDoc>()},
      {INDEX_DrvStartBanding, Fn<StartBanding>()},
      {INDEX_DrvNextBand, Fn<NextBand>()},
      {INDEX_DrvBitBlt, Fn<BitBlt>()},
      {INDEX_DrvStretchBlt, Fn<StretchBlt>()},
      {INDEX_DrvStretchBltROP, Fn<StretchBltRop>()},
      {INDEX_DrvRealizeBrush, Fn<RealizeBrush>()},
      {INDEX_DrvCopyBits, Fn<CopyBits>()},
      {INDEX_DrvStrokePath, Fn<StrokePath>()},
      {INDEX_DrvFillPath, Fn<FillPath>()},
      {INDEX_DrvStrokeAndFillPath, Fn<StrokeAndFillPath>()},
      {INDEX_DrvTextOut, Fn<TextOut>()},
      {INDEX_DrvEscape, Fn<Escape>()},
      {INDEX_DrvDrawEscape, Fn<DrawEscape>()},
      {INDEX_DrvPaint, Fn<Paint>()},
  };
  return table;
}

}  // namespace

BOOL WINAPI DllMain(HMODULE module, DWORD reason, LPVOID) {
  // An exception here still answers TRUE, so it does not by itself make the load fail. Thread
  // notifications match neither branch and do nothing.
  return ze::NoExceptionOut<BOOL>(TRUE, [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      GdiModuleAttach(module);
      // The shared GDI state comes up first and the driver state next, before the user paper list
      // is loaded.
      DriverModuleAttach(module, {u"ZEHS", u"ZEHS_UM", u"ZEHS.DAT", ModelDataReader::kGraphics});
      StrataLoadUserPaperList();
    } else if (reason == DLL_PROCESS_DETACH) {
      // The model table and paper list are released while the module state still exists, then the
      // two attach calls are undone in reverse order.
      FreeStrataModelTable();
      StrataFreeUserPaperList();
      DriverModuleDetach();
      GdiModuleDetach();
    }
    return TRUE;
  });
}

BOOL WINAPI DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&]() -> BOOL {
    return QueryDriverInfo(query, buffer, size, needed);
  });
}

BOOL WINAPI DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&]() -> BOOL {
    // The count and the table go together, so the engine is told of exactly the rows that Table
    // holds.
    return FillDriverEnableData(engineVersion, size, data, kStrataDdiEntries, Table());
  });
}

VOID WINAPI DrvDisableDriver() {
  ze::NoExceptionOut([&] {
    // A marker, not an address: the callback ignores its argument and frees the model table
    // instead, so the 1 must never be dereferenced or freed.
    void* slot = reinterpret_cast<void*>(1);
    ReleaseGdiModuleBlock(&slot, [](void*) { FreeStrataModelTable(); });
  });
}

// Hosts and tests: the next `count` band bitmap allocations fail.
VOID WINAPI StrataFailBandAllocations(ULONG count) { FailStrataBandAllocations(count); }

// No size is passed, so the caller's buffer must hold the whole DEVMODE structure. The copy is a
// snapshot; changing it does not affect the device.
BOOL WINAPI StrataDeviceDevmode(DHPDEV pdev, BYTE* out) {
  const StrataPdev* p = Device(pdev);
  if (!p || !out) return FALSE;
  std::memcpy(out, &p->devmode, sizeof p->devmode);
  return TRUE;
}
