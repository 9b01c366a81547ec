#pragma once
// The paper feed dialog of the Strata setup page (template 600): fit to page
// with its output paper, cover print with its tray and media, six feed
// switches, and the user paper list, whose changes are stored in the
// machine INI at once. A refused change leaves the working DEVMODE as it
// was; Cancel puts back the whole working DEVMODE as the dialog found it.

#include "driver/common/dialogs/paper_store.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

// WM_INITDIALOG's parameter is the StrataUiState.
INT_PTR CALLBACK StrataPaperFeedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void StrataRefreshPaperFeedDlg(HWND dialog, StrataUiState* s);

// The user paper list of this module: new papers count on to 540 from the
// highest id, then take the lowest free id from 285.
constexpr WORD kStrataFirstUserPaperId = 285, kStrataLastUserPaperId = 540;
constexpr size_t kStrataListedUserPapers = 32;  // the most the user paper dialog lists
PaperStoreTable StrataUserPaperTable();
// The stored papers, those the dialog does not list and the highest id.
void StrataBeginPaperListResult(StrataUiState* s, PaperListResult& result);
// Stores what the user paper dialog left and brings the loaded list and the
// working DEVMODE in line. The memory of the new list is taken before
// anything is written: without it nothing is written and the user is told
// (string 1918); an id range that is full is refused with 1916.
PaperStoreStatus StrataCommitUserPapers(HWND dialog, StrataUiState* s, const PaperListResult& result);
// The document paper after a stored user paper list: the model's default
// in place of a paper no longer offered, a user paper's size and envelope
// flag as stored.
void StrataFollowStoredUserPapers(HWND dialog, StrataUiState* s);
