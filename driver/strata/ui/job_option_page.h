#pragma once
// The job options page of the Strata document sheet (template 200) and the
// advanced dialog it opens (template 1201): print quality, copies and
// collation, the job type, the output and finishing choices, zoom, the
// TrueType handling and the rendering switches; the expert flags and the
// two level settings.

#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

INT_PTR CALLBACK JobOptionDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AdvancedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Every control of the page from the working DEVMODE.
void RefreshStrataJobOptionPage(HWND page, StrataUiState* s);
// The option check with the page's settings and the given output choice
// and finishing code: 1 allowed, else the conflict dialog's answer.
int CheckStrataJobConstraints(HWND page, StrataUiState* s, SHORT output, DWORD finishing);
// The job type dialog (template 1100) over the Strata DEVMODE.
INT_PTR CALLBACK StrataJobTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The two punch codes of the model's punch family.
void StrataPunchCodes(const StrataUiState* s, DWORD* p1, DWORD* p2);
