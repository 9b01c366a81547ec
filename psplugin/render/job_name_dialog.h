#pragma once
// The Job Name Setting dialog of secure and stored jobs: at print time the
// user names the job; the name and the PIN then go to the job-name lines.

#include "platform/base/types.h"
#include "platform/ui/window.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/render/job_header.h"

inline constexpr UINT kJobNameDialog = 103;
inline constexpr UINT kInputJobNameString = 8001;
inline constexpr int kJobNameEdit = 1006;

// The string in exactly the user's default language, else the system's.
int LoadLangString(HMODULE module, UINT id, LPWSTR out, int size);

// The dialog, modal and without an owner, from the template in the user's
// language.
INT_PTR ShowJobNameDialog(HMODULE module, UINT template_id, DLGPROC procedure, LPARAM parameter);

// Centres the window on the screen at its own size, then puts it above
// every window that is not topmost: the dialog comes up while the
// application that prints may be hidden or minimised.
void PlaceCentredTopmost(HWND window);

// Keeps the part's job name in the edit field and takes it back on OK; the
// field takes ASCII only, without double quotation marks. It ends only with
// a name.
INT_PTR CALLBACK JobNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Asks for the job name when the part wants it and the printer is neither
// shared nor a connection; then the part's PIN and job name.
PsJobSecret AskJobNameAndPin(HANDLE printer, PsOemDevmode& dm, HMODULE module);
