#pragma once
// PclPdev, the graphics module's device instance: one zero-filled block from
// the global heap per printer DC, with the private copy of the DEVMODE that
// every later step reads its settings from. Both signatures are checked by
// every entry.

#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"
#include "driver/pcl/gdi/text_state.h"

struct DeviceFontDirectory;

constexpr DWORD kPdevSignature = 0x4444455A;  // "ZEDD"
constexpr DWORD kSpoolBufferSize = 4096;

// Status word.
constexpr DWORD kStatusDocStarted = 0x1;
constexpr DWORD kStatusWriteFailed = 0x2;
constexpr DWORD kStatusHeaderWritten = 0x4;
constexpr DWORD kStatusContinued = 0x8;
constexpr DWORD kStatusBanding = 0x10;
constexpr DWORD kStatusFirstBand = 0x20;
constexpr DWORD kStatusWatermarkBracket = 0x80;
constexpr DWORD kStatusBandBufferTaken = 0x100;
constexpr DWORD kStatusPageRotated = 0x400;
constexpr DWORD kStatusPaperChanged = 0x800;
constexpr DWORD kStatusResolutionChanged = 0x1000;
constexpr DWORD kStatusSecondBracket = 0x2000;

// The escape codes that keep a buffer, each in its own slot.
enum EscapeSlot {
  kEscFontSubst,  // 10100
  kEscOsVersion,  // 10200
  kEscJobName,    // 11000
  kEscPrintFile,  // 11001
  kEscColour1,    // 11011
  kEscColour2,    // 11012
  kEscDocName,    // 11024
  kEsc11029,
  kEscPort,  // 11030
  kEsc11032,
  kEsc11033,
  kEsc11034,
  kEsc11035,
  kEsc11036,
  kEscTime,  // 11039
  kEscHost,  // 11040
  kEscMac,   // 11041
  kEsc11042,
  kEsc11043,
  kEsc11050,
  kEsc11051,
  kEsc11052,
  kEsc11053,
  kEsc11054,
  kEsc11056,
  kEsc11057,
  kEscapeSlots
};

// The rows of method-5 raster collect here until they go out as one
// ESC*b#W transfer.
struct AdaptiveBlock {
  BYTE* data;
  DWORD capacity;
  DWORD count;
  // Blocks sent: every plane's seed row is zeros after one, so the caller
  // clears the seeds of the other planes when this moves.
  DWORD flushes;
};

struct EscapeBuffer {
  BYTE* data;
  DWORD size;
};

constexpr DWORD kOverlayRecordSize = 140;
constexpr DWORD kMaxOverlays = 4;

// The colour module's entries.
typedef BOOL(WINAPI* PFN_InitDitherMode)(void* work, const WORD* params, DWORD* workSize);
typedef BOOL(WINAPI* PFN_MakeDDBitmap)(void* work, const BYTE* row, DWORD width, BYTE* planes[3]);
typedef BOOL(WINAPI* PFN_MakeDitherPatternTable)(void* work);
typedef BOOL(WINAPI* PFN_ExtractBlackPlane)(void* work);
// The image module's entry (ZRASLSCU), called by the vector road's images.
// (input header, input bits, rectangle, output header, output bits); the
// headers are the 52-byte image header (kImageHeaderSize).
typedef BOOL(WINAPI* PFN_ImageProcess)(const BYTE* inHeader, const BYTE* in, const RECTL* rect, BYTE* outHeader,
                                       BYTE* out);
constexpr DWORD kImageHeaderSize = 52;  // BITMAPINFOHEADER and three colour masks

// The printer-data values that tune the module (read at creation).
struct PclPrinterData {
  DWORD banding;
  DWORD division;
  WCHAR defaultFont[33];
  DWORD fallDownType;
  DWORD speed;
  DWORD charRotate;
  LONG charState[3];
};

constexpr DWORD kPalettes = 7;
constexpr DWORD kPaletteUnknown = 0xFF000000;  // an entry with these bits is sent again

// The HP-GL/2 drawing state of the vector road (pen, fill, line and
// palette state the drawing entries keep between calls).
struct HpglDrawingState {
  LONG lineCache[3], fillCache[3];
  LONG polygonLimit, pathLimit;
  LONG count;
  LONG value;
  float scaleX, scaleY;
  BYTE colourByte;
  DWORD colour;
  BYTE tables[8][1020];
  bool inputWindowSet;
};

// The vector road's page frame.
struct VectorState {
  DWORD cellIndex;    // n-up cell of the next page, from 0
  DWORD longCounter;  // pages placed on the current long sheet
  bool oddPage;
  bool sourceKnown;
  LONG lastSource;
  BYTE orientationCache;  // bit 7 valid, the low bits the side code written
  BYTE firstOrientation;
  LONG orientationAngle;  // of the orientation last written
  SHORT previousOrientation;
  LONG pageAngle, cellAngle, nupRotation;
  LONG pageWindow[4];  // left, top, right, bottom in device pixels
  DWORD bindingEdge;   // bit 0 long edge, bit 1 short edge
  bool inchFlag;
  bool continuation;  // the document continues the job in a new instance
  bool directChars;
  HpglDrawingState hpgl;
};

