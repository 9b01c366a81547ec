#pragma once
// The sheet scripts of `drvui sheet` and `drvui xps sheet`: one user action
// a line, read whole before the sheet opens, then played on the open pages.

#include <string>
#include <vector>

#include "platform/ui/property_sheet.h"

namespace drvui {

struct Action {
  int line;
  std::string verb;
  std::vector<std::string> words;
};

// Fails with status 2 on a file that cannot be read, is too large or holds an unknown verb.
std::vector<Action> ReadSheetScript(const std::string& path);
// Runs the actions on the open sheet; the first that cannot be done stops
// the script (and cancels the sheet), with `error` saying which. True for
// "accept" (or the end of the script), false for "cancel".
bool PlaySheetScript(ze::ui::OpenSheet& sheet, const std::vector<Action>& actions, std::string& error);
// The steps of "dialog" lines that could not be done inside their dialogs.
std::vector<std::string>& DialogErrors();
// A sheet whose OK a page refused was closed with Cancel: that fails with
// status 1, naming the page that kept the sheet open.
void FailOnRefusedOk(const ze::ui::SheetOutcome& outcome);

}  // namespace drvui
