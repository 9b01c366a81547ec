#pragma once
// The watermarks drawn on the application's DC at the end of each page:
// the text watermark of the DEVMODE and the job-information mark.

#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "driver/pcl/ui/job_info_watermark.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// The resolution the marks are laid out at: the model's resolution of the
// DEVMODE's print quality, scaled by the driver scale when that is on.
LONG WatermarkPenResolution(const DriverDevmode& dm, const ModelCaps* caps);

// The text watermark: `flags` bit 1 asks for the designated page only; it
// is cleared when no definition is found, so later pages skip the mark.
void DrawWatermarkOnPage(HDC dc, LPCWSTR name, WORD* flags, bool designated, LONG deviceResolution,
                         LONG penResolution, LONG marginX, LONG marginY, LPCWSTR text, const BYTE* privatePart);
void DrawJobInfoWatermark(HDC dc, const JobInfoWatermark* record, LONG resolution, LONG marginX, LONG marginY);
