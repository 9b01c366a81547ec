#include <cstddef>
#include <memory>

#include "driver/common/dialogs/pc_environment.h"
#include "driver/common/dialogs/window_request.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/pages/xps_pages.h"

namespace {

// The shared check works on 16-bit little-endian fields; here they are the
// sheet's device options (the GDI-resource thresholds are not shown).
const PcEnvironmentOffsets kXpsPcEnvironmentOffsets{
    offsetof(XpsDeviceOptions, envDocContents), offsetof(XpsDeviceOptions, envWarningDisplay),
    offsetof(XpsDeviceOptions, thresholds) + 0, offsetof(XpsDeviceOptions, thresholds) + 2,
    offsetof(XpsDeviceOptions, thresholds) + 6, offsetof(XpsDeviceOptions, thresholds) + 8};
static_assert(sizeof(XpsDeviceOptions::envDocContents) == 2 && sizeof(XpsDeviceOptions::thresholds) == 12);

// The dialog owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps its own state in DWLP_USER), so that two sheets'
// dialogs live at once apart.
void XpsEnvironmentChanged(HWND dialog, void*) { XpsMarkPageChanged(GetParent(dialog)); }

}  // namespace

INT_PTR CALLBACK XpsPcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<XpsSheetState*>(lParam);
    std::unique_ptr<PcEnvironmentRequest> r;
    if (s) {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      r = std::make_unique<PcEnvironmentRequest>();
      r->offsets = kXpsPcEnvironmentOffsets;
      r->devmode = reinterpret_cast<BYTE*>(&s->deviceOptions);
      r->strings = s->stringModule;
      r->font = reinterpret_cast<WPARAM>(s->dialogFont);
      r->mayChange = s->canEdit != 0;
      if (const XpsModelDefaults* d = XpsGetModelDefaults(s->modelName)) {
        r->defaultKind = static_cast<WORD>(XpsDefault(*d, 584));
        r->defaultWarning = static_cast<WORD>(XpsDefault(*d, xdef::UDEnvWarningDlg));
      }
      r->helpFile = s->helpFile;
      r->context = s;
      r->pageChanged = XpsEnvironmentChanged;
    }
    PcEnvironmentRequest* held = r.release();
    HoldWindowRequest(dialog, held);
    return PcEnvironmentCheckDlgProc(dialog, message, wParam, reinterpret_cast<LPARAM>(held));
  }
  const INT_PTR result = PcEnvironmentCheckDlgProc(dialog, message, wParam, lParam);
  if (message == WM_DESTROY) HoldWindowRequest<PcEnvironmentRequest>(dialog, nullptr);
  return result;
}
