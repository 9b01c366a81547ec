/*
 * Sits between the page's glyph elements and the font cache. The calls that take a run or font
 * index first run Sync, which hands the cache the manager's fonts and runs it has not yet taken
 * over. PrepareGlyphOutlines returns measured records as parts that hold pointers into handed_;
 * the two outline calls turn such parts back into records and have the cache draw them as bitmaps
 * or as path geometries. The parts are therefore valid only while this object lives.
 */
#include "xpsripfilter/fonts/font_cache_shapes.h"

#include <cstring>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/markup/element_geometry.h"

using zepxps::GlyphImageRecord;
using zepxps::GlyphOutlineRecord;
using zepxps::GlyphRunPart;
using zepxps::kFillNonZero;
using zepxps::XPS_Glyphs;
using zepxps::XPS_PathFigure;
using zepxps::XPS_PathGeometry;
using zepxps::XPS_PolyBezierSegment;
using zepxps::XPS_PolyLineSegment;
using zepxps::XpsFail;
using zepxps::XpsOk;
using zepxps::XpsStatus;

namespace {

// Builds one path geometry from the glyph outlines it is fed.
class GeometrySink final : public GlyphOutlineSink {
public:
    GeometrySink() : geometry_(XPS_PathGeometry::Create())
    {
        if (geometry_) geometry_->fill_rule = kFillNonZero;
    }
    void BeginGlyph() override {}
    void SetEmboldenWidth(double) override {}
    // Points come relative to the glyph origin with y pointing up, while the page's y points down,
    // hence the minus on b. With origin (10, 100) the point (2, 5) starts the figure at (12, 95).
    void BeginFigure(double a, double b, double ox, double oy) override
    {
        ox_ = ox;
        oy_ = oy;
        figure_ = XPS_PathFigure::Create();
        if (!figure_) return Fail();
        figure_->is_closed = 1;
        figure_->is_filled = 1;
        figure_->start = {ox + a, oy - b};
    }
    void BeginLineSegment() override { Open(XPS_PolyLineSegment::Create()); }
    void BeginBezierSegment() override { Open(XPS_PolyBezierSegment::New()); }
    // A point that arrives with no figure or no open segment is dropped without marking a failure.
    void AddPoint(double a, double b) override
    {
        if (figure_ && !figure_->segments.empty() && !figure_->segments.back()->AppendPoint({ox_ + a, oy_ - b}))
            Fail();
    }
    void EndFigure() override
    {
        if (figure_ && geometry_ && !zepxps::AddFigure(geometry_.get(), std::move(figure_))) Fail();
        figure_.reset();
    }
    void EndGlyph() override {}

    bool ok() const { return ok_ && geometry_ != nullptr; }
    std::unique_ptr<XPS_PathGeometry> Take() { return std::move(geometry_); }

private:
    template <typename S>
    void Open(std::unique_ptr<S> segment)
    {
        if (!figure_) return;
        if (!segment) return Fail();
        figure_->segments.push_back(std::move(segment));
    }
    // The flag is never set back, so one failure spoils the whole geometry.
    void Fail() { ok_ = false; }

    std::unique_ptr<XPS_PathGeometry> geometry_;
    std::unique_ptr<XPS_PathFigure> figure_;
    double ox_ = 0, oy_ = 0;
    bool ok_ = true;
};

}  // namespace

