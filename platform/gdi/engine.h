#pragma once
// The graphics engine as a printer graphics module sees it: the enable data
// and DDI function table, GDIINFO, DEVINFO and COLORINFO, palettes, surfaces
// over memory (device surfaces and top-down bitmaps over the caller's
// buffer), banding marks, the abort check and glyph sets of a code page.
// Structures keep the engine's layouts (64-bit) and are pinned.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/gdi/engine_fonts.h"

typedef struct HDEV__* HDEV;
typedef struct HSURF__* HSURF;
typedef struct DHPDEV__* DHPDEV;
typedef struct DHSURF__* DHSURF;
typedef struct HPALETTE__* HPALETTE;
typedef LONG LDECI4;
typedef ULONG FLONG;
typedef ULONG_PTR (*PFN)();

struct SIZEL {
  LONG cx;
  LONG cy;
};

#define DDI_DRIVER_VERSION_NT5 0x00030000u
#define DDI_DRIVER_VERSION_NT4 0x00020000u

struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
static_assert(sizeof(DRVFN) == 16);

struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};
static_assert(sizeof(DRVENABLEDATA) == 16);

// The engine's function indexes (DRVFN::iFunc) of the entries the drivers
// hand it.
enum DdiIndex : ULONG {
  INDEX_DrvEnablePDEV = 0,
  INDEX_DrvCompletePDEV = 1,
  INDEX_DrvDisablePDEV = 2,
  INDEX_DrvEnableSurface = 3,
  INDEX_DrvDisableSurface = 4,
  INDEX_DrvResetPDEV = 7,
  INDEX_DrvRealizeBrush = 12,
  INDEX_DrvDitherColor = 13,
  INDEX_DrvStrokePath = 14,
  INDEX_DrvFillPath = 15,
  INDEX_DrvStrokeAndFillPath = 16,
  INDEX_DrvPaint = 17,
  INDEX_DrvBitBlt = 18,
  INDEX_DrvCopyBits = 19,
  INDEX_DrvStretchBlt = 20,
  INDEX_DrvTextOut = 23,
  INDEX_DrvEscape = 24,
  INDEX_DrvDrawEscape = 25,
  INDEX_DrvQueryFont = 26,
  INDEX_DrvQueryFontTree = 27,
  INDEX_DrvQueryFontData = 28,
  INDEX_DrvSendPage = 32,
  INDEX_DrvStartPage = 33,
  INDEX_DrvEndDoc = 34,
  INDEX_DrvStartDoc = 35,
  INDEX_DrvGetGlyphMode = 37,
  INDEX_DrvFontManagement = 47,
  INDEX_DrvQueryAdvanceWidths = 53,
  INDEX_DrvStartBanding = 57,
  INDEX_DrvNextBand = 58,
  INDEX_DrvIcmCreateColorTransform = 64,
  INDEX_DrvIcmDeleteColorTransform = 65,
  INDEX_DrvGradientFill = 68,
  INDEX_DrvStretchBltROP = 69,
  INDEX_DrvPlgBlt = 70,
  INDEX_DrvAlphaBlend = 71,
  INDEX_DrvTransparentBlt = 74,
  INDEX_DrvQueryDeviceSupport = 76,
};

struct CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};
struct COLORINFO {
  CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
  LDECI4 RedGamma, GreenGamma, BlueGamma;
  LDECI4 MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye, YellowInMagentaDye, CyanInYellowDye,
      MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
  ULONG pad;
};
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulDevicePelsDPI) == 228 && offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, pHTPatA) == 280 && offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);
static_assert(sizeof(GDIINFO) == 320);

struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};
static_assert(offsetof(DEVINFO, cFonts) == 280 && offsetof(DEVINFO, hpalDefault) == 296);
static_assert(sizeof(DEVINFO) == 312);

