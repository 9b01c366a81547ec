#pragma once
// Glyph outlines straight from a font file the caller holds: the font is
// bound to GDI for one run, and every glyph's cubic outline goes to the
// outline sink with its position, italic shear, sideways turn and bold
// emboldening applied, in the run's own space.

#include <cstdint>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/glyph_raster.h"
#include "xpsripfilter/fonts/glyph_run.h"

struct RunFontBinding {
    const BYTE* fontData = nullptr;  // the caller's
    uint32_t dataSize = 0;
    WCHAR faceName[kFaceNameChars] = {};
    HDC dc = nullptr;
    HANDLE fontResource = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previousFont = nullptr;
};

// Orientation: 2 when the outer contours turn the way that makes the
// embolden width negative, 1 the other way, 0 undecided.
struct RunOutlineMetrics {
    uint32_t orientation = 0;
    double scale = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double emSize = 0.0;
};

bool BuildIndividualGlyphOutlines(std::u16string_view indices, const BYTE* fontData,
                                  std::u16string_view unicodeString, uint16_t bidiLevel, uint8_t sideways,
                                  uint32_t styleSimulations, uint32_t dataSize, uint32_t faceIndex,
                                  GlyphOutlineSink* sink, double emSize, double originX, double originY);
bool BindRunFont(uint32_t faceIndex, uint32_t dataSize, const BYTE* fontData, RunFontBinding* binding);
// Releases whatever the binding holds, also after a partial bind.
bool UnbindRunFont(RunFontBinding* binding);
// The size handed to GDI: a collection's given size, else the end of the
// furthest table of the directory rounded up to 4, never past the given size.
uint32_t FontDataSize(uint32_t givenSize, const BYTE* fontData);
uint32_t OutlineOrientation(const RunFontBinding& binding);
double EmitIndividualGlyph(const GlyphPlacement& placement, const GlyphRunKey& run, const RunOutlineMetrics& metrics,
                           double penX, double penY, HDC dc, GlyphOutlineSink* sink);
