#pragma once
// Glyph runs of one font: each run's placements from its Indices and
// UnicodeString, and the batching of runs that share a measurement key so
// that every distinct glyph of a batch is measured once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "xpsripfilter/fonts/font_result.h"

struct FontFace;
struct GlyphMetricsRecord;

inline constexpr uint32_t kGlyphClustersOverrun = 0xA0010417;
inline constexpr uint32_t kGlyphRunUnsupported = 0xA0010419;
inline constexpr uint32_t kGlyphRasterMismatch = 0xA0010510;
inline constexpr uint32_t kGlyphRunsFailed = 0xA0010610;
inline constexpr uint32_t kGlyphIndexBeyondFont = 0xA0010710;

struct GlyphRunKey {
    std::u16string unicodeString;
    std::u16string indices;
    uint16_t bidiLevel = 0;  // odd: right to left
    uint8_t sideways = 0;
    uint32_t styleSimulations = 0;  // 0 none, 1 italic, 2 bold, 3 bold italic
    double originX = 0.0;
    double originY = 0.0;
    double emSize = 0.0;
    double transform[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};  // m11 m12 m21 m22 dx dy
    ResultPair result = kResultOk;  // set in a failure record
};

struct GlyphPlacement {
    double advance = -1.0;  // hundredths of the em; -1: from the font
    double uOffset = 0.0;
    double vOffset = 0.0;
    uint16_t code = 0;  // a glyph index or a UTF-16 code unit
    uint8_t isIndex = 0;
};

using GlyphRunFailures = std::vector<std::unique_ptr<GlyphRunKey>>;
using GlyphRecordLists = std::vector<std::vector<GlyphMetricsRecord>>;

ResultPair BuildGlyphPlacements(std::u16string_view unicodeString, std::u16string_view indices,
                                std::vector<GlyphPlacement>* placements);

// hdc has the face's font selected. outputs gets one record list per run and
// failures one entry per run (null, or the run with the result that made it
// fail); kGlyphRunsFailed tells that some entries are set.
ResultPair PrepareGlyphRuns(HDC hdc, bool textRoute, const FontFace& face, const std::vector<GlyphRunKey>& runs,
                            GlyphRecordLists* outputs, GlyphRunFailures* failures);
