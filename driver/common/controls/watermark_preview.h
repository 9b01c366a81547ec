#pragma once
// The watermark preview control (item 912 of the watermark dialogs): the
// chosen paper with the watermark text on it as it will print, composed
// off-screen. The host pushes each value with the messages 0x1107-0x1131
// (wParam nonzero repaints; 0x1131 carries the picture module and always
// does); lengths are in points.

#include "driver/common/controls/control_classes.h"
#include "platform/gdi/engine.h"

#pragma pack(push, 1)
struct WatermarkPreviewData {
  WORD paperWidth, paperHeight;
  SHORT xOffset, yOffset;
  WORD size;
  WORD angle;  // degrees counter-clockwise, 0-359
  DWORD colour;
  HANDLE palette;
  LOGFONTW font;
  WCHAR text[64];
  WORD position;  // 0-6, 7 repeated; others as 3
  WORD marginX, marginY;
  WORD secondX, secondY;
  WORD frame;  // 0 none, 1 circle, 2 box, 3 double box
  WORD pad[4];
  HMODULE resources;
};
#pragma pack(pop)
static_assert(offsetof(WatermarkPreviewData, palette) == 16 && offsetof(WatermarkPreviewData, font) == 24);
static_assert(offsetof(WatermarkPreviewData, text) == 116 && offsetof(WatermarkPreviewData, position) == 244);
static_assert(offsetof(WatermarkPreviewData, resources) == 264 && sizeof(WatermarkPreviewData) == 272);

// Where the preview draws (client pixels).
struct WatermarkPreviewGeometry {
  bool drawn = false;
  RECT paper{}, clip{};
  LONG fontHeight = 0;  // for the text's pixels
  RECT frameBox{};      // the frame's bounding box (its top-left is the placement)
  int lineThickness = 0;  // box frames
  int circleStrip = 0;    // 486 on portrait paper, else 485
};
// (cx, cy): the text's extent in the font of `fontHeight` (with one space
// added for position 7).
WatermarkPreviewGeometry ComputeWatermarkPreview(const WatermarkPreviewData& d, int cw, int ch, int cx, int cy);
// The scale of the paper in the control (points x 100 per pixel), 0 when
// nothing but the edge is drawn.
int WatermarkPreviewScale(const WatermarkPreviewData& d, int cw, int ch);
