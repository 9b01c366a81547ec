/*
 * Turns the instance's gray table into a threshold matrix and makes dither patterns by comparing a
 * colour's luminance with that matrix cell by cell. SetupHalftoneScreen needs pdev->screen set
 * beforehand, and DrvDitherColor answers DCR_SOLID while there is no matrix. The outside colour
 * module is a separate path with its own load, set-up and unload. Both paths keep their results in
 * the PclPdev and free the old block before storing a new one.
 */
#include "driver/pcl/gdi/halftone.h"

#include <cstring>
#include <vector>

#include "driver/common/gdi/threshold_matrix.h"
#include "driver/core/model_data.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

// Luminance 77 R + 151 G + 28 B, over 256, from three product tables.
struct ProductTables {
  // The weights add up to 256, so white gives 255 * 256 / 256 = 255, and the largest product, 151
  // * 255 = 38505, still fits a WORD.
  WORD r[256], g[256], b[256];
  ProductTables() {
    for (int i = 0; i < 256; ++i) r[i] = static_cast<WORD>(77 * i), g[i] = static_cast<WORD>(151 * i), b[i] = static_cast<WORD>(28 * i);
  }
};
const ProductTables kProducts;

void FreeMatrix(PclPdev* pdev) {
  ze::FreeGlobalBlock(pdev->matrix);
}

}  // namespace

const GrayTable* ChooseHalftoneScreen(const PclPdev* pdev) {
  const int resolutionIndex = pdev->resolution >= 1200 ? 2 : pdev->resolution >= 600 ? 1 : 0;
  // 600 dpi on long paper gives slot 1 + 3 = 4; the line list follows the mesh list, kGraySlots
  // entries on.
  const size_t slot = resolutionIndex + (pdev->longPaper ? 3 : 0);
  const bool line = pdev->devmode.halftone.get() != 0;
  const BYTE selector = pdev->caps.graySelectors[(line ? kGraySlots : 0) + slot];
  const GrayTable* t = CommonGrayTable(selector);
  if (!t) return nullptr;
  const DWORD w = t->width.get(), h = t->height.get();
  if (!w || !h || w * h > sizeof t->matrix) return nullptr;
  return t;
}

BOOL SetupHalftoneScreen(PclPdev* pdev) {
  const GrayTable* screen = pdev->screen;
  if (!screen) return FALSE;
  DWORD w = screen->width.get(), h = screen->height.get();
  if (!w || !h || w * h > sizeof screen->matrix) return FALSE;
  // At 1200 dpi a class-1 resolution doubles every threshold across.
  std::vector<BYTE> source(screen->matrix, screen->matrix + w * h);
  if (pdev->resolution == 1200 && (pdev->resolutionClass & 1)) {
    // A row 10, 200 becomes 10, 10, 200, 200.
    std::vector<BYTE> doubled(2 * w * h);
    for (DWORD y = 0; y < h; ++y)
      for (DWORD x = 0; x < w; ++x) doubled[y * 2 * w + 2 * x] = doubled[y * 2 * w + 2 * x + 1] = source[y * w + x];
    source.swap(doubled);
    w *= 2;
  }
  // This changes the instance's DEVMODE copy, so it must come before the tones are read below, and
  // later readers see the new values too.
  if (pdev->devmode.colorFlag.get() & 0x2) {
    pdev->devmode.contrast.set(255);
    pdev->devmode.darkness.set(0);
  }
  const DWORD rotation = !pdev->rotated ? 0 : pdev->devmode.zero428.get() < 0 ? 1 : 2;
  // A turned matrix has the source's rows as its columns.
  pdev->matrixWidth = rotation ? h : w;
  pdev->matrixHeight = rotation ? w : h;
  FreeMatrix(pdev);
  // GPTR zero-fills the block: when toneX is out of range no thresholds are built, no luminance is
  // below 0, and every dither pattern comes out white.
  pdev->matrix = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(w) * h));
  if (!pdev->matrix) return FALSE;
  // The tones are read unsigned: a negative one is above 255, no curve.
  const DWORD toneX = static_cast<WORD>(pdev->devmode.darkness.get());
  const DWORD toneY = static_cast<WORD>(pdev->devmode.contrast.get());
  if (toneX < 256)
    BuildThresholdMatrix(toneX, toneY, screen->ramp, {w, h}, source.data(), {pdev->matrixWidth, pdev->matrixHeight},
                         pdev->matrix, (pdev->devmode.optionBits424.get() & 0x4) ? TRUE : FALSE, rotation);
  return TRUE;
}

