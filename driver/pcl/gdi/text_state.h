#pragma once
// The text state of a vector instance: the device-font lists in use, the
// font of the current text call, the HP-GL/2 and PCL font-selection caches,
// the soft fonts in the printer and the glyph work surface. Zero-filled with
// the instance; reset at each vector document start.

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

struct LoadedFont;
struct SoftFont;

constexpr DWORD kStatusTextBitmap = 0x100000;  // a text call fell back to glyph bitmaps
constexpr LONG kNoLabelMode = 4095;
constexpr LONG kNoValue = 65535;  // a font-selection value not sent
constexpr DWORD kSoftFontIds = 32;

// The standard-font values last sent ("SD"): symbol set, spacing, pitch,
// height, posture, weight, typeface.
enum SdSlot { kSdSymbolSet, kSdSpacing, kSdPitch, kSdHeight, kSdPosture, kSdWeight, kSdTypeface, kSdSlots };

struct PclTextState {
  const LoadedFont* active;  // the list the current text uses
  DWORD activeCount;
  bool secondActive;
  const IFIMETRICS* metrics;     // of the current call's font, or null
  const LoadedFont* current;     // the device font in use, or null
  LONG emHeight;                 // points, 24.8
  FLOAT xform[6];                // eM11, eM12, eM21, eM22, eDx, eDy
  bool xformRead;
  ULONG lastFontId;
  bool lastSubstituted;
  LONG fontBoxWidth, unitsPerEm;
  bool doubleByte, outline, clip;
  bool blackMerge;
  LONG labelMode;
  bool sb1;
  LONG sd[kSdSlots];
  bool sdValid;
  LONG run, rise;
  bool directionState;
  LONG textPath, parsing;  // PCL text path and parsing method sent, kNoValue none
  SoftFont* softFonts;
  DWORD idSet;
  bool idOverflow;
  LONG currentSoftId;  // the soft-font id made current, -1 none
  UINT codePage;
  BYTE code[4];
  // The glyph work surface of the bitmap road.
  HSURF workSurface;
  SURFOBJ* workObject;
  BYTE* workBits;
  bool inited;
};
