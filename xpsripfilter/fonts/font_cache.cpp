/*
 * Turns the glyph runs of page elements into metrics records, and those records into bitmaps or
 * outlines, loading each font part on first use. Fonts are registered and elements added first;
 * the first request for an element not yet covered prepares every element added since the last
 * batch, grouping runs that can share one call. A run takes the text route or the outline route,
 * and runs the text route cannot draw are retried as outlines. All the work goes through one
 * screen device context, so each operation selects its own font right before using it.
 */
#include "xpsripfilter/fonts/font_cache.h"

#include <cmath>

#include "platform/com/unknown.h"

namespace {

// Only the linear part of the transform counts here; runs in one group may differ in text, origin,
// em size and translation. Font index and route are not part of the key, so callers compare them
// separately. Comparison is exact, and a NaN entry never matches, not even itself.
bool SameGroupKey(const GlyphRunKey& a, const GlyphRunKey& b)
{
    return a.bidiLevel == b.bidiLevel && a.sideways == b.sideways && a.styleSimulations == b.styleSimulations &&
           a.transform[0] == b.transform[0] && a.transform[1] == b.transform[1] && a.transform[2] == b.transform[2] &&
           a.transform[3] == b.transform[3];
}

// A batch result serves an element only where everything its records depend
// on is unchanged: the records carry the origin, em size and translation.
bool SameRun(const GlyphRunKey& a, const GlyphRunKey& b)
{
    return SameGroupKey(a, b) && a.unicodeString == b.unicodeString && a.indices == b.indices &&
           a.originX == b.originX && a.originY == b.originY && a.emSize == b.emSize &&
           a.transform[4] == b.transform[4] && a.transform[5] == b.transform[5];
}

// Compacts in place, comparing each record with the last one kept. Only adjacent repeats go: A A B
// A becomes A B A, so the drawing order is preserved.
void DropNeighbourDuplicates(std::vector<GlyphMetricsRecord>* list)
{
    if (list->size() < 2) return;
    size_t kept = 1;
    for (size_t i = 1; i < list->size(); ++i)
        if (!((*list)[i] == (*list)[kept - 1])) (*list)[kept++] = (*list)[i];
    list->resize(kept);
}

}  // namespace

// The code depends only on the route and on whether s is at least 2, so 0 and 1 share a code, as
// do 2 and 3. On the text route s = 3 gives 0, on the outline route 1.
uint32_t FontSimulationCode(uint32_t s, bool textRoute)
{
    if (s > 3) return 4;
    bool bold = s >= 2;
    return bold ? (textRoute ? 0 : 1) : (textRoute ? 2 : 3);
}

FontCache::FontCache(IFixedPage* partSource) : partSource_(partSource), dc_(GetDC(nullptr)) {}

FontCache::~FontCache()
{
    // GDI does not delete a font that is still selected into a device context, so the original
    // font goes back first. The fonts are then deleted before the faces whose font resources they
    // were created from.
    if (dc_ != nullptr && savedFontKnown_) SelectObject(dc_, savedFont_);
    for (auto& [key, font] : fonts_) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    faces_.clear();  // each face removes its font resource and frees its data
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
}

// Entries are only ever appended, so an index stays valid for the life of the cache. Registering
// the same URI and face index again returns the first index; the URI is compared exactly,
// including case.
uint32_t FontCache::RegisterFont(std::u16string_view uri, uint32_t faceIndex)
{
    auto key = std::make_pair(std::u16string(uri), faceIndex);
    auto it = fontMap_.find(key);
    if (it != fontMap_.end()) return it->second;
    uint32_t index = uint32_t(entries_.size());
    fontMap_.emplace(key, index);
    entries_.push_back(FontEntry{key.first, faceIndex});
    return index;
}

