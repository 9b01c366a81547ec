#pragma once
// The job option page (template 200): print quality, job type, copies and
// collation, scaling, the output bin and the finisher. Every change that can
// clash with other settings is offered to the option check first; a refused
// one leaves the working DEVMODE as it was.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// Controls of the page.
constexpr int kJobCopies = 227, kJobCollate = 229, kJobScale = 252, kJobNoScaling = 254;
constexpr int kJobBinCombo = 242, kJobStapleModeCombo = 245, kJobPositionCombo = 247, kJobPunchCombo = 249;
constexpr int kJobWatermarks = 260, kJobTextsButton = 263, kJobUserAuthButton = 267;
constexpr int kJobOverlayButton = 261;
constexpr int kJobCodePrintButton = 265;
constexpr int kJobNormal = 221, kJobStored = 223, kJobStoredKept = 224, kJobDetails = 236;

// Saddle stitching chosen as the staple position: two staples into bin 18
// (unless already two staples or a booklet), no punch, N-up and poster off.
void ApplySaddleStitchChoice(DriverDevmode& dm);
// The page's process-wide flags back to their start (a new sheet, a test).
void ResetJobOptionPageState();
// Whether `copies` may be printed on a long paper of `length` (0.1 mm) with
// a margin in 1/600 inch.
bool LongPaperCopiesAllowed(LONG length, WORD margin600, UINT copies);
