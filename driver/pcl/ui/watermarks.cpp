#include "driver/pcl/ui/watermarks.h"

#include "driver/core/lookups.h"

LONG WatermarkPenResolution(const DriverDevmode& dm, const ModelCaps* caps) {
  SHORT quality = dm.uiQuality.get();
  LONG dpi = caps ? ResolveResolution(caps, &quality) : 0;
  if (dpi <= 0) dpi = 600;
  if (dm.detailBits.get() & 1) dpi = dpi * dm.driverScale.get() / 100;
  return dpi;
}

void DrawWatermarkOnPage(HDC, LPCWSTR, WORD, bool, LONG, LONG, LONG, LONG, LPCWSTR, const BYTE*) {}

void DrawJobInfoWatermark(HDC, const JobInfoWatermark*, LONG, LONG, LONG) {}
