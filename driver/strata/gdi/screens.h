#pragma once
// Halftone screens of the Strata graphics module: the mono threshold matrix
// of a device (shaped by the job's mono brightness and contrast; it answers
// dither requests and is the dither size the engine is told) and the four
// screen sets (colour and mono, plain and turned) that the colour module and
// the kernels screen with. The ScreenSet's bytes are read by the colour
// module, so its layout is fixed.

#include <cstddef>

#include "platform/base/types.h"

struct ThresholdSource {
  SHORT width;
  SHORT height;
  BYTE curve[256];     // applied while the matrix is shaped
  const BYTE* cells;   // width x height thresholds 1..255, row-major
};

struct ScreenPlane {
  DWORD width;   // 0: the plane has no screen
  DWORD height;
  DWORD phaseX;  // screen column on the first column of the current piece
  DWORD phaseY;
  DWORD rowBytes;
  DWORD reserved;
  BYTE* cells;       // thresholds (one bit) or class indices (two bits)
  BYTE* levelTable;  // two bits: 256 x classCount output values 0..3
  DWORD levelBits;
  DWORD classCount;
};
static_assert(sizeof(ScreenPlane) == 48 && offsetof(ScreenPlane, cells) == 24);
static_assert(offsetof(ScreenPlane, levelTable) == 32 && offsetof(ScreenPlane, classCount) == 44);

struct ScreenSet {
  DWORD sense;  // 1: a dot where the cell is below the ink level
  DWORD reserved;
  ScreenPlane planes[4];  // C, M, Y, K
};
static_assert(sizeof(ScreenSet) == 200 && offsetof(ScreenSet, planes) == 8);

// The tone-curve argument of the builders: none, or the default mapping.
inline const BYTE* const kNoCurves = nullptr;
inline const BYTE* const kDefaultCurves = reinterpret_cast<const BYTE*>(~uintptr_t{0});

struct StrataPdev;

// The built-in threshold sources: 16 x 16, and 32 x 32 for 600 dpi fine mode.
const ThresholdSource* ThresholdSource16();
const ThresholdSource* ThresholdSource32();

// The device's mono threshold matrix from its screenTable; FALSE only when
// the matrix cannot be allocated.
BOOL PrepareThresholdMatrix(StrataPdev* pdev);
void FreeThresholdMatrix(StrataPdev* pdev);

// The built-in sets for the device's resolution and mode; the plane repeat
// counts go to colorScreenRepeats / monoScreenRepeats.
const ScreenSet* SelectColorScreens(StrataPdev* pdev);
const ScreenSet* SelectMonoScreens(StrataPdev* pdev);

// A set built from `src`: turned (0 none, 1 and 3 quarter turns, 2 a half
// turn) about the anchors, its thresholds mapped through `curves` (four
// 256-byte curves C, M, Y, K, kDefaultCurves or kNoCurves). TRUE.
BOOL BuildScreenSet(ScreenSet* dst, const ScreenSet* src, const BYTE* curves, int turn, LONG anchorX, LONG anchorY);
// The two-bit counterpart: class indices turned, level tables through the
// curves.
BOOL BuildTwoBitScreenSet(StrataPdev* pdev, const ScreenSet* src, ScreenSet* dst, const BYTE* curves, int turn,
                          LONG anchorX, LONG anchorY);
void FreeScreenSet(ScreenSet* set);
// The phase of every plane with a screen for a piece at page origin (x, y).
void SetScreenPhase(ScreenSet* set, LONG x, LONG y);
