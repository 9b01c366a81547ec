#include "driver/strata/ui/page_notify.h"

#include <string_view>

#include "driver/strata/modeldata/strata_items.h"
#include "platform/ui/help.h"
#include "platform/ui/property_sheet.h"

StrataUiState* StrataAttachPageState(HWND page, LPARAM initParam) {
  const auto* sheet = reinterpret_cast<const PROPSHEETPAGEW*>(initParam);
  auto* s = sheet ? reinterpret_cast<StrataUiState*>(sheet->lParam) : nullptr;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  return s;
}

StrataUiState* StrataPageState(HWND page) {
  return reinterpret_cast<StrataUiState*>(GetWindowLongPtrW(page, DWLP_USER));
}

INT_PTR StrataAnswerPageNotify(HWND page, StrataUiState* s, LPARAM lparam, DWORD helpContext,
                               bool (*leave)(HWND, StrataUiState*)) {
  const auto* n = reinterpret_cast<const NMHDR*>(lparam);
  if (!n || !s) return TRUE;
  switch (n->code) {
    case PSN_HELP: HtmlHelpW(n->hwndFrom, StrataHelpFilePath(), HH_HELP_CONTEXT, helpContext); return FALSE;
    case PSN_RESET: s->flags &= static_cast<WORD>(~kUiApplied); return FALSE;
    case PSN_APPLY:
      s->flags |= kUiApplied;
      StrataApplyUiStateToDevmode(s, TRUE);
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return FALSE;
    case PSN_KILLACTIVE:
      if (!leave) return FALSE;
      SetWindowLongPtrW(page, DWLP_MSGRESULT, s->working && !leave(page, s) ? TRUE : FALSE);
      return TRUE;
    default: return TRUE;
  }
}

bool StrataIsScrollBar(HWND control) {
  WCHAR name[32] = {};
  GetClassNameW(control, name, 32);
  return std::u16string_view(name) == u"ScrollBar";
}
