/*
 * Maps a control to its help topic through a table that ends at control id 0, and opens the topic
 * as a popup. AnswerContextHelp takes the control out of either help message and passes it to
 * ShowContextHelpPopup.
 */
#include "driver/common/dialogs/context_help.h"

#include <string>

#include "platform/ui/help.h"

HWND ShowContextHelpPopup(HWND control, const ContextHelpId* table, LPCWSTR helpFile) {
  if (!table || !helpFile || !*helpFile) return nullptr;
  const int id = GetDlgCtrlID(control);
  for (const ContextHelpId* p = table; p->control != 0; ++p) {
    if (p->control != id) continue;
    const std::u16string popup = std::u16string(helpFile) + u">popup";
    return HtmlHelpW(GetDesktopWindow(), popup.c_str(), HH_HELP_CONTEXT, p->help);
  }
  return nullptr;
}

bool AnswerContextHelp(UINT message, WPARAM wparam, LPARAM lparam, const ContextHelpId* table, LPCWSTR helpFile,
                       int noMenuControl) {
  if (message == WM_HELP) {
    if (const auto* h = reinterpret_cast<const HELPINFO*>(lparam))
      ShowContextHelpPopup(static_cast<HWND>(h->hItemHandle), table, helpFile);
    return true;
  }
  if (message != WM_CONTEXTMENU) return false;
  HWND control = reinterpret_cast<HWND>(wparam);
  // A context menu on `noMenuControl` opens no popup but still counts as answered, as does a
  // control without a topic.
  if (!noMenuControl || GetDlgCtrlID(control) != noMenuControl) ShowContextHelpPopup(control, table, helpFile);
  return true;
}
