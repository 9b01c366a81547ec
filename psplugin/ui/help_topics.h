#pragma once
// The plug-in's one table of control ids and help topics, and the context
// help every page and dialog of it answers F1 and right clicks with.

#include "driver/common/dialogs/context_help.h"
#include "platform/base/types.h"
#include "platform/ui/help.h"

// The pairs, ended by a 0 control id; a lookup takes the first match.
const ContextHelpId* PsHelpTopicTable();
// WM_HELP and WM_CONTEXTMENU: nothing without help; before Windows 6 the
// help program with the whole table, from Windows 6 the control's topic as
// a popup of the help file. False for any other message.
bool AnswerPsContextHelp(UINT message, WPARAM wparam, LPARAM lparam);

// Before Windows 6 a dialog gets the title bar's help button; from Windows
// 6 on it loses it.
void ShowTitleHelpButton(HWND dialog);
