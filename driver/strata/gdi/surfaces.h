#pragma once
// The drawing surfaces of both models and the walk over the bands of a page:
// in the banding model the engine draws 24-bit bands into a bitmap of the
// device's own; in the device-surface model the driver's entry points draw
// straight into whole-page ink planes.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

HSURF StrataEnableSurface(StrataPdev* pdev);
void StrataDisableSurface(StrataPdev* pdev);
BOOL StrataStartBanding(StrataPdev* pdev, POINTL* origin);
BOOL StrataNextBand(StrataPdev* pdev, SURFOBJ* surface, POINTL* origin);
BOOL FinishStrataBand(SURFOBJ* band);
BOOL FillBandWhite(SURFOBJ* band, const RECTL* rect, ULONG colour);
void FreePagePlanes(StrataPdev* pdev);
// The page-plane factor of the model (lines and bytes beyond one bit a pixel).
DWORD StrataPlaneFactor(const StrataPdev* pdev, bool banding);
// The sheet bookkeeping of a page start (both models).
void StrataSheetBookkeeping(StrataPdev* pdev, bool deviceModel);

// The hooks the band bitmap and the device surfaces are associated with.
constexpr FLONG kBandHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                             HOOK_COPYBITS | HOOK_STRETCHBLTROP;
constexpr FLONG kDeviceHooks = kBandHooks | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH;
static_assert(kBandHooks == 0x243B && kDeviceHooks == 0x24FB);

// Tests: the next `count` band allocations fail.
void FailStrataBandAllocations(ULONG count);
