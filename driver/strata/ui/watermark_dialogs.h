#pragma once
// The Strata watermark dialogs: the list of definitions in ZEHS.INI
// [Watermark] (template 901, the shared list dialog) and the edit dialog
// (template 1000), with the chosen definition copied into the Strata
// DEVMODE and shown on the watermark preview (item 912).

#include <memory>

#include "driver/common/dialogs/watermark_store.h"
#include "driver/strata/ui/strata_ui.h"

// The store of the sheet's model: the machine INI and its section, the
// model's defaults, whether the job-information module exists.
WatermarkStoreTable StrataWatermarkTable(const StrataUiState* s);
// The INI section into `list` (the entry without key first, then a kept
// job-information definition, then the others in file order); the chosen
// key of the DEVMODE is matched. 0, or 1 when memory ran out.
int StrataLoadWatermarkList(const StrataUiState* s, const WatermarkStoreTable& table, HandleList* list);
// The entry into the DEVMODE's watermark fields (the cleared word 0).
void StrataApplyWatermarkEntry(StrataDevmode& dm, const WatermarkListEntry& e);
// The entry on control 912 of `dialog`, ending with the module (0x1132).
void PushWatermarkPreview(HWND dialog, const StrataUiState* s, const WatermarkListEntry& e);

// Button 260 of the job options page: the list dialog on the sheet state;
// true when it ended with OK.
bool StrataRunWatermarkDialog(HWND owner, StrataUiState* s, const WatermarkStoreTable& table);

// What the edit dialog works on: the sheet state and the entry it edits;
// the list an edited definition is stored in when the dialog is left as a
// page (null: none). The dialog keeps it on its window, with its own marks.
struct StrataWatermarkEdit {
  StrataUiState* state;
  WatermarkStoreTable table;
  WatermarkListEntry entry;
  HandleList* list = nullptr;
  bool filling = false;  // the dialog sets its own fields: no user change
  bool edited = false;   // the entry holds changes not stored
};
INT_PTR CALLBACK StrataWatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The host exports' sheet state over a copy of a Strata DEVMODE (null when
// its model is not loaded).
std::unique_ptr<StrataUiState> HostState(const BYTE* dm);
