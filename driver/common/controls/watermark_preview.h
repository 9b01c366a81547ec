#pragma once
// The watermark preview control (item 912 of the watermark dialogs): the
// chosen paper with the watermark text on it as it will print, composed
// off-screen. The host pushes each value with the messages 0x1107-0x1131
// (wParam nonzero repaints; 0x1131 carries the picture module and always
// does); lengths are in points.

#include <vector>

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

// The pictures a module's preview draws with (frame strips across and
// down, paper edges across and down) and the message that names their
// module.
struct WatermarkPictures {
  int across, down, edgeAcross, edgeDown;
  UINT moduleMessage;
};
inline constexpr WatermarkPictures kPclWatermarkPictures{485, 486, 487, 488, 0x1131};
inline constexpr WatermarkPictures kStrataWatermarkPictures{634, 635, 636, 637, 0x1132};

// The window procedure over a module's pictures (each module's class
// procedure passes its own).
LRESULT WatermarkWindowProc(const WatermarkPictures& pictures, HWND w, UINT m, WPARAM wp, LPARAM lp);

// A straight line `width` thick across `rect`, corner to corner (direction
// 1 rising from the bottom-left, 2 falling), in columns for the strip down
// and rows for the strip across; a bar where the rectangle is thinner than
// the width. `colour` -1 is white.
void DrawWatermarkFrameLine(HMODULE module, HDC dc, int id, const RECT& rect, int direction, int width, LONG colour,
                            const WatermarkPictures& pictures);
// The ring between radii `inner` and `outer` about (x, y), ANDed in
// one-pixel columns (the strip down) or rows (across).
void DrawWatermarkCircle(HMODULE module, HDC dc, int id, int x, int y, int inner, int outer, LONG colour,
                         const WatermarkPictures& pictures);

// 10000 x sin d, to the nearest integer, for d = 0..90 (clamped).
int WatermarkSine(int degrees);

// The sunken edge both previews draw round their client area.
void DrawPreviewSunkenEdge(HDC dc, int cw, int ch);

// The frame rules of both previews; text above 221 points is large. A box
// frame's (2) lines are 2 pixels, 3 for large text, one more near the
// diagonal (40-50 degrees within the quadrant); a double box's (3) 1, for
// large text 2, near the diagonal 3; other frames 0. A circle's ring is 2
// pixels wider than its inner radius, 3 for large text.
int WatermarkFrameLineWidth(int frame, DWORD size, int quadrantAngle);
int WatermarkRingWidth(DWORD size);

// One rectangle copied out of a frame strip.
struct WatermarkRun {
  int x, y, width, height;
  bool operator==(const WatermarkRun&) const = default;
};

// Where the modules' frame strips differ: the palette entry that takes the
// colour, and how the runs of a line and a ring are cut.
struct WatermarkStripStyle {
  int tintedEntry;
  // A step of a line (and a bar) that covers no pixel still draws one;
  // else it is left out.
  bool runAtLeastOnePixel;
  // The outer chords of a ring are 2f + 1 long about the centre; else 2f.
  bool oddChords;
  // The centre line of a ring repeats its first line's segments, and only
  // for an inner radius above 1; else it has its own.
  bool centreRepeatsFirstLine;
};
inline constexpr WatermarkStripStyle kDriverStripStyle{0, true, true, false};

// The runs of a straight line `width` thick across `rect` (left <= right,
// top <= bottom) corner to corner: direction 1 rising from the bottom-left,
// else falling; columns `width` wide or rows `width` high; one bar where
// the rectangle is thinner than the width. No runs below width 1.
std::vector<WatermarkRun> WatermarkLineRuns(bool columns, const RECT& rect, int direction, int width,
                                            const WatermarkStripStyle& style);
// The ring between radii `inner` and `outer` about (x, y), one-pixel
// columns or rows.
std::vector<WatermarkRun> WatermarkRingRuns(bool columns, int x, int y, int inner, int outer,
                                            const WatermarkStripStyle& style);
// The runs copied with `rop` from the strip `id` of `module`, its entry
// `style.tintedEntry` made `colour` (-1 white), each tiled where it is
// longer than the strip; empty runs are skipped, nothing without the picture.
void DrawWatermarkRuns(HMODULE module, HDC dc, int id, LONG colour, const WatermarkStripStyle& style,
                       const std::vector<WatermarkRun>& runs, DWORD rop);

// Where the preview draws (client pixels).
struct WatermarkPreviewGeometry {
  bool drawn = false;
  RECT paper{}, clip{};
  LONG fontHeight = 0;  // for the text's pixels
  RECT frameBox{};      // the frame's bounding box (its top-left is the placement)
  int lineThickness = 0;  // box frames
  int circleStrip = 0;    // the strip down on portrait paper, else across
};
// (cx, cy): the text's extent in the font of `fontHeight` (with one space
// added for position 7).
WatermarkPreviewGeometry ComputeWatermarkPreview(const WatermarkPreviewData& d, int cw, int ch, int cx, int cy,
                                                 const WatermarkPictures& pictures = kPclWatermarkPictures);
// The scale of the paper in the control (points x 100 per pixel), 0 when
// nothing but the edge is drawn.
int WatermarkPreviewScale(const WatermarkPreviewData& d, int cw, int ch);
