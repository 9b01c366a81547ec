#pragma once
// The printer-picture region control: a picture of the printer with its
// paper trays as regions the user picks by clicking or with the arrow keys.
// Region i (from 1) stands for entry i - 1 of the page's paper-source list;
// a pick sends WM_COMMAND to the parent with the control's id and the
// zero-based index in lParam.
//
// Messages: 1025 regions (wParam count, lParam the handles, taken over),
// 1026 picture (wParam a module and lParam a bitmap id, or wParam 0 and a
// bitmap handle taken over), 1027 background colour (0: button face), 1028
// select a zero-based index (out of range: region 1), 1029 style bits 0-1
// (wParam must be 1, else -1).

#include <vector>

#include "driver/common/controls/control_classes.h"
#include "platform/ui/palette.h"

#define RGN_SET_REGIONS (WM_USER + 1)
#define RGN_SET_PICTURE (WM_USER + 2)
#define RGN_SET_BACKGROUND (WM_USER + 3)
#define RGN_SELECT (WM_USER + 4)
#define RGN_SET_STYLE (WM_USER + 5)

// The control's block (movable global memory; the window's slot 0 holds
// its handle), the region handles behind it.
struct RegionCtlData {
  int32_t count;
  int32_t selected;       // 1-based, 0 none
  int32_t pressed;        // the region the button went down in
  int32_t focus;
  int32_t pressedInside;  // the pressed region while the pointer is in it
  int32_t style;          // bit 1: unscaled picture; bit 4: no focus rectangle
  COLORREF background;    // 0: the button face colour
  HANDLE picture;         // a loaded resource (module set) or a bitmap
  int32_t pictureId;
  HMODULE module;
  HANDLE palette;
  HANDLE theme;
  HRGN regions[1];
};
constexpr size_t kRegionCtlHeader = offsetof(RegionCtlData, regions);

// The logical palette of the control's picture resource (one entry per
// colour-table entry); null for a bitmap handle, a picture without a table
// (24-bit, or 16- and 32-bit without a colours-used value) or one that
// cannot be read. The control owns what it gets.
HPALETTE CreateRegionCtlPalette(const RegionCtlData* block);

namespace ze::controls {

// How the block grows for new regions, replaceable by tests that make it fail.
using ReallocFn = HGLOBAL (*)(HGLOBAL, SIZE_T, UINT);
void SetRegionBlockReallocForTests(ReallocFn fn);

}  // namespace ze::controls
