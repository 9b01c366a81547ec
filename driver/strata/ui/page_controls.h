#pragma once
// What the Strata pages and dialogs do alike with their controls: texts
// from a table, shown-and-enabled pairs, check boxes, combo item data and
// the offer of a change to the option check.

#include <string>

#include "driver/strata/ui/option_constraints.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

struct StrataItemText {
  int item;
  UINT text;
};
// Each item's text from the string module; the table ends with item -1.
void StrataSetItemTexts(HWND dialog, const StrataItemText* table, HMODULE strings);
std::u16string StrataString(const StrataUiState* s, UINT id, int chars = 128);
void StrataShowItem(HWND dialog, int id, bool shown);
void StrataCheckItem(HWND dialog, int id, bool on);
// The item data of the selection; -1 for none.
LRESULT StrataSelectedData(HWND dialog, int id);
// The entry whose item data is `data` selected; its position or -1.
LRESULT StrataSelectData(HWND dialog, int id, LRESULT data);
void StrataNotifyPageChanged(HWND page);

// The values the option check takes, read from the working DEVMODE; a
// change replaces one of them before it is offered.
struct StrataProposal {
  LONG paper, output;
  SHORT source, media, duplex;
  LONG layout;
  WORD installed, feed;
};
StrataProposal StrataCurrentProposal(const StrataUiState* s);
// The change code (kind, detail) set and the check run: true when the
// change may stand (the conflict dialog's OK has applied its proposals).
bool StrataOffer(HWND page, StrataUiState* s, WORD kind, DWORD detail, const StrataProposal& p);
