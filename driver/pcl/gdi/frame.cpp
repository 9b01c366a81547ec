/*
 * Stands between the GDI engine and the driver's own drawing code. The engine receives a table of
 * entry points when the driver is enabled and makes its page, drawing and font calls through it.
 * Twenty of the thirty entries run their body under a guard that holds a failure value of the
 * entry's return type, while the others forward directly. Entries whose work depends on the kind
 * of instance look it up from the surface or handle and choose the raster or the vector body. The
 * default glyph set is created at enabling, shared through an accessor and freed at process
 * detach.
 */
#include "driver/pcl/gdi/frame.h"

#include <atomic>

#include "driver/common/gdi/module_entries.h"
#include "driver/core/exception_report.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/brushes.h"
#include "driver/pcl/gdi/escapes.h"
#include "driver/pcl/gdi/halftone.h"
#include "driver/pcl/gdi/pdev_lifecycle.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/stretches.h"
#include "driver/pcl/gdi/surfaces.h"
#include "driver/pcl/gdi/vector_paths.h"
#include "driver/pcl/gdi/text.h"
#include "driver/pcl/gdi/vector_road.h"
#include "platform/module/module.h"

namespace {

// Owned by this module: DrvEnableDriver creates it once and DllMain frees it. It is null until an
// enabling has succeeded, so DefaultGlyphSet can return null.
FD_GLYPHSET* g_defaultGlyphs = nullptr;
// Engine index of the entry whose next guarded call must fault; all bits set means that none is
// armed. It is atomic so that arming it and claiming it in Guard cannot race between threads.
std::atomic<ULONG> g_fault{~0u};

// Pairs the engine's table index, which the fault injection also compares, with the entry's own
// number. The numbers run from 101 to 120, and no two guarded entries share one.
struct GuardId {
  ULONG index;
  int id;
};

// The guard's event category is the engine index + 1.
template <typename R, typename Body>
R Guard(GuardId g, R failure, Body&& body) {
  // The added 1 keeps the category off zero: INDEX_DrvEnablePDEV is 0 in the engine's numbering
  // and gets category 1.
  return GuardedEntry(static_cast<WORD>(g.index + 1), g.id, failure, [&]() -> R {
    ULONG expected = g.index;
    // The exchange disarms the fault in the same step that recognises it, so one arming faults one
    // call. The index is copied to a local first because a failed exchange overwrites that
    // variable with the value it found. The raise sits inside the guarded body, so the guard meets
    // it as it would a real access violation.
    if (g_fault.compare_exchange_strong(expected, ~0u)) RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return body();
  });
}

// The surface carries the handle this module gave it.
bool HasDriverSurface(SURFOBJ* so) { return so && so->dhsurf; }

DHPDEV WINAPI EnablePdev(DEVMODEW* dm, LPWSTR logAddress, ULONG patterns, HSURF* patternArray, ULONG gdiInfoSize,
                         ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, LPWSTR deviceName,
                         HANDLE printer) {
  return Guard<DHPDEV>({INDEX_DrvEnablePDEV, 101}, nullptr, [&] {
    (void)logAddress;
    // The instance pointer itself is the handle given to the engine, which passes it back in later
    // calls; ResetPdev casts it back to PclPdev.
    return reinterpret_cast<DHPDEV>(PclEnablePdev(dm, deviceName, patterns, patternArray, gdiInfoSize, gdiInfo,
                                                  devInfoSize, devInfo, engine, printer));
  });
}

BOOL WINAPI ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
  return Guard<BOOL>({INDEX_DrvResetPDEV, 103}, FALSE, [&] {
    auto* o = reinterpret_cast<PclPdev*>(oldPdev);
    auto* n = reinterpret_cast<PclPdev*>(newPdev);
    // Both handles are checked before a field of either is read. The raster or vector choice then
    // comes from the old instance alone.
    if (!ValidPdev(o) || !ValidPdev(n)) return FALSE;
    return o->raster ? PclResetPdevRaster(o, n) : PclResetPdevVector(o, n);
  });
}

VOID WINAPI DisablePdev(DHPDEV p) {
  // Guard has to return a value, so the entries without a result run it as int and drop the 0.
  Guard<int>({INDEX_DrvDisablePDEV, 102}, 0, [&] {
    DrvDisablePDEV(p);
    return 0;
  });
}

HSURF WINAPI EnableSurface(DHPDEV p) {
  return Guard<HSURF>({INDEX_DrvEnableSurface, 104}, nullptr, [&] { return DrvEnableSurface(p); });
}

VOID WINAPI DisableSurface(DHPDEV p) {
  Guard<int>({INDEX_DrvDisableSurface, 105}, 0, [&] {
    DrvDisableSurface(p);
    return 0;
  });
}

