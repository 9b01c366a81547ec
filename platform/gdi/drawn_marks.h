#pragma once
// The drawing a page of the application's printer DC received
// (platform/spooler/printer_dc.h), as it was asked for: marks are recorded
// in order and handed to whoever renders the page (platform/ui/replay.h
// draws them onto the rasterising DC; turning them into the graphics
// module's drawing entries is not offered).

#include <vector>

#include "platform/gdi/engine.h"
#include "platform/gdi/gdi.h"

namespace ze::gdi {

struct DrawnMark {
  enum Kind { kText, kTextPath, kEllipse, kPolyline } kind;
  LOGFONTW font;           // kText, kTextPath
  DWORD colour;            // COLORREF
  std::vector<POINT> points;  // text: its start (bottom-left); ellipse: two corners; polyline: the points
  std::vector<WORD> glyphs;   // glyph indexes of the font
  LONG penWidth;
  WORD pattern[8];         // kTextPath: the 8 x 8 brush (all zero: solid)
};

}  // namespace ze::gdi
