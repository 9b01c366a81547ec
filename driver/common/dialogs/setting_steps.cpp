/*
 * Maps four shared controls to the module's steps, refreshes the dialog after a reset or a changed
 * selection, and returns what is left for the dialog procedure to do.
 */
#include "driver/common/dialogs/setting_steps.h"

#include "platform/ui/controls.h"

SettingCommand AnswerSettingCommand(HWND dialog, const DriverSettingSteps& steps, void* context, int id, int code,
                                    void (*refresh)(HWND, void*, bool), void* request) {
  switch (id) {
    case 141:
      // Other combo notifications also end as kDone, so they never reach the dialog's own switch.
      if (code != CBN_SELCHANGE || !steps.selected || !steps.selected(dialog, context)) return SettingCommand::kDone;
      if (refresh) refresh(dialog, request, true);
      return SettingCommand::kRefreshed;
    case 142:
      if (steps.save) steps.save(dialog, context);
      return SettingCommand::kDone;
    case 143:
      if (steps.remove) steps.remove(dialog, context);
      return SettingCommand::kDone;
    case 21:
      if (steps.resetAll) steps.resetAll(context);
      if (refresh) refresh(dialog, request, false);
      return SettingCommand::kReset;
    default: return SettingCommand::kNotOurs;
  }
}