#define GCAPS_BEZIERS 0x00000001u
#define GCAPS_DONTJOURNAL 0x00002000u
#define GCAPS_HALFTONE 0x00000010u
#define GCAPS_OPAQUERECT 0x00000100u
#define GCAPS_COLOR_DITHER 0x00000020u
#define GCAPS_MONO_DITHER 0x00000400u
#define GCAPS_DITHERONREALIZE 0x00200000u
#define DT_RASPRINTER 2u
#define BMF_1BPP 1u
#define BMF_24BPP 5u
#define BMF_TOPDOWN 0x0001u
#define STYPE_BITMAP 0u
#define STYPE_DEVICE 1u
#define PAL_RGB 0x00000004u

// Hooks of EngAssociateSurface.
#define HOOK_BITBLT 0x00000001u
#define HOOK_STRETCHBLT 0x00000002u
#define HOOK_TEXTOUT 0x00000008u
#define HOOK_PAINT 0x00000010u
#define HOOK_STROKEPATH 0x00000020u
#define HOOK_FILLPATH 0x00000040u
#define HOOK_STROKEANDFILLPATH 0x00000080u
#define HOOK_COPYBITS 0x00000400u
#define HOOK_STRETCHBLTROP 0x00002000u

struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
static_assert(offsetof(SURFOBJ, sizlBitmap) == 32 && offsetof(SURFOBJ, pvBits) == 48);
static_assert(sizeof(SURFOBJ) == 80);

// Palettes: only PAL_RGB.
HPALETTE EngCreatePalette(ULONG mode, ULONG colours, ULONG* table, FLONG red, FLONG green, FLONG blue);
BOOL EngDeletePalette(HPALETTE palette);

// A device surface: the engine draws through the driver's hooks.
HSURF EngCreateDeviceSurface(DHSURF driverSurface, SIZEL size, ULONG format);
// A bitmap of 1, 4, 8, 16, 24 or 32 bits a pixel over the caller's buffer
// (bits); when stride is 0 its rows are width x 3 bytes for BMF_24BPP and
// end on 32 bits for the others: top-down with BMF_TOPDOWN and a positive
// stride, bottom-up otherwise (a negative stride is its row size, bottom-up).
// Null without bits, or for a size of 0.
HSURF EngCreateBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits);
BOOL EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks);
SURFOBJ* EngLockSurface(HSURF surface);
VOID EngUnlockSurface(SURFOBJ* surface);
BOOL EngDeleteSurface(HSURF surface);
BOOL EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG colour);
BOOL EngMarkBandingSurface(HSURF surface);
// TRUE when the job was cancelled.
BOOL EngCheckAbort(SURFOBJ* surface);
// The glyph set of `count` codes from `first` in a code page (0: the ANSI
// code page, Windows-1252 here), one allocation freed with EngFreeMem.
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};
FD_GLYPHSET* EngComputeGlyphSet(INT codePage, INT first, INT count);
VOID EngFreeMem(PVOID memory);

namespace ze::gdi {

// The character of a code of the ANSI code page (Windows-1252 here); 0 for
// the five codes it leaves undefined.
WCHAR AnsiCodeChar(BYTE code);

// What the engine knows of a surface: its hooks, device, banding mark.
struct SurfaceState {
  FLONG hooks;
  HDEV device;
  bool banding;
  int locks;
};
bool SurfaceStateOf(HSURF surface, SurfaceState* out);
// Tests and hosts: EngCheckAbort answers TRUE from its call number `at`
// (counted from 1; 0: never).
void SetAbortAt(ULONG at);
// Tests: the next `count` surface creations fail (EngCreateBitmap and
// EngCreateDeviceSurface), after `skip` that succeed.
void FailSurfaceCreation(ULONG skip, ULONG count);
// Where the engine draws a band of a banding surface: the surface itself
// when it is a bitmap; for a device surface marked for banding, the bitmap
// its driver marked for banding on the same device. Null otherwise.
SURFOBJ* BandBitmapOf(HSURF surface);
// Live surfaces, palettes, clips, brushes, translations, paths, fonts, strings and devices (leak
// checks of tests).
ULONG LiveEngineObjects();

}  // namespace ze::gdi

// Clip, brush and translation objects, the engine's drawing and devices.
#include "platform/gdi/engine_objects.h"
