#pragma once
// Whether a combination of paper, tray, media, duplex, layout, output bin
// and finishing can be printed: two conflict masks in the UiState that the
// conflict dialog reads to propose corrections, and the corrections the
// check makes itself (a finishing bin, the long-edge feed).

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr WORD kConflictDialog = 2200;

// The settings one check tests (the working DEVMODE's unless a page tests a
// value it has not stored yet).
struct OptionChoice {
  LONG paperRow;
  WORD tray;
  WORD media;
  SHORT duplex;
  SHORT outputBin;
  LONG layout;
  WORD installedOptions;
  WORD feedBits;
  DWORD finishing;
};

// Q's cover bits moved to B's for the cover passes.
void ShiftCoverConflictBits(DWORD q, DWORD b, DWORD* coverQ, DWORD* coverB);
// The masks of all passes without the dialog; corrections are written to
// the working DEVMODE. Both masks 0 mean nothing conflicts.
void ComputeOptionConflicts(UiState* state, const OptionChoice& choice, DWORD* q, DWORD* b);
// 1 when nothing conflicts, else the conflict dialog's result.
INT_PTR EvaluateOptionConstraints(HWND dialog, UiState* state, const OptionChoice& choice);
// The row to test for a paper id and the fit-to-page paper id.
LONG GetOutputPaperRow(UiState* state, WORD paperId, WORD fitPaperId);
BOOL CheckPaperTrayLimits(UiState* state, WORD paperId, WORD tray);
BOOL CheckPaperSizeForTray(UiState* state, LONG width, LONG length, WORD tray, BOOL flag);
INT_PTR CheckDensitySuperColorConflict(HWND dialog, UiState* state, LONG density, LONG superColor);
INT_PTR CheckResolutionConflict(HWND dialog, UiState* state, LONG quality, LONG tonerSaveItem);

// The dialog procedures of the conflict template (the property pages own them).
INT_PTR CALLBACK SettingConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ResolutionConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