struct PclPdev {
  DWORD signature1;
  HANDLE printer;
  HDEV engineDevice;
  HSURF surface;        // handed to the engine
  HSURF deviceSurface;  // vector
  HSURF bandBitmap;     // raster
  SURFOBJ* bandObject;  // the locked band bitmap

  DriverDevmode devmode;
  ModelEntry* model;
  ModelCaps caps;  // this instance's own copy (the finisher bit is set in it)
  DWORD signature2;

  WCHAR modelName[65];
  WCHAR driverName[260];
  WORD resolution;
  WORD resolutionClass;
  bool capA3;
  bool capTrue1200;
  bool capBit25;
  WORD scale;  // per mille
  bool raster;

  // Geometry (0.01 mm, pixels).
  DWORD paperWidth, paperHeight;
  DWORD printableWidth, printableHeight;
  DWORD physWidth, physHeight;
  LONG offsetX, offsetY;
  LONG marginX, marginY;
  bool rotated;
  DWORD nupMode;
  DWORD nupColumns, nupRows;
  DWORD nupOrder, nupOrderOrientation;
  DWORD sheetWidth, sheetHeight;
  DWORD cellWidth, cellHeight;
  DWORD posterOverlap;
  // A poster's grid of sheets and one sheet's printable size in pixels.
  LONG posterColumns, posterRows, posterTileWidth, posterTileHeight;
  // The page the application draws on (GDIINFO's sizes), in pixels.
  LONG pageImageWidth, pageImageHeight;
  bool posterTurned;
  // The paper a poster job was asked for, saved once: the layout replaces
  // the DEVMODE's paper by the poster's.
  struct SavedPaper {
    SHORT paper, width, length;  // width and length in 0.1 mm
    DWORD flags;                 // 0x1 saved, 0x10 an envelope-type custom size
  } savedPaper;
  bool longPaper;
  WORD paperId;
  WORD pjlPaper;
  PaperRow paper;  // the row in use

  // Binding and placement.
  DWORD bindingState, savedBindingState;
  LONG bindingMargin, halfOffset;
  LONG halfCentre;  // booklet: where the sheet's second half starts
  LONG xOffset, yOffset, farX, farY, baseX, baseY;
  LONG rotation;
  LONG shiftX, shiftY, clip[4];
  LONG originX, originY;  // page origin offsets of the vector road
  BYTE pageSide;
  BYTE sheetQuarterTurn;

  // Banding.
  DWORD bandDivisor;
  DWORD bandWidth, bandHeight;
  ULONGLONG bandBytes;
  LONG bandX, bandY;
  DWORD bandGroups, groupsDone;
  // Rows (columns on a rotated page) the current band sends, and those the
  // page has sent: a band sends every row it holds that lies on the sheet,
  // whole 8-row groups or not.
  DWORD bandRows, rowsDone;
  LONG leftoverX, leftoverY;
  BYTE* bandBuffer;
  BYTE* overlayWork;

  // Output.
  BYTE* spool;
  DWORD spoolFill;
  char lastPrefix[9];
  BOOL lastFinal;
  DWORD language;  // 0 PCL, 1 HP-GL/2
  AdaptiveBlock block;
  WORD pendingDuplicates;
  WORD pendingEmpty;
  BYTE* scratch;
  DWORD scratchSize;
  BYTE* rows[2];     // the planes of the current and the previous row
  BYTE* workRows[2];  // the raster road's two work rows
  DWORD penState1, penState2;
  bool hpglClipSet;
  DWORD* work4;

  // Halftone and colour.
  const GrayTable* screen;
  DWORD matrixWidth, matrixHeight;
  BYTE* matrix;
  HMODULE colourModule;
  PFN_InitDitherMode initDitherMode;
  PFN_MakeDDBitmap makeDDBitmap;
  PFN_MakeDitherPatternTable makeDitherPatternTable;
  PFN_ExtractBlackPlane extractBlackPlane;
  WORD colourParams[14];
  BYTE* ditherWork;
  HMODULE selfModule;  // vector: the module itself, for its glyph sets
  HPALETTE palette;

  // Job.
  DWORD status;
  DWORD pageCount, sheetCount;
  DWORD copies;
  DWORD jobId;
  WCHAR* docName;
  WORD paperCode11100;
  DWORD jobPageCount;  // pages output in the job
  DWORD nupCell;       // the page's cell on the n-up sheet, counted from 1
  PclPrinterData printerData;

