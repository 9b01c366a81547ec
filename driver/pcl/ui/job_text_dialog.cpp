#include "driver/pcl/ui/job_text_dialog.h"

#include <cstring>
#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"

namespace {

struct Field {
  int edit;
  UINT warning;
  int limit;
  bool password;
};
constexpr Field kFields[4] = {{kJobText1, 11706, 127, false},
                              {kJobText2, 11707, 31, false},
                              {kJobTextPassword, 11708, 31, true},
                              {kJobText4, 11709, 127, false}};

const ContextHelpId kHelp[] = {{2421, 6460}, {2422, 6460}, {2423, 6460}, {2424, 6460}, {2425, 6460}, {2426, 6460},
                               {2427, 6460}, {2428, 6460}, {50, 5640},   {0, 0}};
constexpr int kHelpButton = 50;

const ItemText kLabels[] = {{2421, 11701}, {2423, 11702}, {2425, 11703}, {2427, 11704}, {1, 2210},
                            {2, 2211},     {50, 2209},    {20, 2207},    {0xFFFFFFFFu, 0}};

bool Allowed(WCHAR c, bool password) {
  if (password) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
  return c != u'"';
}

void Wipe(WCHAR* text, size_t n) {
  volatile WCHAR* p = text;
  for (size_t i = 0; i < n; ++i) p[i] = 0;
}

// Every text tested before any is written: a refusal leaves all four fields
// as they were, so Cancel after it keeps nothing half-applied.
void Accept(HWND dialog, UiState* s) {
  WCHAR texts[4][128] = {};
  for (int f = 0; f < 4; ++f) {
    const Field& field = kFields[f];
    GetDlgItemTextW(dialog, field.edit, texts[f], field.limit + 1);
    for (size_t i = std::char_traits<char16_t>::length(texts[f]); i-- > 0;)
      if (!Allowed(texts[f][i], field.password)) {
        WCHAR caption[128] = {}, text[256] = {};
        LoadResString(s->strings, 11705, caption, 128);
        LoadResString(s->strings, field.warning, text, 256);
        MessageBoxW(dialog, text, caption, MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(dialog, field.edit));
        Wipe(&texts[0][0], sizeof texts / sizeof(WCHAR));
        return;
      }
  }
  DriverDevmode& dm = *s->working;
  dm.jobText1.set(texts[0]);
  dm.jobText2.set(texts[1]);
  dm.jobText3.set(texts[2]);
  dm.jobText4.set(texts[3]);
  Wipe(&texts[0][0], sizeof texts / sizeof(WCHAR));
  EndDialog(dialog, IDOK);
}

void Show(HWND dialog, int id, const WCHAR* text) { SetDlgItemTextW(dialog, id, text); }

}  // namespace

INT_PTR CALLBACK JobTextFieldsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<UiState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<UiState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      if (!s) return TRUE;
      WCHAR title[128] = {};
      if (LoadResString(s->strings, 11700, title, 128) > 0) SetWindowTextW(dialog, title);
      SetDialogFont(dialog, s->dialogFont);
      SetDlgItemTextsFromTable(dialog, kLabels, s->strings);
      for (const Field& f : kFields) SendDlgItemMessageW(dialog, f.edit, EM_LIMITTEXT, static_cast<WPARAM>(f.limit), 0);
      SendDlgItemMessageW(dialog, kJobTextPassword, EM_SETPASSWORDCHAR, u'*', 0);
      const DriverDevmode& dm = *s->working;
      WCHAR t[128] = {};
      dm.jobText1.copy(t, 128), Show(dialog, kJobText1, t);
      dm.jobText2.copy(t, 32), Show(dialog, kJobText2, t);
      dm.jobText3.copy(t, 32), Show(dialog, kJobTextPassword, t);
      dm.jobText4.copy(t, 128), Show(dialog, kJobText4, t);
      Wipe(t, 128);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kJobTextPassword) {
        ImmAssociateContext(GetDlgItem(dialog, kJobTextPassword), nullptr);  // letters and digits only
        return FALSE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (!s) return FALSE;
      if (id == IDOK) {
        Accept(dialog, s);
        return TRUE;
      }
      if (id == 20) {
        for (const Field& f : kFields) SetDlgItemTextW(dialog, f.edit, u"");
        return TRUE;
      }
      if (id == kHelpButton) {
        HtmlHelpW(dialog, GetDriverHelpFile(s->printer), HH_HELP_CONTEXT, 6460);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return s && AnswerContextHelp(message, wparam, lparam, kHelp, GetDriverHelpFile(s->printer));
    default: return FALSE;
  }
}
