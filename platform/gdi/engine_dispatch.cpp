// Drawing as GDI issues it on a printer DC's surface: the module's entry when
// its device hooked the call, or always for a device surface, which the
// engine cannot draw on itself; the engine's own drawing otherwise. The
// brush is realised for the surface it is drawn on.

#include "platform/gdi/engine_internal.h"

namespace ze::gdi {

using detail::HookedEntry;

BOOL DrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  SetBrushTarget(brush, target);
  if (auto f = detail::EntryAs<PFN_DrvBitBlt>(HookedEntry(target, HOOK_BITBLT, INDEX_DrvBitBlt)))
    return f(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  return EngBitBlt(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
}

BOOL DrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                  POINTL* sourcePoint) {
  auto f = detail::EntryAs<PFN_DrvCopyBits>(HookedEntry(target, HOOK_COPYBITS, INDEX_DrvCopyBits));
  if (!f) f = detail::EntryAs<PFN_DrvCopyBits>(HookedEntry(source, HOOK_COPYBITS, INDEX_DrvCopyBits));
  if (f) return f(target, source, clip, xlate, dest, sourcePoint);
  return EngCopyBits(target, source, clip, xlate, dest, sourcePoint);
}

BOOL DrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                    POINTL* maskPoint, ULONG mode) {
  if (auto f = detail::EntryAs<PFN_DrvStretchBlt>(HookedEntry(target, HOOK_STRETCHBLT, INDEX_DrvStretchBlt)))
    return f(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode);
  return EngStretchBlt(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode);
}

BOOL DrawStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                       POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  SetBrushTarget(brush, target);
  if (auto f = detail::EntryAs<PFN_DrvStretchBltROP>(
          HookedEntry(target, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP)))
    return f(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode, brush,
             rop4);
  // A plain copy is a stretch for a module that hooked only that.
  if (rop4 == 0xCCCC) return DrawStretchBlt(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest,
                                            sourceRect, maskPoint, mode);
  return EngStretchBltROP(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint,
                          mode, brush, rop4);
}

BOOL DrawPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  SetBrushTarget(brush, target);
  if (auto f = detail::EntryAs<PFN_DrvPaint>(HookedEntry(target, HOOK_PAINT, INDEX_DrvPaint)))
    return f(target, clip, brush, brushOrigin, mix);
  return EngPaint(target, clip, brush, brushOrigin, mix);
}

}  // namespace ze::gdi
