#pragma once
// The printer data the graphics module reads and the three modules it binds
// at run time: the colour module, the super-colour data it hands on, and
// the JBIG encoder. Modules load from the driver folder or the loader's own
// folders, by bare file name only.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

// The colour module's entry points, in the order they are bound.
enum ColourEntry {
  kCopyColorTransformMToH, kFreeColorTransform, kTranslateColors, kTranslateRGBBitmapBits,
  kTranslateRGBBitmapToBinary, kTranslateStretchRGBBitmapToBinary, kTranslateStretchRGBBitmapToGrayBinary,
  kTranslateRGBBitmapBitsToCMYK, kColourEntries
};
enum SuperColourEntry { kTranslateRGBBitmapBitsSC, kTranslateRGBBitmapToBinarySC, kTranslateStretchRGBBitmapToBinarySC };

// The plane description handed to the halftoning calls.
struct StrataPlaneSet {
  DWORD width;
  DWORD height;
  DWORD rowBytes;
  DWORD planeCount;
  DWORD bitsPerPixel;
  DWORD reserved;
  BYTE* planes[4];
};
static_assert(sizeof(StrataPlaneSet) == 56);

// The 40-byte bitmap header of a band handed to the colour module.
struct StrataBitmapHeader {
  DWORD size;  // 40
  LONG width;
  LONG height;  // negative: top-down
  WORD planes;
  WORD bitCount;
  DWORD compression;
  DWORD imageSize;
  LONG xPelsPerMeter, yPelsPerMeter;
  DWORD colorsUsed, colorsImportant;
};
static_assert(sizeof(StrataBitmapHeader) == 40);

struct ScreenSet;
// A null transform handle asks the colour module for its own conversion.
typedef HANDLE(WINAPI* PFN_CopyColorTransformMToH)(const void* block);
typedef HANDLE(WINAPI* PFN_FreeColorTransform)(HANDLE transform);
typedef DWORD(WINAPI* PFN_TranslateStretchToBinary)(HANDLE transform, const BYTE* bits, const StrataBitmapHeader* info,
                                                    const RECTL* source, const RECTL* destination,
                                                    StrataPlaneSet* planes, const RECTL* clip, const ScreenSet* screens,
                                                    DWORD reserved);
typedef DWORD(WINAPI* PFN_TranslateStretchToBinarySC)(HANDLE transform, const BYTE* bits, const StrataBitmapHeader* info,
                                                      const RECTL* source, const RECTL* destination,
                                                      StrataPlaneSet* planes, const RECTL* clip,
                                                      const ScreenSet* screens, DWORD reserved, HMODULE superColour);

void ReadStrataPrinterData(StrataPdev* pdev);
BOOL LoadColorModules(StrataPdev* pdev);
BOOL LoadStrataJbigModule(StrataPdev* pdev);
void FreeStrataJbigModule(StrataPdev* pdev);
void UnloadColorModules(StrataPdev* pdev);
void FreeColorTransformBlobs(StrataPdev* pdev);
// The module `name` (a bare file name) from the driver folder, else by the
// loader's own search.
HMODULE LoadStrataModule(LPCWSTR name);
