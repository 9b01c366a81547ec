// The about box (template 1800) of the device page, on the shared one: the
// model, the driver's version text, the versions of the model's and the
// common data files, the plug-in's own notice and the model's logo.

#include "driver/common/dialogs/about_dialog.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"

namespace {

constexpr UINT kStrNotice = 2108;  // of the plug-in's own string table

std::u16string DriverData(LPCWSTR section, LPCWSTR key) {
  WCHAR path[MAX_PATH] = {};
  if (!XpsReadDriverDataString(section, key, path, MAX_PATH, TRUE)) return {};
  return path;
}

// Each box's contents, held by its window: another sheet's box opened over
// it leaves it its own for the internal version it draws later.
AboutRequest* ContentsFor(const XpsSheetState* s) {
  auto* r = new AboutRequest;
  r->strings = s->stringModule;
  r->dialogs = s->dialogModule;
  r->font = reinterpret_cast<WPARAM>(s->dialogFont);
  r->model = s->modelName;
  WCHAR version[260] = {};
  if (XpsFindVersionFile(s->psParam->hPrinter, version, 260)) r->versionFile = version;
  r->defaultFile = DriverData(s->modelName, u"DefaultFile");
  r->commonFile = DriverData(u"Common", u"InitDataFile3");
  WCHAR notice[256] = {};
  if (LoadModuleString(kStrNotice, notice, 256) > 0) r->notice = notice;
  r->logo = static_cast<LONG>(s->modelCaps.logoBitmapId.get()) != -1;
  r->logoBitmap = XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"NewLogo") == 1 ? 4 : 1;
  return r;
}

}  // namespace

INT_PTR CALLBACK XpsAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ForwardWithRequest<AboutRequest>(dialog, message, wParam, lParam, DriverAboutDlgProc, [](LPARAM l) {
    const auto* s = reinterpret_cast<const XpsSheetState*>(l);
    return s && s->psParam ? ContentsFor(s) : nullptr;
  });
}
