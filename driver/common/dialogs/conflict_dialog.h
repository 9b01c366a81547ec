#pragma once
// The conflict dialog (template 2200) of the PCL and Strata sheets: why a
// change is refused, the warning picture, and the list of the settings the
// proposal would change (change_list.h); OK applies the proposal. A family
// gives its table: where its strings, pictures and font come from, the
// reason, and how it fills the list and applies the proposal.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct ConflictDialogFamily {
  // False: the dialog opens empty and OK changes nothing (no state, or no
  // settings to read).
  bool (*ready)(const void* state);
  HMODULE (*strings)(const void* state);
  HMODULE (*pictures)(const void* state);
  WPARAM (*font)(HWND dialog, const void* state);
  std::u16string (*text)(const void* state, UINT id);
  // The reason: the format string (one %s) and the string of the change.
  UINT (*reasonFormat)(const void* state);
  UINT (*changeText)(const void* state);
  // Works out the proposal and adds its rows; kept until OK or Cancel.
  void (*fill)(HWND dialog, void* state);
  void (*apply)(void* state);
};

// The dialog procedure over a family's table; the creation parameter is the
// family's state.
INT_PTR ConflictDialogProc(const ConflictDialogFamily& family, HWND dialog, UINT message, WPARAM wparam,
                           LPARAM lparam);
