#include "driver/strata/ui/preview_controls.h"

#include "driver/common/controls/sheet_preview.h"
#include "driver/common/controls/strata_printer_picture.h"
#include "platform/module/module.h"
#include "platform/ui/theme.h"

namespace {
constexpr DWORD kOperationPanel = 0x8000000;
}  // namespace

extern "C" {
ZE_EXPORT LRESULT CALLBACK LayoutPreviewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return StrataLayoutPreviewProc(w, m, wp, lp);
}
ZE_EXPORT LRESULT CALLBACK WatermarkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return StrataWatermarkProc(w, m, wp, lp);
}
}

bool StrataRegisterPreviewControls(const StrataUiState* s) {
  ULONG_PTR cookie = 0;
  const BOOL active = ActivateActCtx(nullptr, &cookie);
  const BOOL ok = RegisterPreviewControlClasses(ZE_THIS_MODULE(), s ? s->modules.dialogs : nullptr,
                                                kStrataPreviewClasses);
  if (active) DeactivateActCtx(0, cookie);
  return ok != FALSE;
}

void StrataUnregisterPreviewControls() { UnregisterPreviewControlClasses(ZE_THIS_MODULE(), kStrataPreviewClasses); }

void StrataSetPrinterPictureRegions(HWND page, int trayCode, const StrataUiState* s) {
  if (!s) return;
  const bool panel = (s->caps.flags.get() & kOperationPanel) != 0;
  const StrataPrinterPicture p = ChooseStrataPrinterPicture(s->caps.modelId.get(), panel, trayCode);
  SendPictureRegions(page, s->modules.dialogs, p.bitmapId, p.regions);
}
