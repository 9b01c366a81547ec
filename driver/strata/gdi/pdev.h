#pragma once
// The device record of the Strata graphics module: one per device, from
// DrvEnablePDEV to DrvDisablePDEV, the one owner of the job's state. Every
// entry checks both tags before it touches anything. The model's capability
// record and the job's DEVMODE are the device's own copies: nothing of one
// device is seen by another.

#include <cstddef>

#include "driver/strata/gdi/screens.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

constexpr DWORD kPdevTag = 0x4444455A;  // "ZEDD"

// Private DEVMODE fields the device reads, by their byte offset.
namespace dmo {
constexpr WORD layoutMode = 220, pagesPerSide = 224, nupColumns = 228, nupRows = 232, nupOrder = 236;
constexpr WORD borderStyle = 240, bookletFlags = 256, outputPaper = 268, fitFlags = 272;
constexpr WORD outputWidth = 276, outputLength = 278, scalePercent = 280, keepJournal = 284;
constexpr WORD journalWord = 400, optionWord = 404, monoBrightness = 422, rotationFlags = 424;
constexpr WORD monoTurn = 428, monoFixed = 430, monoContrast = 432, customWidth = 436, customLength = 438;
constexpr WORD envelopeCustom = 450, mediaType = 458, graphicsMode = 470, journalByte = 472;
constexpr WORD appEscapes = 806, landscapeFlip = 808, reversedFeed = 814, pageMemory = 884, bindingByte = 888;
constexpr WORD bindingFlags = 890, gutterWidth = 896, colourMode = 902, patternSets = 912, jobType = 930;
constexpr WORD options = 934, specialQuality = 936, qualityWord = 1032, portraitFlip = 1062, pageFlags = 1064;
constexpr WORD renderFlags = 1066, paperChecks = 1704, deviceModel = 1732, enlargeSurface = 1864;
}  // namespace dmo

inline LONG DmGet16(const StrataDevmode& dm, WORD at) {
  return ze::LoadLe<int16_t>(reinterpret_cast<const BYTE*>(&dm) + at);
}
inline LONG DmGet32(const StrataDevmode& dm, WORD at) {
  return ze::LoadLe<int32_t>(reinterpret_cast<const BYTE*>(&dm) + at);
}
inline void DmSet16(StrataDevmode& dm, WORD at, LONG v) {
  ze::StoreLe<int16_t>(reinterpret_cast<BYTE*>(&dm) + at, static_cast<int16_t>(v));
}
inline void DmSet32(StrataDevmode& dm, WORD at, LONG v) {
  ze::StoreLe<int32_t>(reinterpret_cast<BYTE*>(&dm) + at, v);
}

// The paper record of the job's paper and the size of its printable area.
struct StrataPaperSize {
  WORD paperId;
  LONG printableWidth;   // 0.01 mm
  LONG printableLength;
};

// pdevFlags.
constexpr DWORD kPdevDocOpen = 0x1, kPdevWriteFailed = 0x2, kPdevJobBegun = 0x4, kPdevReset = 0x8;
constexpr DWORD kPdevKeepPlanes = 0x100, kPdevResend = 0x1000;

struct StrataPdev {
  // Engine and identity.
  HDEV hdev;
  HSURF bandSurface;
  HSURF deviceSurface;
  DWORD signature;
  HANDLE hPrinter;
  StrataDevmode devmode;
  // Model and resolution.
  StrataModelCaps caps;             // this device's copy of the model's record
  const StrataModelCaps* modelCaps;  // &caps once set up
  SHORT resolution;
  WORD resolutionFlags;
  BOOL modelCapBit25;
  HPALETTE palette;
  PaperRow paperInfo;
  StrataPaperSize paperSize;
  DWORD signature2;
  // Page geometry.
  LONG bandsAcross, rotate180, paperFlag6, paperFlag7, nupMode;
  LONG printableWidth, printableLength, physicalWidth, physicalLength;
  LONG pageWidthPixels, pageHeightPixels, pageWidth, pageHeight, surfaceWidth, surfaceHeight;
  LONG cellSpanX, cellSpanY, gutterPixels, gutterShift, bookletSpare, bookletShrink;
  // Placement.
  LONG logicalPageIndex, sheetBindingEdge, nupFirstOrientation, bindingEdge;
  LONG gutterOffsetX, gutterOffsetY, cellOriginX, cellOriginY;
  LONG bandOriginOffsetX, bandOriginOffsetY, bandOriginGiven, surfaceGrowX, surfaceGrowY;
  DWORD duplexSide, orderBits, frontCode, backCode;
  // State and job data.
  DWORD pdevFlags;
  DWORD sheetsOutput;
  LONG copies;
  DWORD jobId;
  LPWSTR docName;
  // Screens.
  const ThresholdSource* screenTable;
  LONG thresholdWidth, thresholdHeight;
  BYTE* thresholdMatrix;
  ScreenSet screenSets[4];
  const LONG* colorScreenRepeats;
  const LONG* monoScreenRepeats;
  LONG twoBitScreenClass;
  // Planes.
  DWORD planeWidthPixels, bytesPerLine, blockLines, blockFill, pageBufferLines;
  // Application modes.
  LONG appEscapeMode;
  SHORT appPlaneMode;
  DWORD drawFlags;
};

// Both tags hold.
bool ValidPdev(const StrataPdev* pdev);
// The drawing model of the device: TRUE for banding.
BOOL UsesBandingModel(const StrataPdev* pdev);
// The DEVMODE's DM_DUPLEX with dmDuplex other than simplex.
bool IsDuplexJob(const StrataPdev* pdev);
