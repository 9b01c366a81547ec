#include <cstddef>
#include <memory>

#include "driver/common/dialogs/pc_environment.h"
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

std::unique_ptr<PcEnvironmentRequest> g_request;  // one open dialog at a time

void XpsEnvironmentChanged(HWND dialog, void*) { XpsMarkPageChanged(GetParent(dialog)); }

}  // namespace

INT_PTR CALLBACK XpsPcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<XpsSheetState*>(lParam);
    g_request.reset();
    if (s) {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      auto r = std::make_unique<PcEnvironmentRequest>();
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
      g_request = std::move(r);
    }
    return PcEnvironmentCheckDlgProc(dialog, message, wParam, reinterpret_cast<LPARAM>(g_request.get()));
  }
  const INT_PTR result = PcEnvironmentCheckDlgProc(dialog, message, wParam, lParam);
  if (message == WM_DESTROY) g_request.reset();
  return result;
}
