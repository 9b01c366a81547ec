// The support page of the document sheet over the shared picture page: the
// sheet's support module, the model's support address.

#include <memory>

#include "driver/common/dialogs/device_settings.h"
#include "driver/common/dialogs/support_page.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/cap_ini.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "platform/ui/property_sheet.h"

namespace {

UiState* StateOf(void* c) { return static_cast<UiState*>(c); }

std::u16string Address(void* c) {
  UiState* s = StateOf(c);
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return ReadCapabilityValue(s->printer, model, u"AskZepURL");
}

void Applied(void* c, bool applied) {
  UiState* s = StateOf(c);
  if (applied) s->flags |= kUiSettingsChanged;
  else s->flags &= static_cast<WORD>(~kUiSettingsChanged);
}

// The page owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps its own state in DWLP_USER), so that two sheets'
// pages live at once apart.
}  // namespace

INT_PTR CALLBACK SupportPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
    auto* s = sheetPage ? reinterpret_cast<UiState*>(sheetPage->lParam) : nullptr;
    std::unique_ptr<SupportPageRequest> r;
    if (s && s->working) {
      r = std::make_unique<SupportPageRequest>();
      r->support = s->support;
      r->mayChange = s->mayChange != 0;
      r->helpFile = GetDriverHelpFile(s->printer);
      r->context = s;
      r->address = Address;
      r->applied = Applied;
    }
    SupportPageRequest* held = r.release();
    HoldWindowRequest(page, held);
    return SupportPictureDlgProc(page, message, wparam, reinterpret_cast<LPARAM>(held));
  }
  const INT_PTR result = SupportPictureDlgProc(page, message, wparam, lparam);
  if (message == WM_DESTROY) HoldWindowRequest<SupportPageRequest>(page, nullptr);
  return result;
}
