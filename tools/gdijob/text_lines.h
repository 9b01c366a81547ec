#pragma once
// gdijob's text lines: strings in a face of a font file (TrueType, or one
// face of a collection) or in a printer font, drawn as the engine hands
// text to a module (its DrvTextOut on a device surface, the engine's own on
// a band).
//
//   text FILE[#FACE] FAMILY PIXELS ANGLE FLAGS X Y RRGGBB TEXT...
//       FAMILY with '_' for spaces; ANGLE in degrees (counter-clockwise);
//       FLAGS any of b (bold, simulated when the face has none), i (italic),
//       g (TEXT is glyph indices, space-separated), o (an opaque background
//       rectangle in white), u (underline), s (strike-out), r (reversed:
//       the string runs right to left from X), fN (fixed pitch: every glyph
//       advances N pixels), - (none); TEXT is UTF-8 to the line's end
//   devtext FACE PIXELS ANGLE X Y RRGGBB TEXT...
//       a printer font by its 1-based index in the module's font directory

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/engine.h"

namespace gdijob {

struct TextLine {
  std::string file;  // empty: a printer font
  int face = 0;
  ULONG deviceFace = 0;
  std::u16string family;
  int pixels = 0;
  double angle = 0;
  bool bold = false, italic = false, glyphIndices = false, opaque = false, underline = false, strikeOut = false;
  bool reversed = false;
  ULONG fixedAdvance = 0;  // 0: each glyph its own advance
  LONG x = 0, y = 0;
  ULONG colour = 0;
  std::u16string text;
  std::vector<RECTL> clip;
};

// Parses the rest of a "text" or "devtext" line; false with `error` set.
bool ParseTextLine(const std::string& verb, std::istream& in, const std::vector<RECTL>& clip, TextLine* line,
                   std::string* error);
// Draws the line with `origin` the target's top-left on the page.
bool DrawTextLine(SURFOBJ* target, const TextLine& line, POINTL origin);
// Frees the faces loaded for text lines.
void ReleaseTextFaces();

}  // namespace gdijob
