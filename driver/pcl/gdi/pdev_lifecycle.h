#pragma once
// Creation, completion, reset and release of the device instance.

#include "driver/pcl/gdi/pdev.h"
#include "platform/spooler/devmode.h"

PclPdev* PclEnablePdev(DEVMODEW* devmode, LPWSTR deviceName, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                       ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, HANDLE printer);
BOOL PclInitPdev(PclPdev* pdev, const DEVMODEW* devmode, LPCWSTR driverName);
// The settings a booklet or poster implies: a booklet two (or four) pages
// a side in its folded order, on both sides; a poster one page a side, at
// full size, without a binding margin.
void PclSettleLayout(PclPdev* pdev);
VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV engine);
BOOL PclResetPdevRaster(PclPdev* oldPdev, PclPdev* newPdev);
BOOL PclResetPdevVector(PclPdev* oldPdev, PclPdev* newPdev);
VOID DrvDisablePDEV(DHPDEV dhpdev);
void PclFreePdev(PclPdev* pdev);

// The driver's own file (set at the first instance): the module that holds
// the glyph sets.
LPCWSTR PclDriverPath();
// Printer data "Banding" (0..31, anything else 0).
