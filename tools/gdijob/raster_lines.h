#pragma once
// gdijob's raster lines: bitmaps from BMP files of every depth, masked brush
// blits and pattern brushes with origins, each with a ROP4 and the script's
// clip; polylines, figures and paints with a mix. Each is drawn as the
// engine issues it on the printer's surface (the module's hooked entries on
// a device surface). In the device-surface model the page's fills and
// pictures go the same way.
//
//   bitmap LEFT TOP RIGHT BOTTOM FILE.bmp [ROP4 [RRGGBB]]
//       the BMP (1, 4, 8, 16, 24 or 32 bpp, either row order) onto the
//       rectangle: a copy when sizes agree and the ROP4 is CCCC, a blit
//       with the optional solid brush when they agree, else a stretch
//   maskblt LEFT TOP RIGHT BOTTOM MASK.bmp RRGGBB [ROP4]
//       a solid brush through a 1-bpp BMP mask (default AAF0: the brush
//       where the mask is 1)
//   patblt LEFT TOP RIGHT BOTTOM WIDTH HEIGHT HEXROWS RRGGBB RRGGBB ORGX ORGY [ROP4]
//       a 1-bpp pattern brush (0 bits the first colour) at a brush origin
//   line RRGGBB MIX STYLE X Y X Y ...
//   figure RRGGBB MIX STYLE FILL|- X Y X Y ...
//       a polyline, or a closed figure (filled first with the FILL colour
//       unless "-"), stroked as a cosmetic pen of that colour with the
//       16-bit MIX (hex, 0D0D: copy pen); STYLE "solid" or dash and gap
//       lengths "3,1" ("g3,1": a gap first)
//   paint LEFT TOP RIGHT BOTTOM RRGGBB MIX
//       the rectangle (within the clip) painted with the brush and MIX

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/engine.h"

namespace gdijob {

struct RasterOp;

// The op of a raster line, or null with `error` set for a malformed one;
// a line of another verb gives null with `error` empty.
std::shared_ptr<RasterOp> ParseRasterLine(const std::string& verb, std::istringstream& in,
                                          const std::vector<RECTL>& clip, std::string* error);
// Drawn on `surface`, offset by the band's origin.
bool DrawRasterOp(SURFOBJ* surface, const RasterOp& op, POINTL origin);
// A page fill (0xRRGGBB) and a picture (24-bit rows, blue first) drawn as
// GDI issues them on a device surface.
bool DrawDeviceFill(SURFOBJ* surface, const RECTL& r, ULONG rgb);
bool DrawDevicePicture(SURFOBJ* surface, const RECTL& r, LONG width, LONG height, const std::vector<BYTE>& bgr);

}  // namespace gdijob
