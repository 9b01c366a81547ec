#pragma once
// gdijob's path and picture lines: GDI paths stroked and filled, and BMP
// pictures copied, blitted and stretched, as the engine hands them to a
// device (the module's entry when it hooked the call).
//
//   stroke RRGGBB WIDTH [OPTION...] : PATH
//       a cosmetic pen WIDTH pixels wide; options: geometric (WIDTH in
//       pixels, as GDI's wide pens), round|square|butt (ends),
//       roundjoin|beveljoin|miterjoin, alternate, style:A,B,... (steps),
//       mix:N (the R2 code, default 13)
//   fillpath RRGGBB winding|alternate [mix:N] : PATH
//   strokefill PEN FILL WIDTH winding|alternate [OPTION...] : PATH
//   PATH: M X Y | L X Y ... | B X1 Y1 X2 Y2 X3 Y3 ... | Z | E LEFT TOP RIGHT BOTTOM
//       (pixels, fractions allowed: points are 28.4 fixed point)
//   picture FILE LEFT TOP [RIGHT BOTTOM] [ROP4]
//       a BMP of 1, 4, 8, 16, 24 or 32 bits a pixel (FILE relative to the
//       script); at its own size a copy (DrvCopyBits, or DrvBitBlt with
//       ROP4 and a black brush), else a stretch (DrvStretchBlt, or
//       DrvStretchBltROP with ROP4)
// Each line takes the clip of the script's clip line.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/engine.h"

namespace gdijob {

// One drawing for the page: on the device surface, offset by the band's
// origin.
using Drawing = std::function<bool(SURFOBJ* device, POINTL origin)>;

// -1 when `verb` is not one of these lines; 0 for a malformed line (the
// reason in `error`); 1 with the drawing appended.
int ParseDrawing(const std::string& verb, std::istringstream& in, const std::vector<RECTL>& clip,
                 const std::string& scriptDir, std::vector<Drawing>* out, std::string* error);

// A BMP file as a bitmap surface with its colour translation into an RGB
// device palette; false with a reason for anything else.
struct Picture {
  std::vector<BYTE> file;
  SIZEL size{};
  ULONG format = 0;
  LONG stride = 0;
  bool topDown = false;
  std::vector<ULONG> colours;  // 0x00RRGGBB
  ULONG masks[3] = {};
  size_t bitsAt = 0;
};
bool ReadPicture(const std::string& path, Picture* out, std::string* error);

}  // namespace gdijob
