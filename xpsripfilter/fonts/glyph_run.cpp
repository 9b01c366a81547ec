/*
 * Turns glyph runs into measured records, one list per run. PrepareGlyphRuns takes the runs in
 * rounds: each round gathers those with the same measurement key, resolves their text with
 * BuildGlyphPlacements and passes them to MeasureRunBatch together. A run's position in the input
 * ties its records and its failure entry to it throughout, whatever round it falls in.
 */
#include "xpsripfilter/fonts/glyph_run.h"

#include <cmath>

#include "xpsripfilter/fonts/glyph_indices.h"
#include "xpsripfilter/fonts/glyph_measure.h"

// With the text "abc" and one spec that gives index 36 for one code unit, the result is index 36,
// then 'b' and 'c' as characters with the font's own advance.
ResultPair BuildGlyphPlacements(std::u16string_view unicodeString, std::u16string_view indices,
                                std::vector<GlyphPlacement>* placements)
{
    placements->clear();
    std::vector<GlyphSpec> specs;
    FONT_RETURN_IF_FAILED(ParseGlyphIndices(indices, &specs));

    if (unicodeString.empty()) {
        if (specs.empty()) return {kGlyphRunUnsupported, 0};
        for (const GlyphSpec& spec : specs) {
            // Without text there is no character to fall back on, so each spec must name its
            // glyph.
            if (!spec.indexGiven) {
                placements->clear();
                return {kGlyphRunUnsupported, 0};
            }
            placements->push_back({spec.advance, spec.uOffset, spec.vOffset, spec.glyphIndex, 1});
        }
        return kResultOk;
    }

    size_t cursor = 0;
    size_t next = 0;
    while (next < specs.size()) {
        const GlyphSpec& head = specs[next];
        // A cluster's counts sit on its first spec; the cluster may list
        // fewer specs than it claims when the attribute ends early.
        size_t glyphs = head.clusterGlyphs == 0 ? 1 : head.clusterGlyphs;
        // A cluster of zero code units does not move the cursor and is accepted only while some
        // text is left.
        if (cursor + head.clusterCodeUnits > unicodeString.size() ||
            (head.clusterCodeUnits == 0 && cursor >= unicodeString.size())) {
            placements->clear();
            return {kGlyphClustersOverrun, 0};
        }
        for (size_t g = 0; g < glyphs && next < specs.size(); ++g, ++next) {
            const GlyphSpec& spec = specs[next];
            GlyphPlacement p{spec.advance, spec.uOffset, spec.vOffset, 0, 0};
            if (spec.indexGiven) {
                p.code = spec.glyphIndex;
                p.isIndex = 1;
            } else {
                // The cursor moves after the whole cluster, so its glyphs without an index share
                // the cluster's first character.
                p.code = cursor < unicodeString.size() ? unicodeString[cursor] : 0;
            }
            placements->push_back(p);
        }
        cursor += head.clusterCodeUnits;
    }
    for (; cursor < unicodeString.size(); ++cursor)
        placements->push_back({-1.0, 0.0, 0.0, unicodeString[cursor], 0});
    return kResultOk;
}

namespace {

// Text, origin and bidi level may differ within a batch. Values are compared exactly, without a
// tolerance.
bool SameMeasurementKey(const GlyphRunKey& a, const GlyphRunKey& b)
{
    if (a.emSize != b.emSize || a.sideways != b.sideways || a.styleSimulations != b.styleSimulations) return false;
    for (int i = 0; i < 6; ++i)
        if (a.transform[i] != b.transform[i]) return false;
    return true;
}

}  // namespace

ResultPair PrepareGlyphRuns(HDC hdc, bool textRoute, const FontFace& face, const std::vector<GlyphRunKey>& runs,
                            GlyphRecordLists* outputs, GlyphRunFailures* failures)
{
    outputs->clear();
    outputs->resize(runs.size());
    failures->clear();
    failures->resize(runs.size());

    std::vector<size_t> pending(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) pending[i] = i;

    // The front run joins its batch or is recorded as failed, so each round shortens the list and
    // the loop ends.
    while (!pending.empty()) {
        const GlyphRunKey& first = runs[pending.front()];
        std::vector<GlyphBatchRun> batch;
        std::vector<size_t> rest;
        for (size_t k = 0; k < pending.size(); ++k) {
            size_t position = pending[k];
            // The first run always joins, even when its key (a NaN) equals nothing.
            if (k != 0 && !SameMeasurementKey(first, runs[position])) {
                rest.push_back(position);
                continue;
            }
            GlyphBatchRun entry;
            entry.position = position;
            ResultPair placed = BuildGlyphPlacements(runs[position].unicodeString, runs[position].indices,
                                                     &entry.placements);
            if (Failed(placed)) {
                // The copy keeps the run beside the reason it failed, while the remaining runs go
                // on.
                auto failure = std::make_unique<GlyphRunKey>(runs[position]);
                failure->result = placed;
                (*failures)[position] = std::move(failure);
                continue;
            }
            batch.push_back(std::move(entry));
        }
        pending = std::move(rest);
        if (batch.empty()) continue;
        FONT_RETURN_IF_FAILED(MeasureRunBatch(hdc, face, runs, batch, textRoute, outputs, failures));
    }

    if (textRoute) {
        for (std::vector<GlyphMetricsRecord>& list : *outputs) {
            for (GlyphMetricsRecord& r : list) {
                // Moves the origin from the pen to the bitmap's top left corner, in whole pixels:
                // 10.2 with a glyph origin of 2 gives floor(12.7) = 12. The y offset is subtracted
                // because GDI measures it upwards.
                r.originX = std::floor(r.originX + r.metrics.gmptGlyphOrigin.x + 0.5);
                r.originY = std::floor(r.originY - r.metrics.gmptGlyphOrigin.y + 0.5);
            }
        }
    }

    for (const auto& failure : *failures)
        if (failure) return {kGlyphRunsFailed, 0};
    return kResultOk;
}