ULONG DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* pattern) {
  auto* pdev = reinterpret_cast<PclPdev*>(dhpdev);
  if (!ValidPdev(pdev) || !pdev->raster || !pattern || !pdev->matrix) return DCR_SOLID;
  const DWORD w = pdev->matrixWidth, h = pdev->matrixHeight;
  // Red is the low byte. Pure red gives 77 * 255 / 256 = 76, so it is dark only where the
  // threshold is 77 or more.
  const DWORD y = (kProducts.r[rgb & 0xFF] + kProducts.g[(rgb >> 8) & 0xFF] + kProducts.b[(rgb >> 16) & 0xFF]) / 256;
  const bool mono = mode == DM_MONOCHROME;
  const DWORD stride = mono ? (w + 31) / 32 * 4 : (24 * w + 31) / 32 * 4;
  BYTE* out = reinterpret_cast<BYTE*>(pattern);
  // The caller's buffer must hold stride * h bytes. Zero means light in the 1-bit form but black
  // in the 24-bit one, so the loop sets dark cells in the first and light cells in the second.
  std::memset(out, 0, static_cast<size_t>(stride) * h);
  for (DWORD row = 0; row < h; ++row) {
    BYTE* line = out + static_cast<size_t>(row) * stride;
    for (DWORD col = 0; col < w; ++col) {
      const bool dark = y < pdev->matrix[row * w + col];
      if (mono) {
        if (dark) line[col / 8] |= static_cast<BYTE>(0x80 >> (col % 8));
      } else if (!dark) {
        line[3 * col] = line[3 * col + 1] = line[3 * col + 2] = 0xFF;
      }
    }
  }
  return DCR_DRIVER;
}

BOOL LoadDitherModule(PclPdev* pdev) {
  UnloadDitherModule(pdev);
  HMODULE m = LoadLibraryW(u"\\SPOOL\\DRIVERS\\W32X86\\1\\ZEPCOLOR.DLL");
  if (!m) m = LoadLibraryW(u"ZEPCOLOR.DLL");
  if (!m) return FALSE;
  pdev->colourModule = m;
  pdev->initDitherMode = ze::ProcAddress<PFN_InitDitherMode>(m, "InitDitherMode");
  pdev->makeDitherPatternTable =
      ze::ProcAddress<PFN_MakeDitherPatternTable>(m, "MakeDitherPatternTable");
  pdev->makeDDBitmap = ze::ProcAddress<PFN_MakeDDBitmap>(m, "MakeDDBitmap");
  pdev->extractBlackPlane = ze::ProcAddress<PFN_ExtractBlackPlane>(m, "ExtractBlackPlane");
  // A module lacking one of the four entries is dropped whole, so a bound initDitherMode implies
  // the other three.
  if (!pdev->initDitherMode || !pdev->makeDitherPatternTable || !pdev->makeDDBitmap || !pdev->extractBlackPlane) {
    UnloadDitherModule(pdev);
    return FALSE;
  }
  return InitDitherModule(pdev);
}

BOOL InitDitherModule(PclPdev* pdev) {
  if (!pdev->initDitherMode) return FALSE;
  const WORD params[14] = {3, 1, 1, 1, 300, 300, 1, 2, 0, 2, 0, static_cast<WORD>(pdev->sheetWidth), 0, 3};
  std::memcpy(pdev->colourParams, params, sizeof params);
  DWORD size = 0;
  // The first call has no work area and only fetches the size; the second fills the block. The
  // parameters carry sheetWidth, so it must be set before this runs.
  pdev->initDitherMode(nullptr, pdev->colourParams, &size);
  ze::FreeGlobalBlock(pdev->ditherWork);
  pdev->ditherWork = static_cast<BYTE*>(GlobalAlloc(GPTR, size ? size : 1));
  if (!pdev->ditherWork) return FALSE;
  pdev->initDitherMode(pdev->ditherWork, pdev->colourParams, &size);
  return TRUE;
}

// LoadDitherModule also calls this with nothing loaded. The entries point into the library and are
// cleared with it; InitDitherModule then returns FALSE.
void UnloadDitherModule(PclPdev* pdev) {
  ze::FreeGlobalBlock(pdev->ditherWork);
  if (pdev->colourModule) FreeLibrary(pdev->colourModule);
  pdev->colourModule = nullptr;
  pdev->initDitherMode = nullptr;
  pdev->makeDDBitmap = nullptr;
  pdev->makeDitherPatternTable = nullptr;
  pdev->extractBlackPlane = nullptr;
}
