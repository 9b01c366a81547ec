#pragma once
// Drawn pixels into the ink-plane blocks of the stream: the banding model's
// 24-bit bands through the colour module into one- or two-bit planes (or,
// with n-up, into whole-sheet planes), and the device-surface model's page
// planes at the end of a page.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "driver/strata/gdi/modules.h"
#include "platform/gdi/engine.h"

BOOL OutputStrataBand(SURFOBJ* band, BOOL final);
BOOL ConvertBandToPlanes(StrataPdev* pdev, SURFOBJ* band);
BOOL ConvertBandToTwoBitPlanes(StrataPdev* pdev, SURFOBJ* band);
DWORD ConvertBandToPagePlanes(StrataPdev* pdev, SURFOBJ* band, BOOL* sheetComplete);
BOOL OutputStrataNupSheet(StrataPdev* pdev);
BOOL OutputStrataDevicePage(SURFOBJ* surface);
BOOL WriteStrataPagePlanes(StrataPdev* pdev);
void RemoveProcessBlack(StrataPdev* pdev, BYTE* c, BYTE* m, BYTE* y, BYTE* k, DWORD bytes);
BOOL PagePlanesBlank(const StrataPdev* pdev, const BYTE* c, const BYTE* m, const BYTE* y, const BYTE* k, DWORD bytes);
// One row of two-bit pixels (four a byte) into its bit-0 and bit-1 lines.
void SplitTwoBitRow(const BYTE* row, DWORD rowBytes, BYTE* bit0, BYTE* bit1);
// The colour module's conversion of 24-bit top-down pixels into the plane
// set, with the job's transform and screens (colour or black-only).
DWORD TranslateToPlanes(StrataPdev* pdev, const BYTE* bits, LONG stridePixels, LONG width, LONG rows,
                        const RECTL& dst, StrataPlaneSet& set, const RECTL& clip);
