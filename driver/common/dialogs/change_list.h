#pragma once
// The list of proposed changes in the conflict dialogs (template 2200):
// three columns (setting, current value, proposed value) in a report list
// view, one row for each setting that would have to change.

#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr int kChangeList = 2212;

// Inserts the columns (strings 9201-9203) unless the list already has a
// first column: 2/5, 3/10 and the rest of its width less 4.
void InitChangeListColumns(HWND dialog, HMODULE strings, int listId = kChangeList);
// Row `row`: the setting's string, then for each value a string id, or -1
// for the text given. The row's index, -1 when it cannot be added.
int AddChangeListRow(HWND dialog, HMODULE strings, int row, UINT setting, int currentId, LPCWSTR current,
                     int proposedId, LPCWSTR proposed, int listId = kChangeList);
// A row of texts at the top.
int AddChangeListRowText(HWND dialog, HMODULE strings, UINT setting, LPCWSTR current, LPCWSTR proposed,
                         int listId = kChangeList);
