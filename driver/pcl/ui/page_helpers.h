#pragma once
// What every property page of the module does alike: taking the UiState
// from its parameter, offering a change to the option check, reporting an
// accepted change, answering apply and cancel, reading combo item data.

#include "driver/pcl/ui/option_constraints.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

UiState* PageState(HWND page);
// WM_INITDIALOG of a page: the state from the PROPSHEETPAGEW parameter into
// DWLP_USER, the sheet's font on every control.
UiState* AttachPageState(HWND page, LPARAM lparam);
// The working DEVMODE's settings as the option check takes them.
OptionChoice CurrentOptionChoice(UiState* state);
// The change record (value high, code low) set and the check run: true when
// the change stands.
bool OfferChange(HWND page, UiState* state, WORD code, WORD value, const OptionChoice& choice);
// An accepted change: the setting selection marked modified (unless it is
// already) and the sheet told.
void PageChanged(HWND page, UiState* state);
// The item data of the selected entry; -1 for none.
LRESULT SelectedItemData(HWND page, int id);
// PSN_APPLY and PSN_RESET as the pages answer them; `saves`: apply writes
// the state into the caller's DEVMODE.
INT_PTR AnswerPageNotify(HWND page, UiState* state, LPARAM lparam, bool saves);
// A warning box: caption 3801, text `textId`, both from the string module.
int ShowPageWarning(HWND owner, UiState* state, UINT textId);
// WM_NCPAINT (the page updated first) and WM_QUERYNEWPALETTE handed to the
// page's picture control, which realizes its palette: its answer (the
// device entries changed) becomes the page's message result; TRUE.
INT_PTR ForwardPaletteMessage(HWND page, UINT message, int picture);
