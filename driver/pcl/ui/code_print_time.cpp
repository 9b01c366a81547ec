// The code print dialogs of a job, on the printing application's DC: the
// confirmation (release mode 1) or the password (mode 2), on a copy of the
// job's DEVMODE; only what the dialog decided reaches the job.

#include <cstring>
#include <memory>

#include "driver/common/controls/control_classes.h"
#include "driver/core/language.h"
#include "driver/core/module_state.h"
#include "driver/pcl/ui/code_print_dialogs.h"
#include "driver/pcl/ui/document_events.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/gdi.h"
#include "platform/protect/protect.h"
#include "platform/ui/shell_execute.h"

INT_PTR PrintTimeCodePrintDialogs(HDC, DriverDevmode* dm) {
  if (!dm) return IDCANCEL;
  const SHORT mode = dm->codePrintMode.get();
  if (mode != 1 && mode != 2) return IDOK;
  auto s = std::make_unique<UiState>();
  s->workCopy = *dm;
  s->working = &s->workCopy;
  WCHAR model[33] = {};
  dm->modelName.copy(model, 33);
  ChooseResourceModules(s.get(), model);
  RegisterPreviewControlClasses(DriverModule(), s->dialogs);
  LOGFONTW face{};
  HFONT font = nullptr;
  if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof face, &face, 0))
    font = CreateFontW(face.lfHeight, 0, 0, 0, face.lfWeight, face.lfItalic, 0, 0, face.lfCharSet, 0, 0, 0, 0,
                       face.lfFaceName);
  s->dialogFont = reinterpret_cast<WPARAM>(font);

  const bool confirm = mode == 1;
  const INT_PTR answer = ResDialogBox(s->dialogs, confirm ? 3600 : 3700, nullptr,
                                      confirm ? CodePrintConfirmDlgProc : CodePrintPasswordDlgProc,
                                      reinterpret_cast<LPARAM>(s.get()));
  if (!confirm || answer == IDOK) dm->codePrintAnswer.set(s->workCopy.codePrintAnswer.get());
  if (!confirm && answer == IDOK && s->workCopy.codePrintAnswer.get())
    std::memcpy(dm->codePrintScrambled, s->workCopy.codePrintScrambled, sizeof dm->codePrintScrambled);

  if (font) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
  if (s->dialogs && s->dialogs != s->strings) FreeResourceLibrary(s->dialogs);
  if (s->strings) FreeResourceLibrary(s->strings);
  SecureZeroMemory(s->workCopy.codePrintScrambled, sizeof s->workCopy.codePrintScrambled);
  return answer == IDOK ? IDOK : IDCANCEL;
}