BOOL WINAPI StartPage(SURFOBJ* so) {
  return Guard<BOOL>({INDEX_DrvStartPage, 108}, FALSE, [&]() -> BOOL {
    PclPdev* p = PdevOfSurface(so);
    if (!p) return FALSE;
    // Vector pages start in their own function; the rest of this body is the whole page start of a
    // raster instance.
    if (!p->raster) return PclStartPageVector(so);
    // After a failed write the page is refused before the counters move, so a refused page changes
    // neither pageCount nor nupCell.
    if (p->status & kStatusWriteFailed) return FALSE;
    ++p->pageCount;
    // Bit 0 of nupMode means that several pages share a sheet, so each started page moves on by
    // one cell.
    if (p->nupMode & 1) ++p->nupCell;
    p->groupsDone = 0;
    return TRUE;
  });
}

BOOL WINAPI StartDoc(SURFOBJ* so, LPWSTR name, DWORD jobId) {
  return Guard<BOOL>({INDEX_DrvStartDoc, 106}, FALSE, [&] { return PclStartDoc(so, name, jobId); });
}

BOOL WINAPI SendPage(SURFOBJ* so) {
  return Guard<BOOL>({INDEX_DrvSendPage, 109}, FALSE, [&]() -> BOOL {
    PclPdev* p = PdevOfSurface(so);
    if (!p) return FALSE;
    if (p->raster) return PclSendPageRaster(so);
    // A vector page whose surface has no driver handle sends nothing and still reports success.
    // Raster pages have left by now and do not depend on that handle.
    return HasDriverSurface(so) ? PclSendPageVector(so) : TRUE;
  });
}

BOOL WINAPI EndDoc(SURFOBJ* so, FLONG flags) {
  return Guard<BOOL>({INDEX_DrvEndDoc, 107}, FALSE, [&]() -> BOOL {
    PclPdev* p = PdevOfSurface(so);
    (void)flags;
    if (!p) return FALSE;
    // The same early success as in SendPage. It returns before the unload below, so the image
    // module is left alone for such a surface.
    if (!p->raster && !HasDriverSurface(so)) return TRUE;
    // The unload serves both kinds of instance and comes before either end-of-document body runs.
    if (p->devmode.colorOutput.get() == 1 && p->devmode.superColor.get()) UnloadImageModule(p);
    return p->raster ? PclEndDocRaster(so) : PclEndDocVector(so);
  });
}

// These two forward without the guard, as do DrawEscape, DitherColor, CompletePdev and the font
// queries. A fault armed for one of their indexes stays armed, because only Guard looks at it.
BOOL WINAPI StartBanding(SURFOBJ* so, POINTL* origin) { return DrvStartBanding(so, origin); }
BOOL WINAPI NextBand(SURFOBJ* so, POINTL* origin) { return DrvNextBand(so, origin); }

ULONG WINAPI Escape(SURFOBJ* so, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // The failure value 0 is also what an escape answers for a code it does not support.
  return Guard<ULONG>({INDEX_DrvEscape, 119}, 0, [&] { return DrvEscape(so, code, inSize, in, outSize, out); });
}

ULONG WINAPI DrawEscape(SURFOBJ* so, ULONG code, void* clip, RECTL* rect, ULONG size, PVOID in) {
  return DrvDrawEscape(so, code, clip, rect, size, in);
}

ULONG WINAPI DitherColor(DHPDEV p, ULONG mode, ULONG rgb, ULONG* pattern) { return DrvDitherColor(p, mode, rgb, pattern); }

VOID WINAPI CompletePdev(DHPDEV p, HDEV engine) { DrvCompletePDEV(p, engine); }

#define ZE_GUARDED_FALSE(name, index, id, ...)                                                   \
  BOOL WINAPI name(__VA_ARGS__) {                                                                \
    return Guard<BOOL>({index, id}, FALSE, [&] { return FALSE; });                              \
  }
#undef ZE_GUARDED_FALSE

BOOL WINAPI StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjust, POINTL* halftone, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint,
                       ULONG mode) {
  return Guard<BOOL>({INDEX_DrvStretchBlt, 112}, FALSE, [&] {
    return PclStretchBlt(target, source, mask, clip, xlate, adjust, halftone, dest, sourceRect, maskPoint, mode);
  });
}

BOOL WINAPI StretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          COLORADJUSTMENT* adjust, POINTL* halftone, RECTL* dest, RECTL* sourceRect,
                          POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  return Guard<BOOL>({INDEX_DrvStretchBltROP, 113}, FALSE, [&] {
    return PclStretchBltROP(target, source, mask, clip, xlate, adjust, halftone, dest, sourceRect, maskPoint, mode,
                            brush, rop4);
  });
}

