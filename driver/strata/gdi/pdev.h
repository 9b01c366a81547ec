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
constexpr WORD posterCount = 288, posterColumns = 292, posterRows = 296, posterFlags = 300;
constexpr WORD borderStyle = 240, bookletFlags = 256, outputPaper = 268, fitFlags = 272;
constexpr WORD outputWidth = 276, outputLength = 278, scalePercent = 280, keepJournal = 284;
constexpr WORD journalWord = 400, optionWord = 404, monoBrightness = 422, rotationFlags = 424;
constexpr WORD monoTurn = 428, monoFixed = 430, monoContrast = 432, customWidth = 436, customLength = 438;
constexpr WORD envelopeCustom = 450, mediaType = 458, graphicsMode = 470, journalByte = 472;
constexpr WORD appEscapes = 806, landscapeFlip = 808, reversedFeed = 814, pageMemory = 884, bindingByte = 888;
constexpr WORD bindingFlags = 890, gutterWidth = 896, colourMode = 902, patternSets = 912, jobType = 930;
constexpr WORD options = 934, specialQuality = 936, qualityWord = 1032, portraitFlip = 1062, pageFlags = 1064;
constexpr WORD renderFlags = 1066, paperChecks = 1704, deviceModel = 1732, enlargeSurface = 1864;
constexpr WORD pageFrames = 444, autoTraySwitch = 804, installedTrays = 938, pin = 944, pinKeeping = 1028;
constexpr WORD printerCollate = 1056, coverEnable = 1088, coverSource = 1090, coverMedia = 1092, manualFeed = 1098;
constexpr WORD superColour = 1716, skipBlankPages = 1718, perPageByte = 426, patternScale = 446;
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
constexpr DWORD kPdevBandSurface = 0x10, kPdevHeaderPending = 0x20, kPdevAppBracket = 0x80;
constexpr DWORD kPdevKeepPlanes = 0x100, kPdevResend = 0x1000;

// The four screen sets: colour and mono, plain and turned.
constexpr int kColourScreens = 0, kColourTurnedScreens = 1, kMonoScreens = 2, kMonoTurnedScreens = 3;

// One ink plane's block buffer: blockLines + 1 lines.
struct PlaneBuffer {
  BYTE* buffer;
  BYTE* cursor;  // the next line to fill
  DWORD fill;    // bytes in the buffer
  DWORD size;    // bytes allocated (0: the block size)
};

// A copy of what an escape delivered, zero-terminated past its size.
struct StoredBlock {
  BYTE* data;
  DWORD size;
};

// The job strings the escapes deliver, in the order the job header reads them.
enum StrataText {
  kTextProofName, kTextKept, kTextAccountId, kTextUserId, kTextAccountJobName, kTextSecondUser,
  kTextDocumentName, kTextUserName, kTextComputerName, kTextReceptionTime, kTextPortName, kTextAppName,
  kTextCount
};
constexpr int kTransformBlocks = 12, kTransformHandles = 6;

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

  // Surfaces and bands.
  SURFOBJ* bandSurfobj;
  BYTE* bandBits;
  LONG bandAreaWidth, bandAreaHeight, cellWidth, cellHeight;
  LONG bandWidth, bandHeight, bandCount, bandStep, bandOriginX, bandOriginY, bandProgress;
  LONG bandsHandedOut;  // band origins handed out for the current page
  LONG posterTile;      // the sheet of a poster page being banded
  BYTE* pagePlanes[4];  // C, M, Y, K
  BYTE* savedPagePlaneK;
  DWORD pagePlaneBytes;
  // Spool buffer and plane blocks.
  BYTE* spoolBuffer;
  DWORD spoolFill, spoolCapacity;
  PlaneBuffer planes[4];  // C, M, Y, K
  BYTE* lineBufferA;
  BYTE* lineBufferB;
  DWORD lineBufferBytes;
  BYTE perPageByte;
  // The page in the stream.
  HANDLE planeEncoder[4];
  struct StrataPlaneCoders* planeCoders;  // the encoders' threads while a page codes on them (job_stream.cpp)
  DWORD linesWritten[4];  // plane lines of this page handed on, at most pageBufferLines
  DWORD currentPlane;
  BOOL pageBlank;
  DWORD pageInkMask;
  BOOL blackCleanupPending;
  DWORD keyCommandEnabled;
  LONG customUnitsInch;
  // Printer data.
  DWORD divisionLimit;
  DWORD jbigEnabled;
  WCHAR defaultFontName[33];
  DWORD defaultFontSize;
  WCHAR colorModuleName[64];
  WCHAR superColorModuleName[32];
  WCHAR compressModuleName[32];
  // Run-time modules (their entry points are the colour and JBIG interfaces).
  HMODULE jbigModule;
  void* jbigInit;
  void* jbigEncode;
  void* jbigEnd;
  HMODULE colorModule;
  HMODULE superColorModule;
  void* colorEntries[8];  // the seven required entry points, then the optional one
  void* superColorEntries[3];
  // Escape data.
  StoredBlock texts[kTextCount];
  StoredBlock jobInfoBlock;    // 11060
  StoredBlock transformBlocks[kTransformBlocks];
  HANDLE transforms[kTransformHandles];
  DWORD colorDownload;
  BYTE keptCurves[1024];
  BOOL keptCurvesSet;
  StoredBlock overlayDib;
  LONG overlayX, overlayY;
  BOOL zeroSizeFlag;  // escape 11300 without input: 1-bpp palettes come from the raw translation
  // Render kernels of the device-surface model.
  struct BrushCache* brushCache;
  struct StrataBrush* ownBrush;  // the PDEV's own solid-colour brush
  DWORD ownBrushColor;           // its colour; 0xFFFFFFFF none, 0x8FFFFFFF the all-ink brush
  BYTE* scratchBuffer;           // shared by the stretch pieces and the turning routines
  DWORD scratchSize;
};

// Both tags hold.
bool ValidPdev(const StrataPdev* pdev);
// The drawing model of the device: TRUE for banding.
BOOL UsesBandingModel(const StrataPdev* pdev);
// The sheets a poster page is printed on, across and down the page
// (1 x 1 for other layouts).
void StrataPosterTiles(const StrataPdev* pdev, LONG* columns, LONG* rows);
// A poster whose sheets lie turned on the page: each sheet carries a part of
// the page in the other orientation (the two-sheet poster, and a custom one
// whose sheet direction differs from the page's).
bool StrataPosterSheetsTurned(const StrataPdev* pdev);
// The DEVMODE's DM_DUPLEX with dmDuplex other than simplex.
bool IsDuplexJob(const StrataPdev* pdev);
