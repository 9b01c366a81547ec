#pragma once
// Storing the user paper and long paper lists a list dialog left, and
// bringing the process's lists, the paper list of the dialog and the
// working DEVMODE in line with them.

#include "driver/common/dialogs/paper_store.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// The stored papers the dialog starts from, the ones it does not show and
// the highest id, as the result carries them.
void BeginPaperListResult(UiState* state, bool longPapers, PaperListResult& result);
// kNoFreeId shows message 1916 and stores nothing.
PaperStoreStatus StoreUserPaperList(HWND window, UiState* state, const PaperListResult& result);
PaperStoreStatus StoreLongPaperList(HWND window, UiState* state, const PaperListResult& result);