// Paths: raster pages draw them into the band with the engine; vector
// pages send HP-GL/2. A complex clip under winding fill is left to the
// engine, which breaks it down.
BOOL WINAPI StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                       POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  return Guard<BOOL>({INDEX_DrvStrokePath, 115}, FALSE, [&]() -> BOOL {
    PclPdev* p = PdevOfSurface(so);
    // The clip is clamped before the road is chosen, so both bodies below see the clamped one.
    // Without an instance it is passed on as it came.
    if (p) ClampScaledClip(p, so, clip);
    // Raster drawing goes to the band's surface object when there is one and otherwise to the
    // surface of the call. A call without an instance falls through to the vector function.
    if (p && p->raster)
      return EngStrokePath(p->bandObject ? p->bandObject : so, path, clip, xform, brush, brushOrigin, line, mix);
    return PclStrokePath(so, path, clip, xform, brush, brushOrigin, line, mix);
  });
}

BOOL WINAPI FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                     FLONG options) {
  return Guard<BOOL>({INDEX_DrvFillPath, 116}, FALSE, [&]() -> BOOL {
    // This stands before the instance lookup, so it holds for raster and vector pages alike and
    // leaves the clip unclamped. A complex clip under alternate fill carries on below.
    if (clip && clip->iDComplexity == DC_COMPLEX && (options & FP_WINDINGMODE)) return FALSE;
    PclPdev* p = PdevOfSurface(so);
    if (p) ClampScaledClip(p, so, clip);
    if (p && p->raster)
      return EngFillPath(p->bandObject ? p->bandObject : so, path, clip, brush, brushOrigin, mix, options);
    return PclFillPath(so, path, clip, brush, brushOrigin, mix, options);
  });
}

BOOL WINAPI StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                              LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  return Guard<BOOL>({INDEX_DrvStrokeAndFillPath, 117}, FALSE, [&]() -> BOOL {
    PclPdev* p = PdevOfSurface(so);
    if (p) ClampScaledClip(p, so, clip);
    if (p && p->raster)
      return EngStrokeAndFillPath(p->bandObject ? p->bandObject : so, path, clip, xform, stroke, line, fill,
                                  brushOrigin, mix, options);
    return PclStrokeAndFillPath(so, path, clip, xform, stroke, line, fill, brushOrigin, mix, options);
  });
}

BOOL WINAPI BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                   POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  return Guard<BOOL>({INDEX_DrvBitBlt, 110}, FALSE, [&] {
    return PclBitBlt(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  });
}

BOOL WINAPI CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                     POINTL* sourcePoint) {
  return Guard<BOOL>({INDEX_DrvCopyBits, 111}, FALSE,
                     [&] { return PclCopyBits(target, source, clip, xlate, dest, sourcePoint); });
}

BOOL WINAPI RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                         ULONG style) {
  return Guard<BOOL>({INDEX_DrvRealizeBrush, 120}, FALSE, [&]() -> BOOL {
    // Any nonzero result reaches the engine as plain TRUE.
    return PclRealizeBrush(brush, target, pattern, mask, xlate, style) != 0;
  });
}

BOOL WINAPI Paint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  return Guard<BOOL>({INDEX_DrvPaint, 118}, FALSE, [&]() -> BOOL {
    PclPdev* p = PdevOfSurface(target);
    // The surface type is read only after an instance was found for the surface. Device-managed
    // surfaces of vector instances take the driver's body; raster pages and bitmap surfaces are
    // painted by the engine.
    if (p && !p->raster && target->iType == STYPE_DEVICE) return PclPaintVector(target, clip, brush, brushOrigin, mix);
    return EngPaint(target, clip, brush, brushOrigin, mix);
  });
}

BOOL WINAPI TextOut(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                    BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) {
  return Guard<BOOL>({INDEX_DrvTextOut, 114}, FALSE, [&] {
    return PclTextOut(s, text, font, clip, extra, opaque, fore, opaqueBrush, origin, mix);
  });
}

PVOID WINAPI QueryFont(DHPDEV p, ULONG_PTR file, ULONG face, ULONG_PTR* id) { return PclQueryFont(p, file, face, id); }
PVOID WINAPI QueryFontTree(DHPDEV p, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) {
  return PclQueryFontTree(p, file, face, mode, id);
}
LONG WINAPI QueryFontData(DHPDEV p, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer, ULONG size) {
  return PclQueryFontData(p, font, mode, glyph, data, buffer, size);
}
ULONG WINAPI GetGlyphMode(DHPDEV p, FONTOBJ* font) { return PclGetGlyphMode(p, font); }
BOOL WINAPI QueryAdvanceWidths(DHPDEV p, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count) {
  return PclQueryAdvanceWidths(p, font, mode, glyphs, widths, count);
}

