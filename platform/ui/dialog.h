#pragma once
// Modal dialogs. DialogBoxIndirectParamW builds the dialog and its controls
// from the template, sends WM_INITDIALOG with the parameter, then lets the
// next queued answer act on it (set texts, press buttons). A dialog the
// answer leaves open, or that finds no answer queued, is cancelled: it gets
// IDCANCEL as a command, and answers IDCANCEL if its procedure still does
// not end it. The dialog then gets WM_DESTROY and is gone.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

typedef const void* LPCDLGTEMPLATEW;

// -1 with ERROR_INVALID_PARAMETER for a template that does not parse or a
// missing procedure.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM parameter);
// The template resource (RT_DIALOG) of the module, in the thread locale's
// language where it has several.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);

// A modeless dialog: built and sent WM_INITDIALOG, then left open (a
// child of `owner`) until DestroyWindow. Null as DialogBox's -1.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM parameter);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);

namespace ze::ui {

struct ModalDialog {
  HWND window;
  std::u16string title;
  HINSTANCE instance;
  UINT template_id;  // the resource's number; 0 for a template in memory
};

// Queues an answer for the next modal dialog of the process.
void QueueDialogAnswer(std::function<void(const ModalDialog&)> answer);
// Queues an answer for the next modal dialog built from resource template
// `template_id`; it goes before the general queue. Answers may open further
// dialogs, which find their own scripts.
void QueueDialogAnswerFor(UINT template_id, std::function<void(const ModalDialog&)> answer);
// Called for every modal dialog once its scripted answer has acted (or it
// found none), while the dialog is still open: a host records what it shows
// at that moment. Null removes it.
void WatchModalDialogs(std::function<void(const ModalDialog&)> watcher);
// Plays a modal dialog that no scripted answer ended: a host with a screen
// lets a person use it until it ends. Without one, such a dialog is
// cancelled. Null removes it.
void RunUnansweredDialogs(std::function<void(const ModalDialog&)> runner);
// Whether the modal dialog's procedure has ended it (EndDialog).
bool DialogEnded(HWND dialog);
// Drops answers nobody used (both queues); the number dropped.
size_t ClearDialogAnswers();
// While strict, a modal dialog that finds no answer is cancelled and its
// template id recorded: a test that did not script it fails on the list.
void RequireDialogScripts(bool strict);
std::vector<UINT> TakeUnscriptedDialogs();

}  // namespace ze::ui
