#pragma once
// What the shared dialogs all do: the title, the controls' texts from
// {control, string} pairs and the sheet's font on opening, the sheet told
// of a change, direction-only spin controls and the control of a help
// request.

#include <initializer_list>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

struct DialogText {
  int control;
  UINT text;
};

// Controls the template lacks and strings the module lacks are skipped.
void SetDialogTexts(HWND dialog, std::initializer_list<DialogText> texts, HMODULE strings);
void SetDialogTitle(HWND dialog, UINT text, HMODULE strings);
// The font on the dialog and each of its children; 0 changes nothing.
void SetFontOnDialog(HWND dialog, WPARAM font);
// Empties the combo and adds `count` strings from `first` (item data 0,
// 1, ...); the combo index of the entry at position `wanted` (0 when none).
int FillComboFromStrings(HWND dialog, HMODULE strings, int comboId, int count, UINT first, int wanted);
// PSM_CHANGED to the dialog's parent.
void NotifyParentChanged(HWND dialog);
// An up-down control (or the scroll bar a template has in its place) that
// only reports a direction: range 0 over -1, or a scroll range of 0..1.
void SetDirectionOnly(HWND dialog, int id);
// The step such a control reports: +1 for line-up, page-up and a position
// of 0, -1 for line-down, page-down and any other position, 0 otherwise.
int SpinStep(int code, int position);
// A control's rectangle in its dialog's client coordinates (this layer
// keeps a child's window rectangle relative to its parent); empty for a
// control the template lacks.
RECT DialogItemRect(HWND dialog, int id);
// The module's icon cache (each module that links this has its own): 24
// slots. The icon of a slot, loaded on first use; null for a slot outside
// the cache. The sheets destroy them all when they go.
constexpr int kIconCacheSlots = 24;
HICON CachedIcon(int slot, HINSTANCE module, WORD iconId);
void DestroyCachedIcons();
// The control a WM_HELP (its HELPINFO) or WM_CONTEXTMENU (its wParam) is about.
HWND HelpTarget(UINT message, WPARAM wparam, LPARAM lparam);