::GlyphRunKey ToGlyphRunKey(const zepxps::GlyphRunKey& k)
{
    ::GlyphRunKey run;
    run.unicodeString = k.unicode_string;
    run.indices = k.indices;
    run.bidiLevel = uint16_t(k.bidi_level);
    run.sideways = k.is_sideways;
    run.styleSimulations = uint32_t(k.style_simulations);
    run.originX = k.origin_x;
    run.originY = k.origin_y;
    run.emSize = k.em_size;
    const AffineMatrix& m = k.matrix;
    // Copied as raw doubles, so the key's transform array must hold at least these six,
    // translation last.
    const double t[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
    std::memcpy(run.transform, t, sizeof t);
    return run;
}

// One glyph run of the manager's list, as the cache asks for it.
class FontCacheShapes::RunLink final : public GlyphRunElement {
public:
    // Keeps the position rather than the element pointer, so the manager's list is looked up
    // afresh on every call.
    RunLink(wdkw::XPSDrvPPM* manager, size_t index) : manager_(manager), index_(index) {}
    uint32_t GlyphFontIndex() const override
    {
        // A missing element or a negative font index falls back to font 0.
        XPS_Glyphs* g = Element();
        return g != nullptr && g->font_index >= 0 ? uint32_t(g->font_index) : 0;
    }
    bool MakeGlyphRun(::GlyphRunKey* key, bool* textRoute) override
    {
        XPS_Glyphs* g = Element();
        if (g == nullptr) return false;
        std::unique_ptr<zepxps::GlyphRunKey> made = zepxps::CreateGlyphRun(g, textRoute);
        if (!made) return false;
        *key = ToGlyphRunKey(*made);
        return true;
    }

private:
    XPS_Glyphs* Element() const
    {
        auto& runs = manager_->GlyphRuns();
        return index_ < runs.size() ? runs[index_] : nullptr;
    }
    wdkw::XPSDrvPPM* manager_;
    size_t index_;
};

FontCacheShapes::FontCacheShapes(IFixedPage* page, wdkw::XPSDrvPPM* manager) : manager_(manager), cache_(page) {}

FontCacheShapes::~FontCacheShapes() = default;

// Continues where the last call stopped, judging by the counts already held. The manager's lists
// must therefore only grow and keep their order: a caller's run index is used directly as the
// position in links_ and in the cache.
void FontCacheShapes::Sync()
{
    const auto& fonts = manager_->Fonts();
    // A negative face index counts as face 0.
    for (size_t i = cache_.FontCount(); i < fonts.size(); ++i)
        cache_.RegisterFont(fonts[i].first, uint32_t(fonts[i].second < 0 ? 0 : fonts[i].second));
    const auto& runs = manager_->GlyphRuns();
    for (size_t i = links_.size(); i < runs.size(); ++i) {
        // The cache is given the raw pointer; the link is held by unique_ptr, so its address
        // survives when links_ grows.
        links_.push_back(std::make_unique<RunLink>(manager_, i));
        cache_.AddGlyphElement(links_.back().get());
    }
}

XpsStatus FontCacheShapes::PrepareGlyphOutlines(int run_index, bool text, const zepxps::GlyphRunKey& key,
                                                std::vector<GlyphRunPart>* image_parts,
                                                std::vector<GlyphRunPart>* outline_parts)
{
    Sync();
    // An unknown run yields no parts and no error.
    if (run_index < 0 || size_t(run_index) >= links_.size()) return XpsOk();
    std::vector<GlyphMetricsRecord> textRecords, outlineRecords;
    // A run whose font part is missing or does not load fails the page: its
    // text would be lost. The manager keeps the part's name for the message.
    const ResultPair r =
        cache_.PrepareGlyphOutlines(uint32_t(run_index), text, ToGlyphRunKey(key), &textRecords, &outlineRecords);
    if (Failed(r)) {
        const uint32_t font = links_[size_t(run_index)]->GlyphFontIndex();
        if (font < manager_->Fonts().size()) manager_->NoteFailedPart(manager_->Fonts()[font].first);
        return XpsStatus{r.code, r.detail};
    }
    // handed_ is a deque because push_back leaves the addresses of its earlier elements valid; in
    // a vector, growth would break the data pointers of parts already given out.
    auto hand = [&](const std::vector<GlyphMetricsRecord>& from, std::vector<GlyphRunPart>* to) {
        for (const GlyphMetricsRecord& r : from) {
            handed_.push_back(r);
            GlyphRunPart part;
            part.data = &handed_.back();
            part.bold_offset = r.emboldenWidth;
            part.position[0] = r.originX;
            part.position[1] = r.originY;
            to->push_back(part);
        }
    };
    hand(textRecords, image_parts);
    hand(outlineRecords, outline_parts);
    return XpsOk();
}

namespace {

// Undoes what the hand lambda did: data must point at a GlyphMetricsRecord, since the cast cannot
// check it. Parts with null data are skipped.
std::vector<GlyphMetricsRecord> RecordsOf(const std::vector<GlyphRunPart>& parts)
{
    std::vector<GlyphMetricsRecord> records;
    for (const GlyphRunPart& p : parts)
        if (p.data != nullptr) records.push_back(*static_cast<const GlyphMetricsRecord*>(p.data));
    return records;
}

}  // namespace

XpsStatus FontCacheShapes::OutlineGlyphsIndividual(int font_index, int style_simulations, bool opaque,
                                                   const std::vector<GlyphRunPart>& parts,
                                                   std::vector<GlyphImageRecord>* records)
{
    Sync();
    std::vector<GlyphRunBitmap> bitmaps;
    // Glyphs of a transparent run go as one mask, so that where they overlap
    // the fill is painted once.
    ResultPair r = cache_.RasterizeGlyphs(uint32_t(font_index < 0 ? 0 : font_index), uint32_t(style_simulations),
                                          opaque, RecordsOf(parts), &bitmaps);
    if (Failed(r)) return XpsFail(r.code);
    for (const GlyphRunBitmap& b : bitmaps) {
        if (!b.bits || b.blackBoxWidth == 0) continue;
        GlyphImageRecord image;
        image.bits = b.bits;
        image.row_width = b.rowWidth;
        image.height = b.height;
        image.c = b.blackBoxWidth;
        image.x = b.left;
        image.y = b.top;
        records->push_back(std::move(image));
    }
    return XpsOk();
}

// Takes the simulations before the font index, the reverse of OutlineGlyphsIndividual; both are
// int, so a swapped call would still compile.
XpsStatus FontCacheShapes::OutlineGlyphRun(int style_simulations, int font_index, bool opaque,
                                           const std::vector<GlyphRunPart>& parts,
                                           std::vector<GlyphOutlineRecord>* records)
{
    Sync();
    // Each call adds one record whose geometry holds the outlines of all glyphs in its list; an
    // early error return adds none.
    auto outline = [&](const std::vector<GlyphMetricsRecord>& list, HDC dc) -> ResultPair {
        GeometrySink sink;
        for (const GlyphMetricsRecord& rec : list) FONT_RETURN_IF_FAILED(EmitGlyphOutline(dc, rec, &sink));
        if (!sink.ok()) return {kFontNoMemory, 0};
        GlyphOutlineRecord out;
        out.geometry = sink.Take();
        records->push_back(std::move(out));
        return kResultOk;
    };
    ResultPair r = cache_.OutlineGlyphRun(uint32_t(font_index < 0 ? 0 : font_index), uint32_t(style_simulations),
                                          opaque, RecordsOf(parts), outline);
    return Failed(r) ? XpsFail(r.code) : XpsOk();
}

bool FontCacheShapes::BoldVariantIsBoldCff(int font_index)
{
    Sync();
    FontFace* face = nullptr;
    // Asks for the face with simulation code 2 on the text route, so the call may have to load the
    // part; a failure counts as false.
    if (font_index < 0 || Failed(cache_.GetFace(uint32_t(font_index), true, 2, &face)) || face == nullptr) return false;
    // The style is read from the part's own OS/2 selection, and CFF parts are not relabelled on
    // loading, so a bold CFF still reads as bold here.
    return face->kind == kFontKindCff && (face->style == kFaceStyleBold || face->style == kFaceStyleBoldItalic);
}

wdkw::PageFontCache wdkw::CreatePageFontCache(IFixedPage* page, XPSDrvPPM* manager)
{
    // The caller owns the object; PageFontCacheDelete frees it through the base type's virtual
    // destructor.
    return PageFontCache(new FontCacheShapes(page, manager));
}

void wdkw::PageFontCacheDelete::operator()(zepxps::GlyphShapeSource* cache) const { delete cache; }
