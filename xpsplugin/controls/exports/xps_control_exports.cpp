// ZEXW_UI and ZEXV_UI export the controls' window procedures (ordinals 2,
// 3 and 5, and the watermark preview's): the picture and region controls
// are the common ones, the two previews the Strata module's drawings.

#include "driver/common/controls/control_classes.h"
#include "driver/common/controls/sheet_preview.h"

extern "C" {
ZE_EXPORT LRESULT CALLBACK LayoutPreviewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return StrataLayoutPreviewProc(w, m, wp, lp);
}
ZE_EXPORT LRESULT CALLBACK WatermarkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return StrataWatermarkProc(w, m, wp, lp);
}
}

namespace {
[[gnu::used]] const WNDPROC kExported[] = {MemBmpWndProc, RgnSelectWndProc};
}  // namespace
