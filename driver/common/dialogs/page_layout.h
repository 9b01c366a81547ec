#pragma once
// The page layout dialog (template 700) and the custom poster dialog (800):
// N-up, booklet and poster settings and the binding gutter, edited straight
// in the working DEVMODE while the layout preview follows. The layout block
// (200 bytes, at 220 of the PCL DEVMODE, at 20 of the XPS plug-in's part)
// is alike in every family; each module's table names where it and its
// gutter words and the fields the labels depend on lie, its help topics
// and its own rules, and its request hands the sheet's services.

#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "platform/base/types.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

struct PageLayoutTable {
  // 16-bit gutter words, in this order from `gutterWords`: setting in
  // force, N-up setting, booklet setting, width in force, N-up width,
  // booklet width.
  size_t gutterWords;
  size_t landscapeDirection;  // 16-bit, 1 picks label table B over C
  size_t portraitDirection;   // 16-bit, nonzero picks table D over A
  size_t restrictions;        // 32-bit layout restriction flags
  DWORD restrictRight;        // any bit: edges 2, 3 and 4 removed
  DWORD restrictLeft;         // else any bit: edges 1, 3 and 4 removed
  size_t option2682;          // 16-bit word of check box 2682, 0 for none
  // Landscape-shaped papers, on which the duplex edge pairs change places
  // and the N-up grid turns, by the public DEVMODE; null: never.
  bool (*landscapeShaped)(const BYTE* publicDevmode, bool forGrid);
  DWORD helpNup, helpBooklet, helpPoster, helpCustomPoster;  // topics of button 50
  const ContextHelpId* layoutHelp;  // ended by a 0 control
  const ContextHelpId* posterHelp;
  bool answersF1;  // WM_HELP opens the popup as well as WM_CONTEXTMENU
  size_t layoutBlock = 220;  // where the layout block starts in the request's `devmode`
};

struct PageLayoutRequest {
  const PageLayoutTable* table = nullptr;
  BYTE* devmode = nullptr;  // the working DEVMODE: the layout block and the table's words
  // The public DEVMODE (orientation, duplex, paper), where the family keeps
  // it apart from `devmode`; null: `devmode` begins with it.
  const BYTE* publicDevmode = nullptr;
  HMODULE strings = nullptr;
  HMODULE dialogs = nullptr;  // template 800 and the pictures
  WPARAM font = 0;
  LONG unit = 0;  // 0 millimetres, 1 inches
  HANDLE printer = nullptr;
  LPCWSTR helpFile = nullptr;
  COLORREF* customColours = nullptr;  // the module's 16, kept for the process
  void* context = nullptr;
  // The sheet's services; any may be null.
  void (*mark)(HWND dialog, void* context) = nullptr;     // the driver setting becomes modified
  void (*preview)(HWND dialog, void* context) = nullptr;  // the layout preview in item 30
  void (*settings)(HWND dialog, void* context) = nullptr;  // combo 141 filled and its entry selected
  void (*summaries)(HWND dialog, void* context) = nullptr;  // items 31 and the settings summary
  void (*defaults)(HWND dialog, void* context) = nullptr;  // every page back to the defaults
  // The printer's attributes (PRINTER_INFO_2), false when unreadable.
  bool (*printerAttributes)(HANDLE printer, DWORD* attributes) = nullptr;
};

// The gutter widths lie in 0..300 tenths of a millimetre, the overlap in
// 0..200.
constexpr LONG kMaxGutterWidth = 300, kMaxOverlapWidth = 200;

// The printer's attributes (PRINTER_INFO_2) for a request's
// `printerAttributes`; false when they cannot be read.
bool ReadPrinterAttributes(HANDLE printer, DWORD* attributes);

// Both procedures take the request as their parameter.
INT_PTR CALLBACK PageLayoutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK CustomPosterDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Every control of an open page layout dialog from the request's DEVMODE
// (also after Defaults); 1.
BOOL InitPageLayoutDlg(HWND dialog, PageLayoutRequest* request);

// Refills the gutter edge combo 730 of `dialog` (item data: edge 0 none,
// 1-4 the page's edges, 5 the booklet centre) and returns the index of the
// gutter in force, 0 when it is not offered. The setup page uses it too.
int FillGutterPositionCombo(HWND dialog, const PageLayoutTable& table, const BYTE* devmode, HMODULE strings,
                            const BYTE* publicDevmode = nullptr);
// The edges that combo offers, in order (a table without `landscapeShaped`
// never swaps the duplex exclusions).
std::vector<int> GutterPositionItems(const PageLayoutTable& table, const BYTE* devmode,
                                     const BYTE* publicDevmode = nullptr);
// The label string of an edge as the printed sheet is turned.
UINT GutterEdgeLabel(const PageLayoutTable& table, const BYTE* devmode, int edge, const BYTE* publicDevmode = nullptr);

// A measurement in tenths of a millimetre in the unit shown, and back:
// one rounded formula each way (300 shows 1.18 in; 1.18 in reads 300).
LONG TenthMmToUnit(LONG tenthMm, LONG unit);
LONG UnitToTenthMm(LONG value, LONG unit);
// The largest value in the unit shown that stores within `maximum`.
LONG UnitLimit(LONG maximum, LONG unit);
// The typed text of a measurement edit: false when it does not parse or
// lies above the limit; *tenthMm then the stored value (clamped).
bool ReadMeasurement(LPCWSTR text, LONG unit, LONG maximum, LONG* tenthMm);

// The owner drawing of the border combo 723 and of the order combos 727
// and 728 (`pagesPerSheet` picks the two-up arrows). Both return 1.
BOOL DrawBorderStyleItem(const DRAWITEMSTRUCT* item);
BOOL DrawNupOrderItem(const DRAWITEMSTRUCT* item, LONG pagesPerSheet);

// The range warning: string 3804 (or the built-in form) with the field name
// and 0 to the maximum in the unit shown, caption 3801.
void ShowNumberRangeError(HWND dialog, HMODULE strings, UINT fieldName, LONG maximum, LONG unit);