ResultPair FontCache::OpenFontPartStream(const FontEntry& entry, IPrintReadStream** stream)
{
    *stream = nullptr;
    if (partSource_ == nullptr) return ResultFromHr(E_POINTER);
    ComPtr<IUnknown> part;
    HRESULT hr = partSource_->GetPagePart(reinterpret_cast<const WCHAR*>(entry.uri.c_str()),
                                          part.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return ResultFromHr(hr);
    // A successful call may still deliver no part, which would otherwise be dereferenced below.
    if (!part) return ResultFromHr(E_POINTER);
    ComPtr<IPartBase> base;
    hr = part.As(base);
    if (FAILED(hr)) return ResultFromHr(hr);
    // The stream is handed over with its reference, which the caller has to release.
    hr = base->GetStream(stream);
    return FAILED(hr) ? ResultFromHr(hr) : kResultOk;
}

ResultPair FontCache::GetFace(uint32_t index, bool textRoute, uint32_t s, FontFace** face)
{
    *face = nullptr;
    if (index >= entries_.size()) return {kFontBadFaceIndex, 0};
    if (faces_.size() < 2 * size_t(index) + 2) faces_.resize(2 * size_t(index) + 2);
    // Each font owns two slots, the second for the text route with s of 2 or 3 and the first for
    // everything else. Index 4 uses slots 8 and 9, so the vector must hold at least 10.
    const size_t slot = 2 * size_t(index) + (textRoute && (s == 2 || s == 3) ? 1 : 0);
    if (faces_[slot]) {
        *face = faces_[slot].get();
        return kResultOk;
    }
    ComPtr<IPrintReadStream> stream;
    FONT_RETURN_IF_FAILED(OpenFontPartStream(entries_[index], stream.ReleaseAndGetAddressOf()));
    auto loaded = std::make_unique<FontFace>();
    const FontEntry& entry = entries_[index];
    FONT_RETURN_IF_FAILED(LoadFontPart(stream.Get(), entry, entry.faceIndex, textRoute, s, loaded.get()));
    // Stored only after loading succeeded, so a failure leaves the slot empty and the next request
    // tries again. Growing the vector moves the owning pointers but not the faces, so face
    // pointers given out earlier stay valid.
    faces_[slot] = std::move(loaded);
    *face = faces_[slot].get();
    return kResultOk;
}

bool FontCache::SelectFace(uint32_t index, const FontFace& face, uint32_t s, bool textRoute)
{
    const auto key = std::make_pair(index, FontSimulationCode(s, textRoute));
    HFONT font = nullptr;
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        font = it->second;
    } else {
        ResultPair r;
        font = CreateFaceFont(face.faceName, s, textRoute, &r);
        if (font == nullptr) return false;
        fonts_.emplace(key, font);
    }
    HGDIOBJ previous = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font));
    // Only the first selection returns the font the context started with; later ones return fonts
    // of this cache. The destructor needs that first one.
    if (!savedFontKnown_) {
        savedFont_ = previous;
        savedFontKnown_ = true;
    }
    return previous != nullptr;
}

// The cache keeps the bare pointer and calls the element later, so the element must stay alive
// while the cache may prepare it. Both vectors grow together, so the returned position indexes
// either.
uint32_t FontCache::AddGlyphElement(GlyphRunElement* element)
{
    elements_.push_back(element);
    results_.emplace_back();
    return uint32_t(elements_.size() - 1);
}