  // The image module, bound at the start of a document.
  HMODULE imageModule;
  PFN_ImageProcess imageProcess;
  BYTE* imageWork;  // the processed image of the vector road
  DWORD imageWorkSize;
  ULONG imageUniq;      // the source it was made from
  SURFOBJ imageCache;   // describes the processed bits
  RECTL imageUnion;     // the source pixels the current blit's pieces take
  bool eightBitImage;   // an 8-bpp source's colours are in the palette

  // Palette writers: the palette in use (-1 none), its mode, the colours
  // last sent per palette and the last foreground.
  LONG paletteId;
  DWORD paletteMode;
  DWORD paletteColours[kPalettes][256];
  DWORD foreground;
  bool refresh;
  // The last values of the cached PCL and HP-GL/2 states (kUnsent: none).
  struct EmitterCache {
    LONG mergeRop, fillType[3], screened[2], lineType[3], scale[2], rotation;
    LONG rasterHeight, rasterWidth, printDirection, pattern, patternId, fontId, destination[2];
    bool sourceOpaque, patternOpaque, windowSet;
    LONG penX, penY;
  } cache;
  LONG cellHpglX, cellHpglY;  // the HP-GL/2 offset of the current cell
  LONG cellPclX, cellPclY;    // its PCL offset
  LONG cellOriginX, cellOriginY;
  // The height in pixels of the picture frame last written: HP-GL/2 y runs
  // up from its bottom edge (0 before the first frame).
  LONG frameHeight;
  // The spool position right after the last language switch, to take it
  // back when the other switch follows at once.
  ULONGLONG spoolTotal;
  ULONGLONG switchTotal;

  // Escape data.
  EscapeBuffer escapes[kEscapeSlots];
  BYTE overlays[kMaxOverlays][kOverlayRecordSize];
  DWORD overlayCount;
  DWORD fontSubstCount;

  VectorState vec;

  // Realized brushes and the pattern the printer holds as id 256.
  LONG brushCounter;  // the next brush id, from 256
  LONG downloadedBrush;
  ULONG downloadedStyle;
  LONG downloadedColours[2];
  bool brushIdsWrapped;
  // Bit-block transfers: the last ROP4, the left/top of the last SRCINVERT,
  // the engine pass of a ROP without source and brush, and the destination
  // size of the current vector blit.
  ULONG lastRop4;
  LONG lastXorX, lastXorY;
  bool enginePass;
  LONG blitHeight, blitWidth;
  // HP-GL/2 paths: the path writer's state bits, and the pen width last
  // sent (24.8 mm) with its kind (0 none yet, 1 geometric, 2 cosmetic).
  DWORD pathState;
  LONG penWidth, penWidthKind;

  // Device fonts.
  DeviceFontDirectory* fonts;
  DWORD fontCount, secondFontCount, substituteFontCount;
  PclTextState text;
};

// Both signatures right.
inline bool ValidPdev(const PclPdev* p) {
  return p && p->signature1 == kPdevSignature && p->signature2 == kPdevSignature;
}

// The instance a surface carries (the device surface or the band), if any.
inline PclPdev* PdevOfSurface(SURFOBJ* s) {
  auto* p = s ? reinterpret_cast<PclPdev*>(s->dhpdev) : nullptr;
  return ValidPdev(p) ? p : nullptr;
}

// The instance of the module's device surface only.
inline PclPdev* PdevOfDevice(SURFOBJ* s) { return s && s->iType == STYPE_DEVICE ? PdevOfSurface(s) : nullptr; }

// DEVMODE byte N of the instance's copy, by offset. The module reads and
// writes its settings by name (p->devmode.field), whose offsets the layout
// pins; these are for the tests, fuzzers and benchmarks that set up a
// DEVMODE by its byte offsets.
inline const BYTE* DmBytes(const PclPdev* p) { return reinterpret_cast<const BYTE*>(&p->devmode); }
inline BYTE* DmBytes(PclPdev* p) { return reinterpret_cast<BYTE*>(&p->devmode); }
inline WORD DmWord(const PclPdev* p, size_t at) { return static_cast<WORD>(DmBytes(p)[at] | DmBytes(p)[at + 1] << 8); }
inline SHORT DmShort(const PclPdev* p, size_t at) { return static_cast<SHORT>(DmWord(p, at)); }
inline DWORD DmDword(const PclPdev* p, size_t at) { return DmWord(p, at) | static_cast<DWORD>(DmWord(p, at + 2)) << 16; }
inline void SetDmWord(PclPdev* p, size_t at, WORD v) {
  DmBytes(p)[at] = static_cast<BYTE>(v);
  DmBytes(p)[at + 1] = static_cast<BYTE>(v >> 8);
}
inline void SetDmDword(PclPdev* p, size_t at, DWORD v) {
  SetDmWord(p, at, static_cast<WORD>(v));
  SetDmWord(p, at + 2, static_cast<WORD>(v >> 16));
}
