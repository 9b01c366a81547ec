// The Strata module's classes: the shared picture and region controls and
// the Strata builds of the two previews.
#include "driver/common/controls/control_classes.h"
#include "driver/common/controls/sheet_preview.h"
#include "driver/common/controls/watermark_preview.h"

LRESULT CALLBACK StrataWatermarkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return WatermarkWindowProc(kStrataWatermarkPictures, w, m, wp, lp);
}

const PreviewClassTable kStrataPreviewClasses = {{{5, ZE_BITMAP_CLASS, MemBmpWndProc},
                                                  {3, ZE_REGION_CLASS, RgnSelectWndProc},
                                                  {2, ZE_WATERMARK_CLASS, StrataWatermarkProc},
                                                  {4, ZE_LAYOUT_CLASS, StrataLayoutPreviewProc}},
                                                 BitmapCtlRules{true, true}};
