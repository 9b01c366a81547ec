/*
 * Gathers what the shared about box shows into one AboutRequest: module handles, model name,
 * driver version, data file names, notice and logo choice. AboutDlgProc hands its messages to the
 * shared procedure through ForwardWithRequest, with a callback that turns the dialog parameter, a
 * StrataUiState, into a new request. The state is read and not changed on the way.
 */
#include "driver/common/dialogs/window_request.h"
#include "driver/strata/ui/about_box.h"

#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/driver_settings.h"
#include "platform/files/paths.h"
#include "platform/ui/window.h"

namespace {

constexpr UINT kNoticeString = 2108;
constexpr DWORD kNoLogo = 0xFFFFFFFFu;
constexpr UINT kOldLogo = 1, kNewLogo = 4;

std::u16string DataFile(LPCWSTR section, LPCWSTR key) {
  // A failed read gives an empty string, whatever the call left in path.
  WCHAR path[MAX_PATH] = {};
  return StrataReadDataFileItem(section, key, path, MAX_PATH, TRUE) ? std::u16string(path) : std::u16string();
}

// The box owns its request on its window (GWLP_USERDATA: the shared
// procedure keeps its own state in DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY, so that two sheets' dialogs live at once apart.
}  // namespace

AboutRequest StrataAboutRequestFor(const StrataUiState* s) {
  AboutRequest r;
  r.strings = s->modules.strings;
  r.dialogs = s->modules.dialogs;
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  r.model = model;
  WCHAR version[MAX_PATH] = {};
  // Without a printer handle or a version file, both version fields keep the values AboutRequest
  // starts with.
  if (s->printer && FindVersionFile(s->printer, version, MAX_PATH)) {
    r.versionFile = version;
    WCHAR text[256] = {};
    StrataReadDriverVersionText(version, text, 256);
    r.versionText = text;
  }
  WCHAR capsModel[66] = {};
  s->caps.modelName.copy(capsModel, 66);
  r.defaultFile = DataFile(capsModel, u"DefaultFile");
  r.commonFile = DataFile(u"Common", u"InitDataFile3");
  WCHAR notice[256] = {};
  LoadModuleString(kNoticeString, notice, 256);
  r.notice = notice;
  // An id of all ones means no logo; other ids, 0 included, turn the flag on.
  r.logo = s->caps.logoBitmapId.get() != kNoLogo;
  r.logoBitmap = ReadNewLogoCapability(s->printer, model) == 1 ? kNewLogo : kOldLogo;
  return r;
}

extern "C" ZE_EXPORT INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return ForwardWithRequest<AboutRequest>(dialog, message, wparam, lparam, DriverAboutDlgProc, [dialog](LPARAM p) {
    const auto* s = reinterpret_cast<const StrataUiState*>(p);
    // StrataAboutRequestFor reads working without a check, so a state that lacks it must stop
    // here.
    if (!s || !s->working) return static_cast<AboutRequest*>(nullptr);
    auto* r = new AboutRequest(StrataAboutRequestFor(s));
    r->font = SendMessageW(GetParent(dialog), WM_GETFONT, 0, 0);
    return r;
  });
}
