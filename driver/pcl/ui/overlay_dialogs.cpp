#include "driver/pcl/ui/overlay_dialogs.h"

#include <memory>

#include "driver/common/dialogs/overlay_dialog.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/cap_ini.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/pcl/ui/dialog_steps.h"
#include "driver/pcl/ui/printer_events.h"
#include "platform/base/exceptions.h"

namespace {

OverlayStore PclOverlayStore() {
  WCHAR section[64] = {};
  LoadModuleString(kStrOverlaySection, section, 64);
  return {MachineIniPath(), section};
}

// The chooser owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps its own state in DWLP_USER), so that two sheets'
// choosers live at once apart.
}  // namespace

BOOL LoadOverlayDefinitions(UiState* s) {
  return s && s->overlays && LoadOverlayDefinitions(PclOverlayStore(), s->overlays) == 0;
}

static INT_PTR OverlayDlgProcBody(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<UiState*>(lparam);
    std::unique_ptr<OverlayDialogRequest> r;
    if (s && s->working && s->overlays) {
      r = std::make_unique<OverlayDialogRequest>();
      r->store = PclOverlayStore();
      r->list = s->overlays;
      r->devmode = s->working->bytes();
      r->strings = s->strings;
      r->dialogs = s->dialogs;
      r->font = s->dialogFont;
      r->mayChange = s->mayChange != 0;
      WCHAR model[33] = {};
      s->working->modelName.copy(model, 33);
      if (const ModelDefaults* d = GetModelDefaults(model)) r->defaultMode = static_cast<WORD>(d->passCopy612.get() & 0xFFFF);
      r->helpFile = GetDriverHelpFile(s->printer);
      r->context = s;
      r->settings = PclDriverSettingSteps();
      r->pageChanged = PclDialogChanged;
    }
    OverlayDialogRequest* held = r.release();
    HoldWindowRequest(dialog, held);
    return OverlayChooserDlgProc(dialog, message, wparam, reinterpret_cast<LPARAM>(held));
  }
  const INT_PTR result = OverlayChooserDlgProc(dialog, message, wparam, lparam);
  if (message == WM_DESTROY) HoldWindowRequest<OverlayDialogRequest>(dialog, nullptr);
  return result;
}

extern "C" ZE_EXPORT INT_PTR CALLBACK OverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return ze::NoExceptionOut<INT_PTR>(FALSE, [&] { return OverlayDlgProcBody(dialog, message, wparam, lparam); });
}
