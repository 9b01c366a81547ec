#pragma once
// The Strata font dialog (template 1600) on the shared font substitution
// dialog: one substitution section of the machine INI for each kind of
// model, the Strata DEVMODE words and the sheet's services.

#include <string>

#include "driver/core/handle_list.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

struct UiFontDirectory;

INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The section the model's kind reads: "ZR" without the Japan flag, the
// Heisei section with both the Japan and Heisei flags, else the plain one.
std::u16string StrataFontSubstitutionSection(const StrataUiState* s);
// The sheet's printer fonts (for a model with resident fonts whose data
// file is a module) and the substitutions over them, read again; false
// when memory ran out.
bool StrataLoadSheetFonts(StrataUiState* s);
// The list loaded from (or saved to) the section; false without a font
// table or on a memory failure.
BOOL StrataLoadFontSubstitutions(StrataUiState* s, HandleList* list, const UiFontDirectory* fonts);
BOOL StrataSaveFontSubstitutions(StrataUiState* s, HandleList* list);
