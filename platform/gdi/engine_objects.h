#pragma once
// The engine objects a graphics module draws with: clip regions (CLIPOBJ),
// brushes (BRUSHOBJ) and colour translations (XLATEOBJ); the engine's own
// drawing of what a module refuses (EngBitBlt and its kin) into 24-bpp
// bitmaps; and the engine's side of a device, the module's function table,
// through which the engine calls the hooked entries as GDI does.
// Included by engine.h; structures keep the engine's 64-bit layouts.

#include <cstddef>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

typedef ULONG ROP4;
typedef ULONG MIX;

#ifndef BMF_4BPP
#define BMF_4BPP 2u
#endif
#ifndef BMF_8BPP
#define BMF_8BPP 3u
#endif
#ifndef BMF_16BPP
#define BMF_16BPP 4u
#endif
#ifndef BMF_32BPP
#define BMF_32BPP 6u
#endif
#ifndef BMF_DONTCACHE
#define BMF_DONTCACHE 0x0004u
#endif

// Clip regions.
struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
static_assert(offsetof(CLIPOBJ, rclBounds) == 4 && offsetof(CLIPOBJ, iDComplexity) == 20);
static_assert(sizeof(CLIPOBJ) == 24);

struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};
static_assert(sizeof(ENUMRECTS) == 20);

#define DC_TRIVIAL 0u
#define DC_RECT 1u
#define DC_COMPLEX 3u
#define FC_RECT 1u
#define FC_RECT4 2u
#define FC_COMPLEX 3u
#define TC_RECTANGLES 0u
#define CT_RECTANGLES 0u
#define CD_RIGHTDOWN 0u
#define CD_LEFTDOWN 1u
#define CD_RIGHTUP 2u
#define CD_LEFTUP 3u
#define CD_ANY 4u

// Brushes. A pattern brush has no solid colour.
struct BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};
static_assert(offsetof(BRUSHOBJ, pvRbrush) == 8 && sizeof(BRUSHOBJ) == 24);

#define HS_HORIZONTAL 0u
#define HS_VERTICAL 1u
#define HS_FDIAGONAL 2u
#define HS_BDIAGONAL 3u
#define HS_CROSS 4u
#define HS_DIAGCROSS 5u
#define HS_DDI_MAX 6u

// Colour translations from a source's palette to the device's.
struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
static_assert(offsetof(XLATEOBJ, cEntries) == 12 && offsetof(XLATEOBJ, pulXlate) == 16);
static_assert(sizeof(XLATEOBJ) == 24);

#define XO_TRIVIAL 0x00000001u
#define XO_TABLE 0x00000002u
#define XO_TO_MONO 0x00000004u
#define XO_SRCPALETTE 1u
#define XO_DESTPALETTE 2u
#define XO_DESTDCPALETTE 3u
#define XO_SRCBITFIELDS 4u
#define XO_DESTBITFIELDS 5u
#define PAL_INDEXED 0x00000001u
#define PAL_BITFIELDS 0x00000002u
#define PAL_BGR 0x00000008u

struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

#define BLACKONWHITE 1u
#define WHITEONBLACK 2u
#define COLORONCOLOR 3u
#define HALFTONE 4u

// The number of rectangles, or 0xFFFFFFFF when it exceeds `limit` or no
// limit (0) is given.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit);
// Fills an ENUMRECTS of `bytes` with the next rectangles; TRUE while more
// remain.
BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG bytes, ULONG* out);
// A clip object the driver fills (DC_TRIVIAL until it says otherwise).
CLIPOBJ* EngCreateClip();
VOID EngDeleteClip(CLIPOBJ* clip);

// Memory for the driver's realisation, zeroed and owned by the brush.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG bytes);
// The realisation, made by the target device's DrvRealizeBrush on first use.
PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);

// A null translation is the identity; an index past a table answers
// 0xFFFFFFFF.
ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG colour);
ULONG XLATEOBJ_cGetPalette(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* out);

// The engine's drawing into 24-bpp bitmaps: sources of 1, 4, 8, 16, 24 and
// 32 bpp, either orientation; ROP4 low byte where the mask is 1 (everywhere
// without a mask), high byte where it is 0.
BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest, POINTL* sourcePoint);
// Fills the clip region with the brush by the foreground mix (R2 codes).
BOOL EngPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
// Nearest-neighbour stretches; either rectangle may run backwards (a
// mirror). Every mode, HALFTONE too, samples as COLORONCOLOR.
BOOL EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint,
                   ULONG mode);
BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);

