#pragma once
// The page's fonts: font parts numbered as the glyph elements name them,
// each loaded into GDI once per page and variant, one GDI font per font and
// simulation code selected into a screen DC, and the page's glyph runs
// measured per font in batches and drawn as glyph bitmaps (with a per-glyph
// bitmap cache) or outlines.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/pipeline/filter_pipeline.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/glyph_measure.h"
#include "xpsripfilter/fonts/glyph_raster.h"
#include "xpsripfilter/fonts/glyph_run.h"

// What the cache asks of a glyph element of the page.
class GlyphRunElement {
public:
    virtual ~GlyphRunElement() = default;
    virtual uint32_t GlyphFontIndex() const = 0;
    // The element's run key and route (true: text route); false when the
    // element has no run to draw.
    virtual bool MakeGlyphRun(GlyphRunKey* key, bool* textRoute) = 0;
};

// The outline data of a list of measured records (the element's own
// outline builder), drawn with the screen DC that has the face selected.
using GlyphRunOutliner = std::function<ResultPair(const std::vector<GlyphMetricsRecord>& records, HDC dc)>;

// Simulation code of a font handle for StyleSimulations s on a route.
uint32_t FontSimulationCode(uint32_t simulations, bool textRoute);

class FontCache {
public:
    // partSource opens the font parts (the page the manager renders); it is
    // not owned and may be null until the page sets it.
    explicit FontCache(IFixedPage* partSource = nullptr);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    void SetPartSource(IFixedPage* partSource) { partSource_ = partSource; }
    uint32_t RegisterFont(std::u16string_view uri, uint32_t faceIndex);
    uint32_t FontCount() const { return uint32_t(entries_.size()); }
    ResultPair GetFace(uint32_t index, bool textRoute, uint32_t simulations, FontFace** face);
    bool SelectFace(uint32_t index, const FontFace& face, uint32_t simulations, bool textRoute);
    HDC ScreenDC() const { return dc_; }

    // The element's position, which it hands back to PrepareGlyphOutlines.
    uint32_t AddGlyphElement(GlyphRunElement* element);
    // The element's measured records. They are copies: an element drawn
    // again (a visual brush tile) gets its records again.
    ResultPair PrepareGlyphOutlines(uint32_t position, bool textRoute, const GlyphRunKey& key,
                                    std::vector<GlyphMetricsRecord>* textRecords,
                                    std::vector<GlyphMetricsRecord>* outlineRecords);
    // Text route. With perGlyph one bitmap per record, cached by face, glyph
    // and matrix; the bits of cached bitmaps are shared with the cache.
    ResultPair RasterizeGlyphs(uint32_t index, uint32_t simulations, bool perGlyph,
                               const std::vector<GlyphMetricsRecord>& records, std::vector<GlyphRunBitmap>* bitmaps);
    ResultPair OutlineGlyphRun(uint32_t index, uint32_t simulations, bool perGlyph,
                               const std::vector<GlyphMetricsRecord>& records, const GlyphRunOutliner& outliner);

    size_t CachedGlyphBitmaps() const { return bitmapCache_.size(); }

private:
    struct RunResult {
        GlyphRunKey key;
        bool textRoute = false;
        bool prepared = false;
        uint32_t fontIndex = 0;
        uint32_t position = 0;
        std::vector<GlyphMetricsRecord> textRecords;
        std::vector<GlyphMetricsRecord> outlineRecords;
    };
    using BitmapKey = std::tuple<const FontFace*, double, double, double, double, double, double, uint16_t>;

    ResultPair OpenFontPartStream(const FontEntry& entry, IPrintReadStream** stream);
    ResultPair PrepareGroup(uint32_t fontIndex, bool textRoute, const std::vector<RunResult*>& group);

    IFixedPage* partSource_ = nullptr;
    std::map<std::pair<std::u16string, uint32_t>, uint32_t> fontMap_;
    std::vector<FontEntry> entries_;
    std::vector<std::unique_ptr<FontFace>> faces_;  // two per font: as is, relabelled for GDI bold
    std::map<std::pair<uint32_t, uint32_t>, HFONT> fonts_;
    HDC dc_ = nullptr;
    HGDIOBJ savedFont_ = nullptr;
    bool savedFontKnown_ = false;
    std::vector<GlyphRunElement*> elements_;
    uint32_t preparedCount_ = 0;
    std::vector<std::unique_ptr<RunResult>> results_;
    std::map<BitmapKey, GlyphRunBitmap> bitmapCache_;
};
