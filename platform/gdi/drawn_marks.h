#pragma once
// The drawing a page of the application's printer DC received
// (platform/spooler/printer_dc.h), as it was asked for: marks are recorded
// in order and handed to whoever renders the page: the printer DC plays
// them into its graphics module's surface at the page's end (DrawMarks),
// platform/ui/replay.h draws them onto the rasterising DC.

#include <vector>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"
#include "platform/gdi/gdi.h"

namespace ze::gdi {

struct DrawnMark {
  enum Kind { kText, kTextPath, kEllipse, kPolyline, kFill, kPicture } kind;
  LOGFONTW font;           // kText, kTextPath
  DWORD colour;            // COLORREF
  // text: its start (bottom-left); ellipse: two corners; polyline: the
  // points; fill: the top-left corner and the bottom-right one outside it
  std::vector<POINT> points;
  std::vector<WORD> glyphs;   // glyph indexes of the font
  LONG penWidth;
  WORD pattern[8];         // kTextPath: the 8 x 8 brush (all zero: solid)
  // kPicture: its pixels, 24 bits, top row first, blue first, each row
  // padded to 4 bytes, stretched onto the rectangle of `points` as a fill's
  SIZE pictureSize;
  std::vector<BYTE> pixels;
};

// Plays the marks into `target`, whose top-left lies at `origin` on the
// page (a band's origin, or 0, 0), through the engine's dispatch: the
// module's DrvTextOut and DrvStrokePath where its device hooked them (a
// device surface always), the engine's own drawing otherwise. Text goes
// glyph by glyph along its escapement from its baseline, with the
// rasterising DC's advances and descent; text paths in their pattern and
// figures under R2_MASKPEN, as recorded; fills as solid bit-block fills
// (DrvBitBlt, ROP4 0xF0F0); pictures as stretches (DrvStretchBlt,
// COLORONCOLOR), clipped to the surface. `layout` is how the target holds
// its colours: PAL_RGB, the device's own colours, red in the low byte (a
// module's surface), or PAL_BGR, a 24-bpp GDI bitmap's bytes B, G, R (the
// band bitmap behind a banding device surface, which GDI renders into);
// the marks' colours and pictures are translated into it. A mark whose face
// the system lacks draws in its substitute; FALSE when a drawing call is
// refused.
BOOL DrawMarks(SURFOBJ* target, const std::vector<DrawnMark>& marks, POINTL origin, ULONG layout = PAL_RGB);

}  // namespace ze::gdi
