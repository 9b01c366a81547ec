#pragma once
// The layout preview control (item 30 of the settings pages): the sheet as
// it will come out, with its N-up pages, numbers, binding margin, staples,
// punch holes and duplex corner. The host pushes every value with the
// messages 0x1117-0x1130 and repaints with 0x111C (wParam nonzero); the
// pictures are bitmaps of the module it names (0x112E).

#include <vector>

#include "driver/common/controls/control_classes.h"
#include "driver/common/controls/sheet_preview.h"

#pragma pack(push, 1)
struct LayoutPreviewData {
  WORD documentWidth, documentHeight;  // 0.1 mm, as oriented
  WORD orientation;                    // 1 portrait, 2 landscape
  WORD maxWidth, maxHeight;            // the largest sheet of the model
  WORD nup;                            // pages per sheet, or columns << 8 | rows
  DWORD border;
  WORD paperShape;
  WORD pageOrder;  // 0-4
  WORD duplex;     // 0 none, 1 long edge, 2 short edge
  WORD bindingEdge, bindingMargin;
  WORD kind;  // 0 N-up, 1 booklet, 2 poster
  WORD outputWidth, outputHeight;
  DWORD punch;  // wParam << 16: bits 16-18 holes, 20-22 edge
  WORD staple;
  SHORT posterCode;
  WORD posterColumns, posterRows;
  DWORD cutMarks, overlap;
  WORD overlapWidth, tileOrientation;
  WORD rightToLeft, fourPage;
  WORD pad;
  WORD pad2;
  HMODULE resources;
  DWORD pictureSet;
  LONG stackCode;
  DWORD noOrderPath;
  DWORD pad3;
};
#pragma pack(pop)
static_assert(offsetof(LayoutPreviewData, border) == 12 && offsetof(LayoutPreviewData, punch) == 32);
static_assert(offsetof(LayoutPreviewData, cutMarks) == 44 && offsetof(LayoutPreviewData, rightToLeft) == 56);
static_assert(offsetof(LayoutPreviewData, resources) == 64 && offsetof(LayoutPreviewData, noOrderPath) == 80);
static_assert(sizeof(LayoutPreviewData) == 88);

struct NupLayout {
  int pages, columns, rows;
  bool rotated;
};

// The N-up table row for the code and orientation (a code above 255 is
// columns << 8 | rows); false when none matches.
bool FindNupLayout(int code, int orientation, NupLayout* out);
// The page a cell shows (row y, column x) in page order `order`.
int GetNupCellPageNumber(const NupLayout& layout, int order, int y, int x);

// Where the N-up preview draws, in client pixels: nothing (empty) when a
// size or divisor is 0 or the control is 24 pixels or less across.
struct NupCell {
  RECT picture;  // its top-left is the page picture's; (pw, ph) its size
  int page;
};

// The N-up sheet both layout previews draw (this control and the sheet
// preview of sheet_preview.h): the output sheet (0.1 mm) scaled into a
// client area of cw x ch against A3 (2970 x 4200), or against the model's
// largest sheet when the sheet is longer than A3 or `fixedScale` is off;
// the binding strip, the page area beside it and the cells of the grid.
struct NupSheetInput {
  int orientation;              // 1 portrait, 2 landscape
  int refWidth, refHeight;      // the model's largest sheet
  int sheetWidth, sheetHeight;  // the output sheet, as oriented
  int nupCode, order;
  int bindEdge, bindMargin;  // edge 0 none, 1 left, 2 top, 3 right, 4 bottom
  bool fixedScale;
  // Where the two drawings part (this control / the sheet preview):
  bool narrow16;         // intermediate values cut to 16 bits (sheet preview)
  bool spreadRemainder;  // leftover pixels: one more per column and row (this
                         // control) or one pixel for all (sheet preview)
  bool lineGrids;        // a 1 x n grid of more than 2 pages drawn (sheet preview)
  bool stripAnyEdge;     // an edge above 4 gives the bottom strip (sheet preview)
};
struct NupSheetGeometry {
  bool drawn = false;  // false: nothing below holds
  NupLayout layout{};
  int percent = 100, scale = 1;  // see ToPixels
  RECT sheet{};                  // one pixel beyond the sheet right and below
  bool bound = false;            // `strip` holds the binding strip
  RECT strip{};
  std::vector<NupCell> cells;  // row by row; none: the cells would be empty
  // A length in 0.1 mm on the sheet, in pixels.
  int ToPixels(int v) const { return (v * 100 / percent) * 100 / scale; }
};
NupSheetGeometry PlanNupSheet(const NupSheetInput& in, int cw, int ch);
// The reading-order path over the cells: its points (cell centres), the
// straight legs and the diagonal, each a picture id drawn plain into a
// rectangle, the start mark and the arrowhead.
struct NupPathPiece {
  int id;
  RECT rect;
};
struct NupPath {
  std::vector<POINT> points;
  std::vector<NupPathPiece> legs;
  bool diagonal = false;
  NupPathPiece slope{};
  int slopeDirection = 0;  // 1 rising, 2 falling
  NupPathPiece start{}, arrow{};
};
struct NupGeometry {
  bool drawn = false;
  NupPath path;  // no points: no path
  int sheetStyle = -1;
  RECT sheet{};
  RECT margin{};  // empty without binding
  std::vector<NupCell> cells;
  std::vector<RECT> staples;  // with the horizontal flag in their order: see `stapleHorizontal`
  std::vector<bool> stapleHorizontal;
  std::vector<POINT> holes;  // top-left of each 6 x 6 hole
};
NupGeometry ComputeNupGeometry(const LayoutPreviewData& d, int cw, int ch);

// The booklet (kind 1) and poster (kind 2) drawings, planned as the sheet
// preview plans its own (sheet_preview.h) in its picture numbers;
// LayoutPreviewPicture gives the picture of this control's module that each
// stands for.
SheetPreviewPlan PlanLayoutBookletPreview(const LayoutPreviewData& d, int cw, int ch);
SheetPreviewPlan PlanLayoutPosterPreview(const LayoutPreviewData& d, int cw, int ch);
int LayoutPreviewPicture(int planId);

// The slices of a sloped stroke into `rect` (dest x, y, width, height; each
// AND-blitted from the stroke picture's top-left): `vertical` for picture
// 457, direction 1 rising, 2 falling; none when the picture (bw x bh) is too
// small or the rectangle is empty.
std::vector<RECT> SlopedStrokeSlices(bool vertical, const RECT& rect, int direction, int bw, int bh);

namespace ze::controls {
// The block's allocation, replaceable by tests that make it fail.
using AllocFn = HGLOBAL (*)(UINT, SIZE_T);
void SetLayoutBlockAllocForTests(AllocFn fn);
}  // namespace ze::controls