// The group must not be empty, and its runs must share font, route and group key, because the
// first run's style and a single selected font serve them all. Results are matched to runs by
// their place in the group.
ResultPair FontCache::PrepareGroup(uint32_t fontIndex, bool textRoute, const std::vector<RunResult*>& group)
{
    const uint32_t s = group.front()->key.styleSimulations;
    std::vector<GlyphRunKey> runs;
    for (RunResult* r : group) runs.push_back(r->key);

    FontFace* face = nullptr;
    FONT_RETURN_IF_FAILED(GetFace(fontIndex, textRoute, s, &face));
    if (!SelectFace(fontIndex, *face, s, textRoute)) return {kFontGdiFailed, 0};

    GlyphRecordLists out;
    GlyphRunFailures failures;
    ResultPair r = PrepareGlyphRuns(dc_, textRoute, *face, runs, &out, &failures);
    // Runs that failed have no records; the others of the group still print.
    if (Failed(r) && r.code != kGlyphRunsFailed) return r;
    for (size_t i = 0; i < group.size(); ++i) {
        (textRoute ? group[i]->textRecords : group[i]->outlineRecords) = std::move(out[i]);
    }

    if (textRoute && r.code == kGlyphRunsFailed) {
        // What the text route could not draw goes the outline route.
        std::vector<GlyphRunKey> retry;
        // Maps each retried run back to its place in the group. If runs 1 and 3 failed, this holds
        // {1, 3}, and the second call's lists 0 and 1 go to them.
        std::vector<size_t> where;
        for (size_t i = 0; i < failures.size(); ++i) {
            if (!failures[i]) continue;
            GlyphRunKey k = *failures[i];
            const double identity[6] = {1, 0, 0, 1, 0, 0};
            // The retry works with an identity transform in place of the run's own, and the
            // failure result carried in the copied key is cleared.
            std::copy(identity, identity + 6, k.transform);
            k.result = kResultOk;
            retry.push_back(std::move(k));
            where.push_back(i);
        }
        FontFace* outlineFace = nullptr;
        FONT_RETURN_IF_FAILED(GetFace(fontIndex, false, s, &outlineFace));
        if (!SelectFace(fontIndex, *outlineFace, s, false)) return {kFontGdiFailed, 0};
        GlyphRecordLists second;
        GlyphRunFailures secondFailures;
        ResultPair r2 = PrepareGlyphRuns(dc_, false, *outlineFace, retry, &second, &secondFailures);
        // A run that fails here as well ends up with an empty outline list and does not fail the
        // group.
        if (Failed(r2) && r2.code != kGlyphRunsFailed) return r2;
        for (size_t k = 0; k < where.size(); ++k) group[where[k]]->outlineRecords = std::move(second[k]);
    }
    for (RunResult* g : group) {
        DropNeighbourDuplicates(&g->textRecords);
        DropNeighbourDuplicates(&g->outlineRecords);
        // Set only once both routes are done. After an early return it stays false, which is how
        // PrepareGlyphOutlines knows that a run still has to be prepared.
        g->prepared = true;
    }
    return kResultOk;
}

ResultPair FontCache::PrepareGlyphOutlines(uint32_t position, bool textRoute, const GlyphRunKey& key,
                                           std::vector<GlyphMetricsRecord>* textRecords,
                                           std::vector<GlyphMetricsRecord>* outlineRecords)
{
    textRecords->clear();
    outlineRecords->clear();
    if (position >= elements_.size()) return {kFontBadFaceIndex, 0};

    // With five elements added, asking for position 2 prepares all five. If two more are added,
    // asking for position 6 prepares just those two.
    if (position >= preparedCount_) {
        std::vector<RunResult*> batch;
        for (uint32_t i = preparedCount_; i < elements_.size(); ++i) {
            auto record = std::make_unique<RunResult>();
            record->fontIndex = elements_[i]->GlyphFontIndex();
            record->position = i;
            // An element that yields no run counts as prepared with empty lists and stays out of
            // the grouping.
            if (!elements_[i]->MakeGlyphRun(&record->key, &record->textRoute)) record->prepared = true;
            else batch.push_back(record.get());
            // Moving the owner leaves the RunResult where it is, so the pointer already in the
            // batch stays valid.
            results_[i] = std::move(record);
        }
        // Advanced before the groups are prepared, so a failing group does not make the next
        // request repeat the whole batch.
        preparedCount_ = uint32_t(elements_.size());

        std::vector<bool> grouped(batch.size(), false);
        for (size_t i = 0; i < batch.size(); ++i) {
            if (grouped[i]) continue;
            std::vector<RunResult*> group{batch[i]};
            for (size_t j = i + 1; j < batch.size(); ++j) {
                if (!grouped[j] && batch[j]->fontIndex == batch[i]->fontIndex &&
                    batch[j]->textRoute == batch[i]->textRoute && SameGroupKey(batch[j]->key, batch[i]->key)) {
                    grouped[j] = true;
                    group.push_back(batch[j]);
                }
            }
            if (Failed(PrepareGroup(batch[i]->fontIndex, batch[i]->textRoute, group))) {
                // The rest of the batch is prepared element by element when it renders.
                for (RunResult* g : group) g->textRecords.clear(), g->outlineRecords.clear();
                break;
            }
        }
    }

    std::unique_ptr<RunResult>& record = results_[position];
    const uint32_t fontIndex = elements_[position]->GlyphFontIndex();
    // The batch result is used only if font, route and run still match what the caller asks for
    // now. Otherwise this one element is prepared alone with the caller's key, which also covers
    // runs left over after a failed group.
    if (!record || !record->prepared || record->textRoute != textRoute || record->fontIndex != fontIndex ||
        !SameRun(record->key, key)) {
        record = std::make_unique<RunResult>();
        record->key = key;
        record->textRoute = textRoute;
        record->fontIndex = fontIndex;
        record->position = position;
        ResultPair r = PrepareGroup(fontIndex, textRoute, {record.get()});
        if (Failed(r)) {
            // Dropping the record makes the next request for this position try again; the null
            // check above relies on this.
            record.reset();
            return r;
        }
    }
    *textRecords = record->textRecords;
    *outlineRecords = record->outlineRecords;
    return kResultOk;
}

