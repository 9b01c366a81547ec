#pragma once
// The watermark preview of the Watermarks and Watermark edit dialogs: a
// thumbnail of the document's page with the edit buffer's watermark, its
// frames and the page's shadow assembled from one-pixel runs copied out of
// four small strip pictures of the plug-in.

#include <string>
#include <vector>

#include "driver/common/controls/watermark_preview.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/raster_dc.h"
#include "platform/spooler/spooler.h"
#include "psplugin/ui/ps_watermark_records.h"

inline constexpr UINT kStripDown = 3200;     // 4 x 180: vertical runs
inline constexpr UINT kStripAcross = 3201;   // 180 x 4: horizontal runs
inline constexpr UINT kShadowDown = 3202;    // 2 x 193: the page's right and left edges
inline constexpr UINT kShadowAcross = 3203;  // 193 x 2: its top and bottom
inline constexpr int kWatermarkPreview = 1436;

using PreviewRun = WatermarkRun;
// The plug-in's strips take the colour in entry 253; a step of a line that
// covers no pixel is left out; the ring's outer chords are 2f long and its
// centre line repeats the first line inside.
inline constexpr WatermarkStripStyle kPsStripStyle{253, false, false, true};

// The runs of one straight frame edge across the band (mode 1 rising from
// its lower left, 2 falling from its upper left), vertical runs t wide or
// horizontal runs t high.
std::vector<PreviewRun> PreviewFrameEdgeRuns(bool vertical, int left, int top, int right, int bottom, int mode, int t);
// The ring between radii r and R about (xc, yc), one-pixel rows (or
// columns).
std::vector<PreviewRun> PreviewRingRuns(bool rows, int xc, int yc, int r, int R);

// The runs above in the colour (-1 white), copied from the strip tinted to
// it: the edge replaces what it covers, the ring is ANDed onto it. Another
// strip id draws nothing.
void DrawPreviewFrameEdge(HMODULE module, HDC dc, UINT strip, int left, int top, int right, int bottom, int mode,
                          int t, LONG color);
void DrawPreviewRing(HMODULE module, HDC dc, UINT strip, int xc, int yc, int r, int R, LONG color);
// The bitmap's top-left part into the rectangle, the destination kept where
// it is magenta; the bitmap is deleted.
void DrawBitmapTransparent(HDC dc, const RECT& rect, HBITMAP bitmap);

// The page's shape in tenths of a millimetre by the form's name, turned for
// any orientation but portrait.
void GetPreviewPaperSize(const WCHAR* form_name, short orientation, int& width, int& height);

// Paints the preview of `record` on a page of the DEVMODE's form into the
// control's cx x cy client area; the face from the font file's entry.
void PaintPsWatermarkPreview(HMODULE module, HDC dc, int cx, int cy, const PsWatermarkRecord& record,
                             const DEVMODEW* devmode, const std::u16string& font_file);
