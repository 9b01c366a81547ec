#pragma once
// The free job texts (template 2420): four texts that travel with the job
// into its header. The third is a department password, kept as typed since
// the printer compares it; it is shown masked and never put in a message.

#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr int kJobText1 = 2422, kJobText2 = 2424, kJobTextPassword = 2426, kJobText4 = 2428;

// The parameter is the UiState; ends with IDOK once all four texts pass,
// and only then writes them, together.
INT_PTR CALLBACK JobTextFieldsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