// Bitmaps are appended, so those added before a failure stay in the list. A whole run gives one
// uncached bitmap; only the per-glyph form uses the cache.
ResultPair FontCache::RasterizeGlyphs(uint32_t index, uint32_t s, bool perGlyph,
                                      const std::vector<GlyphMetricsRecord>& records,
                                      std::vector<GlyphRunBitmap>* bitmaps)
{
    FontFace* face = nullptr;
    FONT_RETURN_IF_FAILED(GetFace(index, true, s, &face));
    if (!SelectFace(index, *face, s, true)) return {kFontGdiFailed, 0};
    if (!perGlyph) {
        GlyphRunBitmap run;
        FONT_RETURN_IF_FAILED(RasterizeGlyphRun(dc_, records, &run));
        bitmaps->push_back(std::move(run));
        return kResultOk;
    }
    for (const GlyphMetricsRecord& r : records) {
        const double* m = r.glyphMatrix;
        // The origin is left out of the key, so one glyph drawn at many places shares an entry.
        BitmapKey key{face, r.emboldenWidth, m[0], m[1], m[2], m[3], r.scale, r.glyph};
        // A NaN would break the map's ordering: such glyphs are drawn, never cached.
        bool cacheable = std::isfinite(r.emboldenWidth) && std::isfinite(r.scale);
        for (int i = 0; i < 4; ++i) cacheable = cacheable && std::isfinite(m[i]);
        if (cacheable) {
            auto hit = bitmapCache_.find(key);
            if (hit != bitmapCache_.end()) {
                GlyphRunBitmap copy = hit->second;
                // The cached copy still has the position of its first use, so it is moved to this
                // record's origin. Limiting before the cast matters because converting an
                // out-of-range double to int32_t is undefined; 12.9 gives 12, and a NaN gives
                // 2147483647 because fmin returns the other operand.
                copy.left = int32_t(std::trunc(std::fmax(std::fmin(r.originX, 2147483647.0), -2147483648.0)));
                copy.top = int32_t(std::trunc(std::fmax(std::fmin(r.originY, 2147483647.0), -2147483648.0)));
                bitmaps->push_back(std::move(copy));
                continue;
            }
        }
        GlyphRunBitmap glyph;
        FONT_RETURN_IF_FAILED(RasterizeGlyphRun(dc_, {r}, &glyph));
        if (cacheable) bitmapCache_.emplace(key, glyph);
        bitmaps->push_back(std::move(glyph));
    }
    return kResultOk;
}

// The outliner is called with the font already selected and must use it during the call. Per glyph
// it runs once per record and stops at the first failure, so an empty list never reaches it;
// otherwise it is called exactly once, even with no records.
ResultPair FontCache::OutlineGlyphRun(uint32_t index, uint32_t s, bool perGlyph,
                                      const std::vector<GlyphMetricsRecord>& records, const GlyphRunOutliner& outliner)
{
    FontFace* face = nullptr;
    FONT_RETURN_IF_FAILED(GetFace(index, false, s, &face));
    if (!SelectFace(index, *face, s, false)) return {kFontGdiFailed, 0};
    if (!perGlyph) return outliner(records, dc_);
    for (const GlyphMetricsRecord& r : records) FONT_RETURN_IF_FAILED(outliner({r}, dc_));
    return kResultOk;
}
