#pragma once
// The raster road's halftone: a threshold matrix from the model's screen,
// shaped by the DEVMODE's tone values, the engine's dither patterns, and the
// outside colour module that makes the colour planes.

#include "driver/pcl/gdi/pdev.h"

// The model's screen for the instance's resolution and paper: the gray
// table named by the selector of slot (resolution index + 3 x long paper)
// of the mesh list (DEVMODE halftone 0) or the line list. Null when the
// selector names no table, or the table's sides are 0 or its matrix would
// not fit the 256 bytes it has.
const GrayTable* ChooseHalftoneScreen(const PclPdev* pdev);
BOOL SetupHalftoneScreen(PclPdev* pdev);

// 1 when the driver made the pattern (raster instances), else 0. Mode 2
// (monochrome) makes 1-bit rows, (width + 31) / 32 x 4 bytes each, a bit
// set where the colour is darker than the cell's level; any other mode the
// same cells as 24-bit pixels (black or white) for the 24-bit band surface,
// (24 x width + 31) / 32 x 4 bytes a row. The area is cleared first.
ULONG DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* pattern);

BOOL LoadDitherModule(PclPdev* pdev);
BOOL InitDitherModule(PclPdev* pdev);
void UnloadDitherModule(PclPdev* pdev);

#define DM_MONOCHROME 2u
#define DCR_SOLID 0u
#define DCR_DRIVER 1u
