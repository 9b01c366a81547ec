#pragma once
// The sheet layout preview of the Strata module, which the XPS plug-in
// shows as it stands: the printed sheet with its N-up pages, an open
// booklet, or a poster over its sheets, drawn from the pictures 340-371
// and 601-633 of the module the block names.
//
// Each drawing is first worked out as a list of picture operations (what a
// test reads) and then carried out on the DC.

#include <vector>

#include "driver/common/controls/control_classes.h"

#pragma pack(push, 1)
struct SheetPreviewData {
  WORD docWidth, docHeight;  // 0.1 mm, as the page is oriented (poster)
  WORD orientation;          // 1 portrait, 2 landscape
  WORD refWidth, refHeight;  // the largest paper of the model: the scale
  WORD nupCode;              // 1, 2, 4, 6, 9, 16, or columns << 8 | rows
  DWORD borderFlag;
  WORD paperKind;
  WORD nupOrder;  // 0 default (no numbers, no path), 1-4
  WORD duplex;    // 0 off, 1 vertical, 2 horizontal
  WORD bindEdge;  // 0 none, 1 left, 2 top, 3 right, 4 bottom
  WORD bindMargin;
  WORD previewKind;  // 0 N-up, 1 booklet, 2 poster
  WORD sheetWidth, sheetHeight;
  WORD finishingCode;  // kept, not drawn
  WORD stapleEdge;     // places the page-turn corner only
  WORD posterCode;     // 0xFFFF custom, 4 (2 x 2), 9 (3 x 3), else two sheets
  WORD posterCols, posterRows;
  DWORD posterCropMarks;
  DWORD posterOverlap;
  WORD posterOverlapWidth;
  WORD posterSheetOrient;
  WORD bookletReverse;
  WORD bookletTwoUp;
  WORD pad;
  HMODULE resModule;
  DWORD samplePicSet;
  DWORD bookletSignature;  // 1-4, 0xFFFFFFFF no limit
  DWORD fixedScale;        // nonzero: sheets up to A3 at the scale of A3
};
#pragma pack(pop)
static_assert(offsetof(SheetPreviewData, borderFlag) == 12 && offsetof(SheetPreviewData, finishingCode) == 32);
static_assert(offsetof(SheetPreviewData, posterCropMarks) == 42 && offsetof(SheetPreviewData, bookletTwoUp) == 56);
static_assert(offsetof(SheetPreviewData, resModule) == 60 && offsetof(SheetPreviewData, fixedScale) == 76);
static_assert(sizeof(SheetPreviewData) == 80);

// One picture operation of a drawing.
struct SheetPreviewOp {
  enum Kind {
    Sheet,       // DrawPaperSheetBitmap(id, rect, edge, style, transparent)
    Stretch,     // the whole picture stretched into rect by `rop`
    ButtonFace,  // at its own size from rect's top-left, colour 0 the face
    Diagonal,    // DrawDiagonalPathLine(id, rect, direction)
    Sliced,      // DrawSlicedPicture(id, rect)
    Number,      // page `number` at rect's top-left, clipped to `clip`
  };
  Kind kind;
  int id;
  RECT rect;
  int edge = 0, style = -1;
  bool transparent = false;
  DWORD rop = 0;
  int direction = 0;
  int number = 0;
  RECT clip{};
};
using SheetPreviewPlan = std::vector<SheetPreviewOp>;

// (tw, th) the extent of a page number's text; null: no numbers.
using NumberExtent = SIZE (*)(void* context, int number);

// The operations of each drawing for a client area of cw x ch. Sizes or
// divisors of 0 give no operation: the caller's frame stands alone.
SheetPreviewPlan PlanNupPreview(const SheetPreviewData& d, int cw, int ch, NumberExtent extent, void* context);
// `sheetsUpToA3`: the booklet takes a sheet larger than A3 as A3 (the
// Strata drawing); otherwise it is drawn at the scale of its own long side.
SheetPreviewPlan PlanBookletPreview(const SheetPreviewData& d, int cw, int ch, bool sheetsUpToA3 = true);
SheetPreviewPlan PlanPosterPreview(const SheetPreviewData& d, int cw, int ch);
// Carries a plan out on `dc`; `picture` gives the resource a plan's picture
// id is loaded from (null: the id itself), the id still choosing its rule.
void ExecuteSheetPreviewPlan(HDC dc, HMODULE module, const SheetPreviewPlan& plan, int (*picture)(int id) = nullptr);

// The drawings on a paint DC: `client` receives the window's client
// rectangle.
void DrawNupPreview(HWND window, HDC dc, const SheetPreviewData* block, RECT* client);
void DrawBookletPreview(HWND window, HDC dc, const SheetPreviewData* block, RECT* client);
void DrawPosterPreview(HWND window, HDC dc, const SheetPreviewData* block, RECT* client);

// A stepped diagonal across `rect` from the loaded line picture 607 (in
// rows) or 608 (in columns), ANDed; direction 1 rises from the bottom-left.
// `bitmap` is deleted.
void DrawDiagonalPathLine(HDC dc, int lineBitmapId, const RECT& rect, int direction, HBITMAP bitmap);

// The pieces a picture is cut into for a rectangle of w x h: destination
// (x, y) from the rectangle's top-left, size, and the source's top-left.
struct SlicedPiece {
  int x, y, w, h, sx, sy;
};
// None when the picture (bw x bh) is smaller than the rectangle or the id is
// not one of 614-627.
std::vector<SlicedPiece> SlicedPicturePieces(int bitmapId, int w, int h, int bw, int bh);
// The loaded picture cut to `rect` by its id's rule, magenta transparent;
// `bitmap` is deleted.
void DrawSlicedPicture(HDC dc, int bitmapId, const RECT& rect, HBITMAP bitmap);

// The control: the Strata messages (0x1117-0x1131), the button-face fill
// and sunken edge, then the drawing of the preview kind.
LRESULT CALLBACK StrataLayoutPreviewProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
// The watermark preview over the Strata pictures (634-637, module 0x1132).
LRESULT CALLBACK StrataWatermarkProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
// The paint: 1, or 0 when the window has no block.
int PaintSheetPreview(HWND w, HDC dc);
