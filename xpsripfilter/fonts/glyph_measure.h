#pragma once
// Measurement of a batch of glyph runs: glyph IDs for the runs' codes, one
// GDI query per distinct glyph under the run's matrix, and one placed record
// per visible glyph. Fonts are made at an em of 768 units, so a run of em
// size E is measured with the scale E / 768.

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/glyph_run.h"

inline constexpr double kFontEmUnits = 768.0;

struct GlyphMetricsRecord {
    uint16_t glyph = 0;
    double originX = 0.0;  // text route: device space after the run transform
    double originY = 0.0;
    double glyphMatrix[4] = {1.0, 0.0, 0.0, 1.0};  // before scaling
    double emboldenWidth = 0.0;
    double scale = 0.0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    uint32_t dataSize = 0;
    GLYPHMETRICS metrics = {};
    uint32_t faceKind = kFontKindNone;
    double runTransform[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
};
bool operator==(const GlyphMetricsRecord& a, const GlyphMetricsRecord& b);

struct GlyphLayout {
    uint8_t rasterSizeMismatch = 0;
    double baseOffsetX = 0.0;  // before bold, bidi and Indices adjustments
    double baseOffsetY = 0.0;
    double fontAdvance = 0.0;        // run units, after bold widening
    double horizontalAdvance = 0.0;  // from hmtx, what right-to-left shifts by
};

// One run of a batch with its placements.
struct GlyphBatchRun {
    size_t position = 0;  // in the runs of PrepareGlyphRuns
    std::vector<GlyphPlacement> placements;
};

ResultPair MeasureRunBatch(HDC hdc, const FontFace& face, const std::vector<GlyphRunKey>& runs,
                           const std::vector<GlyphBatchRun>& batch, bool textRoute, GlyphRecordLists* outputs,
                           GlyphRunFailures* failures);

// glyphs gets one list per batch run; results one entry per batch run, set to
// kGlyphIndexBeyondFont for a run that names a glyph the font does not have.
ResultPair ResolveGlyphIndices(HDC hdc, const FontFace& face, const std::vector<GlyphBatchRun>& batch,
                               std::vector<std::vector<uint16_t>>* glyphs, std::vector<ResultPair>* results);
uint16_t MapCodeToGlyphCjk(uint16_t code, uint32_t charsetPreference, const CodeMap& codeMap);
ResultPair GlyphBaseMatrix(const GlyphRunKey& run, double matrix[4]);
ResultPair MeasureGlyph(const GlyphRunKey& run, HDC hdc, bool textRoute, const FontFace& face, const MAT2& mat2,
                        GlyphMetricsRecord* record, GlyphLayout* layout, double penX, double penY,
                        const GlyphPlacement& placement, double* advance);
// The origin offset of a glyph placed again from its stored layout.
void PlacedGlyphOffset(const GlyphRunKey& run, const GlyphLayout& layout, const GlyphPlacement& placement,
                       double* x, double* y);
// Saturates values outside the 16.16 range; a NaN becomes 0.
MAT2 MakeMat2(double m11, double m12, double m21, double m22);
double FixedToDouble(FIXED f);
void AppendFallbackGlyph(const GlyphRunKey& run, const GlyphPlacement& placement, uint16_t glyph,
                         double penDistance, std::unique_ptr<GlyphRunKey>* failure);
