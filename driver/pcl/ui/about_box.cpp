#include "driver/common/dialogs/window_request.h"
#include "driver/pcl/ui/about_box.h"

#include "driver/core/cap_ini.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "platform/base/types.h"
#include "platform/files/paths.h"

namespace {

constexpr UINT kNoticeString = 2101;
constexpr DWORD kNoLogo = 0xFFFFFFFFu;

std::u16string DataFile(LPCWSTR section, LPCWSTR key) {
  WCHAR path[MAX_PATH] = {};
  return ReadDriverDataString(section, key, path, MAX_PATH, TRUE) ? std::u16string(path) : std::u16string();
}

// The box owns its request on its window (GWLP_USERDATA: the shared
// procedure keeps its own state in DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY, so that two sheets' dialogs live at once apart.
}  // namespace

AboutRequest AboutRequestFor(const UiState* s) {
  AboutRequest r;
  r.strings = s->strings;
  r.dialogs = s->dialogs;
  r.font = s->dialogFont;
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  r.model = model;
  WCHAR version[MAX_PATH] = {};
  if (s->printer && FindVersionFile(s->printer, version, MAX_PATH)) r.versionFile = version;
  WCHAR capsModel[66] = {};
  s->caps.modelName.copy(capsModel, 66);
  r.defaultFile = DataFile(capsModel, u"DefaultFile");
  r.commonFile = DataFile(u"Common", u"InitDataFile3");
  WCHAR notice[256] = {};
  LoadModuleString(kNoticeString, notice, 256);
  r.notice = notice;
  r.logo = s->caps.logoBitmapId.get() != kNoLogo;
  return r;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return ForwardWithRequest<AboutRequest>(dialog, message, wparam, lparam, DriverAboutDlgProc, [](LPARAM p) {
    const auto* s = reinterpret_cast<const UiState*>(p);
    return s ? new AboutRequest(AboutRequestFor(s)) : nullptr;
  });
}
