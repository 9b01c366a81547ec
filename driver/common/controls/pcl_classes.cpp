// The PCL module's classes, apart from the shared registration so that a
// module with its own preview builds does not take these procedures in.
#include "driver/common/controls/control_classes.h"
#include "driver/common/controls/watermark_preview.h"

namespace {

const PreviewClassTable kPclPreviewClasses = {{{5, ZE_BITMAP_CLASS, MemBmpWndProc},
                                               {3, ZE_REGION_CLASS, RgnSelectWndProc},
                                               {2, ZE_WATERMARK_CLASS, WatermarkProc},
                                               {4, ZE_LAYOUT_CLASS, LayoutPreviewProc}},
                                              BitmapCtlRules{}};

}  // namespace

BOOL RegisterPreviewControlClasses(HINSTANCE module, HMODULE resources) {
  return RegisterPreviewControlClasses(module, resources, kPclPreviewClasses);
}

void UnregisterPreviewControlClasses(HINSTANCE module) { UnregisterPreviewControlClasses(module, kPclPreviewClasses); }

extern "C" LRESULT CALLBACK WatermarkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return WatermarkWindowProc(kPclWatermarkPictures, w, m, wp, lp);
}
