// The dialogs a job asks at print time, on the printing application's DC:
// the code print confirmation (release mode 1) or password (mode 2), and
// the stored job's name and PIN. Each runs on a copy of the job's DEVMODE;
// only what the dialog decided reaches the job.

#include <cstring>
#include <memory>

#include "driver/common/controls/control_classes.h"
#include "driver/common/dialogs/job_type.h"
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

namespace {

// A temporary sheet state over a copy of the job's DEVMODE, with the
// language modules of its model and the icon-title font.
class PrintTimeState {
 public:
  explicit PrintTimeState(const DriverDevmode& dm) : s_(std::make_unique<UiState>()) {
    s_->workCopy = dm;
    s_->working = &s_->workCopy;
    WCHAR model[33] = {};
    dm.modelName.copy(model, 33);
    ChooseResourceModules(s_.get(), model);
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof face, &face, 0))
      font_ = CreateFontW(face.lfHeight, 0, 0, 0, face.lfWeight, face.lfItalic, 0, 0, face.lfCharSet, 0, 0, 0, 0,
                          face.lfFaceName);
    s_->dialogFont = reinterpret_cast<WPARAM>(font_);
  }
  ~PrintTimeState() {
    if (font_) DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
    if (s_->dialogs && s_->dialogs != s_->strings) FreeResourceLibrary(s_->dialogs);
    if (s_->strings) FreeResourceLibrary(s_->strings);
    SecureZeroMemory(&s_->workCopy, sizeof s_->workCopy);
  }
  PrintTimeState(const PrintTimeState&) = delete;
  PrintTimeState& operator=(const PrintTimeState&) = delete;
  UiState* operator->() { return s_.get(); }
  UiState* get() { return s_.get(); }

 private:
  std::unique_ptr<UiState> s_;
  HFONT font_ = nullptr;
};

}  // namespace

INT_PTR PrintTimeCodePrintDialogs(HDC, DriverDevmode* dm) {
  if (!dm) return IDCANCEL;
  const SHORT mode = dm->codePrintMode.get();
  if (mode != 1 && mode != 2) return IDOK;
  PrintTimeState s(*dm);
  RegisterPreviewControlClasses(DriverModule(), s->dialogs);
  const bool confirm = mode == 1;
  const INT_PTR answer = ResDialogBox(s->dialogs, confirm ? 3600 : 3700, nullptr,
                                      confirm ? CodePrintConfirmDlgProc : CodePrintPasswordDlgProc,
                                      reinterpret_cast<LPARAM>(s.get()));
  if (!confirm || answer == IDOK) dm->codePrintAnswer.set(s->workCopy.codePrintAnswer.get());
  if (!confirm && answer == IDOK && s->workCopy.codePrintAnswer.get())
    std::memcpy(dm->codePrintScrambled, s->workCopy.codePrintScrambled, sizeof dm->codePrintScrambled);
  return answer == IDOK ? IDOK : IDCANCEL;
}

INT_PTR PrintTimeJobTypeDialog(HDC, DriverDevmode* dm, BOOL shownBefore) {
  if (!dm) return IDCANCEL;
  dm->jobOptions.set(dm->jobOptions.get() & ~1u);
  if (shownBefore) dm->jobName = dm->jobNameKept;
  else dm->jobNameKept = dm->jobName;
  PrintTimeState s(*dm);
  JobTypeRequest r{s->workCopy.bytes(), &kPclJobTypeOffsets, s->strings, s->dialogFont};
  const INT_PTR answer = ResDialogBox(s->dialogs, 1101, nullptr, JobTypeDlgProc, reinterpret_cast<LPARAM>(&r));
  // The name is the dialog's whatever closed it. A PIN typed there is the
  // job's when accepted: the printer releases the job by it.
  dm->jobName = s->workCopy.jobName;
  if (answer == IDOK) {
    dm->pin.set(s->workCopy.pin.get());
    dm->jobOptions.set(dm->jobOptions.get() & ~0x2u);
  }
  return answer == IDOK ? IDOK : IDCANCEL;
}
