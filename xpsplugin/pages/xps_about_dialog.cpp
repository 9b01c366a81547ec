// The about box (template 1800) of the device page, on the shared one: the
// model, the driver's version text, the versions of the model's and the
// common data files, the plug-in's own notice and the model's logo.

#include "driver/common/dialogs/about_dialog.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"

namespace {

constexpr UINT kStrNotice = 2108;  // of the plug-in's own string table
AboutRequest g_about;              // one box at a time

std::u16string DriverData(LPCWSTR section, LPCWSTR key) {
  WCHAR path[MAX_PATH] = {};
  if (!XpsReadDriverDataString(section, key, path, MAX_PATH, TRUE)) return {};
  return path;
}

}  // namespace

INT_PTR CALLBACK XpsAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<XpsSheetState*>(lParam);
    g_about = {};
    if (!s || !s->psParam) return DriverAboutDlgProc(dialog, message, wParam, 0);
    g_about.strings = s->stringModule;
    g_about.dialogs = s->dialogModule;
    g_about.font = reinterpret_cast<WPARAM>(s->dialogFont);
    g_about.model = s->modelName;
    WCHAR version[260] = {};
    if (XpsFindVersionFile(s->psParam->hPrinter, version, 260)) g_about.versionFile = version;
    g_about.defaultFile = DriverData(s->modelName, u"DefaultFile");
    g_about.commonFile = DriverData(u"Common", u"InitDataFile3");
    WCHAR notice[256] = {};
    if (LoadModuleString(kStrNotice, notice, 256) > 0) g_about.notice = notice;
    g_about.logo = static_cast<LONG>(s->modelCaps.logoBitmapId.get()) != -1;
    g_about.logoBitmap = XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"NewLogo") == 1 ? 4 : 1;
    return DriverAboutDlgProc(dialog, message, wParam, reinterpret_cast<LPARAM>(&g_about));
  }
  return DriverAboutDlgProc(dialog, message, wParam, lParam);
}
