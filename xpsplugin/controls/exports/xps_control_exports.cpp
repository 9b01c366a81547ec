// ZEXW_UI and ZEXV_UI export the controls' window procedures (ordinals 2,
// 3 and 5, and the watermark preview's) from the common controls: this
// table keeps their code in the module.

#include "driver/common/controls/control_classes.h"

namespace {
[[gnu::used]] const WNDPROC kExported[] = {LayoutPreviewProc, MemBmpWndProc, RgnSelectWndProc, WatermarkProc};
}  // namespace
