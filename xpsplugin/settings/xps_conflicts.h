#pragma once
// The option-conflict checks: a combination of settings (as it would be
// after a change) against the model's paper and media rows, the output
// bins, finishing, sources and custom-size limits. Each violated rule sets
// one bit of a 64-bit mask; the cover page's own pass lands in bits 32-39.

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

struct XpsSheetState;

// Setting codes of the changed item (the low 16 bits of `lastChange`).
constexpr WORD kChangePaper = 1, kChangeSource = 2, kChangeBin = 5, kChangeFinishing = 10;
constexpr WORD kChangeCoverFirst = 14, kChangeCoverLast = 16;
constexpr ULONGLONG kConflictAutoFallback = 1ull << 41;

enum XpsLayoutKind { kLayoutPages = 0, kLayoutBooklet = 1, kLayoutPoster = 2 };

// 1 when the size (0.1 mm) is within the tray's limits for the model's
// class, or no limit applies; 0 otherwise.
int CheckPaperSizeForSource(const XpsSheetState* sheet, LONG width, LONG length, SHORT source, BOOL inch);
// The check above for the paper that will be printed; papers of a fixed size pass.
int CheckSelectedPaperForSource(const XpsSheetState* sheet, LONG paperId, SHORT source);
// The position of the paper row the checks use (the fit-to paper when fit
// to page is on; user papers as the custom row; else the default row).
LONG GetCheckedPaperRow(const XpsSheetState* sheet, LONG paperId, LONG fitPaperId);

// One pass over a (source, media) pair: the mask of the combination.
struct XpsConflictCase {
  LONG paperRow;  // its paper id decides the rules by id
  SHORT source;
  SHORT media;
  SHORT duplex;
  SHORT bin;
  int layout;
  WORD installed;
  WORD feedBits;
  DWORD finishing;
};
ULONGLONG ComputeConflictMask(const XpsSheetState* sheet, const XpsConflictCase& c);
// Moves 0x1, 0x2, 0x20, 0x40, 0x100, 0x200, 0x800, 0x1000000 of `mask` to
// bits 32-39 and ors the result into *accumulated.
void MoveCoverPageConflictBits(ULONGLONG mask, ULONGLONG* accumulated);

// Both passes; 1 without conflict, else the conflict dialog's answer (the
// mask in the sheet's conflictMask).
INT_PTR CheckOptionConflicts(HWND page, XpsSheetState* sheet, LONG paperRow, SHORT source, SHORT media, SHORT duplex,
                             SHORT bin, int layout, WORD installed, WORD feedBits, DWORD finishing);
INT_PTR CheckOutputBinConflicts(HWND page, XpsSheetState* sheet, SHORT bin, DWORD finishing);
INT_PTR CheckOfficeModeWithSuperColour(HWND page, XpsSheetState* sheet, LONG officeMode, LONG superColour);
