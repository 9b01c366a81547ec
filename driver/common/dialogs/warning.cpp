#include "driver/common/dialogs/warning.h"

#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

int ShowDialogWarning(HWND owner, HMODULE strings, UINT textId, int focusId) {
  WCHAR caption[128] = {}, text[512] = {};
  LoadResString(strings, 3801, caption, 128);
  LoadResString(strings, textId, text, 512);
  const int answer = MessageBoxW(owner, text, caption, MB_OK | MB_ICONWARNING);
  if (focusId) SetFocus(GetDlgItem(owner, focusId));
  return answer;
}
