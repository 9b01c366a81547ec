/*
 * Adapts the shared PC environment check to a PCL sheet. At WM_INITDIALOG the UiState's values are
 * gathered into a request, the request is attached to the window, and the shared procedure gets it
 * in place of the UiState. Later messages pass through unchanged.
 */
#include "driver/pcl/ui/pc_environment.h"

#include <memory>

#include "driver/common/dialogs/pc_environment.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/cap_ini.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/dialog_steps.h"
#include "driver/pcl/ui/ui_state.h"

namespace {

// The dialog owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps its own state in DWLP_USER), so that two sheets'
// dialogs live at once apart.
}  // namespace

INT_PTR CALLBACK PcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<UiState*>(lparam);
    std::unique_ptr<PcEnvironmentRequest> r;
    // Without a state or a working DEVMODE the request stays null, and null is what the shared
    // procedure receives.
    if (s && s->working) {
      r = std::make_unique<PcEnvironmentRequest>();
      r->devmode = s->working->bytes();
      r->strings = s->strings;
      r->font = s->dialogFont;
      r->mayChange = s->mayChange != 0;
      WCHAR model[33] = {};
      s->working->modelName.copy(model, 33);
      if (const ModelDefaults* d = GetModelDefaults(model)) {
        r->defaultKind = static_cast<WORD>(d->UDDocContents.get());
        r->defaultWarning = static_cast<WORD>(d->UDEnvWarningDlg.get());
      }
      r->helpFile = GetDriverHelpFile(s->printer);
      r->context = s;
      r->settings = PclDriverSettingSteps();
      r->pageChanged = PclDialogChanged;
    }
    PcEnvironmentRequest* held = r.release();
    HoldWindowRequest(dialog, held);
    return PcEnvironmentCheckDlgProc(dialog, message, wparam, reinterpret_cast<LPARAM>(held));
  }
  const INT_PTR result = PcEnvironmentCheckDlgProc(dialog, message, wparam, lparam);
  // Dropped only after the shared procedure has handled WM_DESTROY, because it may still use the
  // request during that call.
  if (message == WM_DESTROY) HoldWindowRequest<PcEnvironmentRequest>(dialog, nullptr);
  return result;
}
