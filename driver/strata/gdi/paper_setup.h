#pragma once
// What the device is, told to the engine (GDIINFO, DEVINFO, the palette),
// and the page geometry of the job's paper: its record, the page turn, the
// printable extents in device pixels, the logical page and surface of plain
// pages, n-up cells, booklets and posters, and the room a gutter takes.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// FALSE when the model has no record for the paper, or one without a
// printable area.
BOOL SetupStrataPaper(StrataPdev* pdev);
// A record for the DEVMODE's custom width and length (kept within the
// model's custom-size limits).
void ApplyCustomPaperSize(StrataPdev* pdev, PaperRow* record, StrataPaperSize* size);
void ApplyPaperOrientation(StrataPdev* pdev);

void BuildStrataGdiInfo(StrataPdev* pdev, GDIINFO* info, const PaperRow* record, BOOL fit);
LONG ComputeStrataGdiInfo(StrataPdev* pdev, GDIINFO* a, GDIINFO* b, LONG physicalLength);
// At most 320 bytes of the caller's GDIINFO are read and written.
void FillStrataGdiInfo(StrataPdev* pdev, ULONG size, ULONG* info);
// At most `size` bytes of DEVINFO are written. FALSE when no palette.
BOOL FillStrataDevInfo(StrataPdev* pdev, ULONG size, DEVINFO* info, LPCWSTR defaultFont);