template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));  // the engine casts each back to its own type
}

DRVFN* Table() {
  // The size is fixed by kDdiEntries. A row too many does not compile, but a row too few leaves a
  // zeroed one at the end, which reads as index 0, INDEX_DrvEnablePDEV, with a null function; the
  // constant and the list must change together. The order of the rows is free, since each carries
  // its own index.
  static DRVFN table[kDdiEntries] = {
      {INDEX_DrvEnablePDEV, Fn(EnablePdev)},       {INDEX_DrvResetPDEV, Fn(ResetPdev)},
      {INDEX_DrvCompletePDEV, Fn(CompletePdev)},   {INDEX_DrvDisablePDEV, Fn(DisablePdev)},
      {INDEX_DrvEnableSurface, Fn(EnableSurface)}, {INDEX_DrvDisableSurface, Fn(DisableSurface)},
      {INDEX_DrvDitherColor, Fn(DitherColor)},     {INDEX_DrvStartPage, Fn(StartPage)},
      {INDEX_DrvStartDoc, Fn(StartDoc)},           {INDEX_DrvSendPage, Fn(SendPage)},
      {INDEX_DrvEndDoc, Fn(EndDoc)},               {INDEX_DrvStartBanding, Fn(StartBanding)},
      {INDEX_DrvNextBand, Fn(NextBand)},           {INDEX_DrvBitBlt, Fn(BitBlt)},
      {INDEX_DrvStretchBlt, Fn(StretchBlt)},       {INDEX_DrvStretchBltROP, Fn(StretchBltROP)},
      {INDEX_DrvRealizeBrush, Fn(RealizeBrush)},   {INDEX_DrvCopyBits, Fn(CopyBits)},
      {INDEX_DrvStrokePath, Fn(StrokePath)},       {INDEX_DrvFillPath, Fn(FillPath)},
      {INDEX_DrvStrokeAndFillPath, Fn(StrokeAndFillPath)}, {INDEX_DrvTextOut, Fn(TextOut)},
      {INDEX_DrvQueryFont, Fn(QueryFont)},         {INDEX_DrvQueryFontTree, Fn(QueryFontTree)},
      {INDEX_DrvQueryFontData, Fn(QueryFontData)}, {INDEX_DrvEscape, Fn(Escape)},
      {INDEX_DrvDrawEscape, Fn(DrawEscape)},       {INDEX_DrvPaint, Fn(Paint)},
      {INDEX_DrvGetGlyphMode, Fn(GetGlyphMode)},   {INDEX_DrvQueryAdvanceWidths, Fn(QueryAdvanceWidths)},
  };
  return table;
}

}  // namespace

const FD_GLYPHSET* DefaultGlyphSet() { return g_defaultGlyphs; }
// Holds one index at a time: arming again before the first fault has fired replaces it.
void InjectEntryFault(ULONG engineIndex) { g_fault = engineIndex; }

BOOL WINAPI DllMain(HMODULE module, DWORD reason, LPVOID) {
  return ze::NoExceptionOut<BOOL>(TRUE, [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      GdiModuleAttach(module);
      DriverModuleAttach(module, {u"ZEBJ", u"ZEBJ_UM", u"ZEBJ.DAT", ModelDataReader::kGraphics});
    } else if (reason == DLL_PROCESS_DETACH) {
      // Teardown runs in the reverse order of the attach calls. Thread notifications match neither
      // branch and just return TRUE.
      DriverModuleDetach();
      GdiModuleDetach();
      FreeGlyphSetCache();
      // The set came from EngComputeGlyphSet, so it is released with EngFreeMem. Clearing the
      // pointer keeps the accessor from handing out freed memory.
      if (g_defaultGlyphs) EngFreeMem(g_defaultGlyphs);
      g_defaultGlyphs = nullptr;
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
    // When filling the engine's structure is refused, no glyph set is made.
    if (!FillDriverEnableData(engineVersion, size, data, kDdiEntries, Table())) return FALSE;
    // A repeated enabling reuses the set made by the first. If it cannot be made, enabling fails
    // although the structure has already been filled.
    if (!g_defaultGlyphs) g_defaultGlyphs = EngComputeGlyphSet(0, 0, 256);
    return g_defaultGlyphs != nullptr;
  });
}

VOID WINAPI DrvDisableDriver() {
  ze::NoExceptionOut([&] {
    // The 1 is a nonnull marker and not an address, so it must not be dereferenced; the callback
    // ignores its argument and frees the model table. The default glyph set is not touched here
    // and lasts until process detach.
    void* slot = reinterpret_cast<void*>(1);
    ReleaseGdiModuleBlock(&slot, [](void*) { FreeModelTable(); });
  });
}
