#pragma once
// The surface the engine draws on: a device surface whose drawing comes
// back to this module (vector), or a 24-bit band bitmap in the module's
// memory that the engine renders one band at a time (raster).

#include "driver/pcl/gdi/pdev.h"

// Band bitmaps larger than this are not attempted (a long page at 1200 dpi
// would pass 2^31 bytes in one band).
constexpr ULONGLONG kMaxBandBytes = 0x7FFFFFFF;

HSURF PclEnableDeviceSurface(PclPdev* pdev);
HSURF PclEnableBandSurface(PclPdev* pdev);
void PclDisableBandSurface(PclPdev* pdev);
HSURF DrvEnableSurface(DHPDEV dhpdev);
VOID DrvDisableSurface(DHPDEV dhpdev);
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin);

constexpr FLONG kDeviceSurfaceHooks = 0x24FB;
constexpr FLONG kBandSurfaceHooks = 0x43B;
