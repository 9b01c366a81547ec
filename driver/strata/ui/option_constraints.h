#pragma once
// Which combinations of paper, source, media, duplex, layout, output choice
// and finishing a Strata printer accepts, and the changes that make a
// refused one acceptable. The conflict masks name the failing pairs; the
// action masks name the changes proposed.

#include <string>
#include <vector>

#include "driver/strata/ui/strata_ui.h"

#include "platform/ui/window.h"

// One pass over a proposed sheet: the attribute words of its paper row (P)
// and media (T) and the settings that matter.
struct StrataConstraintInput {
  WORD paperId = 0;      // of the row
  bool userPaper = false;
  DWORD paperBits = 0;   // P
  DWORD mediaBits = 0;   // T
  SHORT source = 0;
  SHORT media = 0;
  SHORT duplex = 1;
  SHORT output = 0;
  LONG layout = 0;
  WORD installed = 0;
  WORD feedFlags = 0;
  DWORD finishing = 0;
  WORD kind = 0;  // of the change
  DWORD capsFlags = 0;
  bool sizeInRange = true;  // the paper's size suits the source
};
// Mask A of the pass; `b` receives mask B.
DWORD StrataConstraintPass(const StrataConstraintInput& in, DWORD* b);
// A cover pass's masks into the accumulated ones.
extern "C" void SplitConflictMasks(DWORD a, DWORD b, DWORD* accA, DWORD* accB);

LONG StrataGetOutputPaperRow(const StrataUiState* s, LONG paperId, LONG outputPaperId);
extern "C" BOOL StrataCheckCustomSizeRange(const StrataUiState* s, LONG width, LONG length, LONG source, LONG unit);
extern "C" BOOL StrataCheckPaperSizeRange(const StrataUiState* s, LONG paperId, LONG source);

// 1 allowed, else the conflict prompt's answer (IDOK 1 applies the
// proposed changes, IDCANCEL 2 leaves everything).
int StrataEvaluateOptionConstraints(HWND page, StrataUiState* s, LONG row, SHORT source, SHORT media, SHORT duplex,
                                    SHORT output, LONG layout, WORD installed, WORD feedFlags, DWORD finishing);
int StrataCheckDensitySuperColorConflict(HWND page, StrataUiState* s, SHORT density, SHORT superColor);
int StrataCheckCoverPrintConflict(HWND page, StrataUiState* s, SHORT coverPrint, SHORT feedFlag);

// The proposed changes of the sheet's masks, never one of the setting just
// changed; the rows the dialog lists (setting string ids, in order).
struct StrataConflictActions {
  DWORD x = 0;
  DWORD y = 0;
};
StrataConflictActions StrataConflictActionsOf(const StrataUiState* s);
std::vector<UINT> StrataConflictRows(const StrataUiState* s, const StrataConflictActions& a);
void StrataApplyConflictActions(StrataUiState* s, const StrataConflictActions& a);

// The conflict dialog (template 2200; the parameter of WM_INITDIALOG is
// the sheet state): IDOK applies the proposed changes.
INT_PTR CALLBACK StrataSettingConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The dialog from the sheet's dialog module: IDOK, or IDCANCEL also when
// the module lacks it.
int StrataRunConflictDialog(HWND page, StrataUiState* s);

// The prompt shown for a conflict: the dialog unless a host sets another
// answer (null: the dialog again).
using StrataConflictPrompt = int (*)(HWND page, StrataUiState* s);
void StrataSetConflictPrompt(StrataConflictPrompt prompt);
