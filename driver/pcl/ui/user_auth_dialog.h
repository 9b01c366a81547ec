#pragma once
// The user authentication dialog (template 3800): the name and password
// the printer accepts the job under, the Windows logon name, or the guest
// account. The password stays protected in the DEVMODE; the dialog opens
// it into a work buffer, protects it again on OK and wipes every plain copy.

#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr int kAuthLogonName = 3830, kAuthUserName = 3832, kAuthPassword = 3834, kAuthGuest = 3840,
              kAuthSave = 3841;
constexpr const char16_t* kAuthPasswordPlaceholder = u"**********";

// The parameter is the UiState; ends with IDOK (fields written together)
// or IDCANCEL (nothing written).
INT_PTR CALLBACK UserAuthDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
