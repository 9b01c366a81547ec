#pragma once
// The device's life: enabling (the model data, the job's DEVMODE from the
// model default and the caller's, the paper and geometry, the screens, what
// the engine is told), completion, reset from an old device, release.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

StrataPdev* StrataEnablePdev(const DEVMODEW* dm, ULONG patterns, HSURF* patternArray, ULONG gdiInfoSize,
                             ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, LPCWSTR deviceName,
                             HANDLE printer);
BOOL StrataInitPdev(StrataPdev* pdev, const DEVMODEW* dm, LPCWSTR driverName, LPCWSTR deviceName);
// What follows the merge: the device's finisher bit, resolution, the
// DEVMODE's fix-ups, the paper and the plane geometry (modelCaps set).
BOOL StrataSetUpJob(StrataPdev* pdev);
BOOL StrataResetPdev(StrataPdev* oldPdev, StrataPdev* newPdev);
void StrataCompletePdev(StrataPdev* pdev, HDEV engine);
void StrataDisablePdev(StrataPdev* pdev);
void StrataFreePdev(StrataPdev* pdev);

// The driver folder, from the first device's driver information.
LPCWSTR StrataDriverDirectory();