// The driver entries the engine calls.
typedef BOOL(WINAPI* PFN_DrvRealizeBrush)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);
typedef BOOL(WINAPI* PFN_DrvBitBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                                    BRUSHOBJ*, POINTL*, ROP4);
typedef BOOL(WINAPI* PFN_DrvCopyBits)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
typedef BOOL(WINAPI* PFN_DrvStretchBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                        RECTL*, RECTL*, POINTL*, ULONG);
typedef BOOL(WINAPI* PFN_DrvStretchBltROP)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                                           POINTL*, RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD);
typedef BOOL(WINAPI* PFN_DrvPaint)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX);

namespace ze::gdi {

// Clip regions as GDI hands them: the union of `count` rectangles (empty and
// inverted ones add nothing) kept as non-overlapping bands. One rectangle
// gives DC_RECT, more DC_COMPLEX; an empty region DC_RECT with empty bounds.
// Freed with EngDeleteClip.
CLIPOBJ* MakeClipRegion(const RECTL* rects, ULONG count);

// A source palette: PAL_INDEXED entries (0x00RRGGBB, as in a DIB's colour
// table), PAL_BITFIELDS masks, or the 8-bit layouts PAL_RGB (0x00BBGGRR) and
// PAL_BGR (0x00RRGGBB).
struct XlateSource {
  ULONG type;
  const ULONG* colours;
  ULONG count;
  ULONG masks[3];  // red, green, blue
};
// The translation into a device palette of `destType` (PAL_RGB or PAL_BGR):
// a table for indexed sources, trivial when the layouts agree. Null for
// anything else.
XLATEOBJ* MakeXlate(const XlateSource& source, ULONG destType);
void DeleteXlate(XLATEOBJ* xlate);

// Brushes: solid (a device colour), pattern (the pattern, and the mask, are
// copied; the translation is kept by reference and must outlive the brush)
// and hatch (an 8 x 8 pattern whose 0 bits are the lines, drawn in
// `colour`, and whose 1 bits are `background`).
BRUSHOBJ* MakeSolidBrush(ULONG colour);
BRUSHOBJ* MakePatternBrush(const SURFOBJ* pattern, const SURFOBJ* mask, XLATEOBJ* xlate);
BRUSHOBJ* MakeHatchBrush(ULONG style, ULONG colour, ULONG background);
void DeleteBrush(BRUSHOBJ* brush);
// A pattern brush's pattern, its mask (null without one) and translation,
// valid while the brush lives; false for a solid brush or an unknown one.
bool BrushPatternOf(BRUSHOBJ* brush, const SURFOBJ** pattern, const SURFOBJ** mask, XLATEOBJ** xlate);
// The surface a brush is realised for; another device drops the realisation.
// The dispatchers below set it.
void SetBrushTarget(BRUSHOBJ* brush, SURFOBJ* target);
// Tests: the next `count` BRUSHOBJ_pvAllocRbrush calls fail, after `skip`
// that succeed.
void FailRealisationMemory(ULONG skip, ULONG count);

// The engine's device: the module's function table (from DrvEnableDriver)
// and, once enabled, its PDEV. Hosts hand the HDEV to DrvEnablePDEV and
// DrvCompletePDEV and set the PDEV in between; a surface associated with the
// device then carries it in dhpdev, as GDI's do.
HDEV CreateEngineDevice(const DRVENABLEDATA* functions);
void SetEngineDevicePdev(HDEV device, DHPDEV pdev);
DHPDEV EngineDevicePdev(HDEV device);
BOOL DeleteEngineDevice(HDEV device);
PFN EngineDeviceFunction(HDEV device, ULONG index);

// Drawing as GDI issues it: a surface whose device hooked the call (its
// surface is the target, or the source for a copy) gets the module's entry,
// anything else the engine's.
BOOL DrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL DrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                  POINTL* sourcePoint);
BOOL DrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                    POINTL* maskPoint, ULONG mode);
BOOL DrawStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                       POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);
BOOL DrawPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);

// Every call of the engine's drawing, for tests: the index of the driver
// entry it stands for (INDEX_DrvBitBlt ...), the ROP4 it drew with, the
// destination and the answer. The last 32768 to 65536 calls are kept.
struct EngineCall {
  ULONG index;
  ROP4 rop4;
  RECTL dest;
  BOOL result;
};
std::vector<EngineCall> EngineCalls();
void ClearEngineCalls();

// Live clips, brushes, translations and devices (part of LiveEngineObjects).
ULONG LiveDrawingObjects();

}  // namespace ze::gdi

// Paths, line attributes, transforms and the drawing of paths.
#include "platform/gdi/engine_paths.h"
// Strings, fonts and the drawing of text.
#include "platform/gdi/engine_text.h"
