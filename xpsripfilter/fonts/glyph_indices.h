#pragma once
// The Indices attribute of a Glyphs element: one placement per
// semicolon-separated item, "(codeunits:glyphs)index,advance,uoffset,voffset".

#include <cstdint>
#include <string_view>
#include <vector>

#include "xpsripfilter/fonts/font_result.h"

struct GlyphSpec {
    uint16_t clusterCodeUnits = 1;
    uint16_t clusterGlyphs = 1;
    uint16_t glyphIndex = 0xFFFF;  // -1: taken from the Unicode string
    uint8_t indexGiven = 0;
    double advance = -1.0;  // -1: taken from the font
    double uOffset = 0.0;
    double vOffset = 0.0;
};

ResultPair ParseGlyphIndices(std::u16string_view text, std::vector<GlyphSpec>* specs);
ResultPair ParseGlyphSpec(std::u16string_view item, GlyphSpec* spec);
ResultPair ParseClusterAndIndex(std::u16string_view field, GlyphSpec* spec);
// -1 when the field gives no advance, -2 for a negative one.
double ParseAdvance(std::u16string_view field);
