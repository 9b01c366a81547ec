#pragma once
// The page's font cache as the glyph elements reach it: the manager's
// registered fonts and glyph runs feed the cache, and measured records come
// back as run parts, glyph images and outline geometries.

#include <deque>
#include <memory>
#include <vector>

#include "xpsripfilter/fonts/font_cache.h"
#include "xpsripfilter/markup/element_glyphs.h"

namespace wdkw {
class XPSDrvPPM;
}

class FontCacheShapes final : public zepxps::GlyphShapeSource {
public:
    FontCacheShapes(IFixedPage* page, wdkw::XPSDrvPPM* manager);
    ~FontCacheShapes() override;

    FontCache& Cache() { return cache_; }

    zepxps::XpsStatus PrepareGlyphOutlines(int run_index, bool text, const zepxps::GlyphRunKey& key,
                                           std::vector<zepxps::GlyphRunPart>* image_parts,
                                           std::vector<zepxps::GlyphRunPart>* outline_parts) override;
    zepxps::XpsStatus OutlineGlyphsIndividual(int font_index, int style_simulations, bool opaque,
                                              const std::vector<zepxps::GlyphRunPart>& parts,
                                              std::vector<zepxps::GlyphImageRecord>* records) override;
    zepxps::XpsStatus OutlineGlyphRun(int style_simulations, int font_index, bool opaque,
                                      const std::vector<zepxps::GlyphRunPart>& parts,
                                      std::vector<zepxps::GlyphOutlineRecord>* records) override;
    bool BoldVariantIsBoldCff(int font_index) override;

private:
    class RunLink;
    void Sync();

    wdkw::XPSDrvPPM* manager_;
    FontCache cache_;
    std::vector<std::unique_ptr<RunLink>> links_;
    std::deque<GlyphMetricsRecord> handed_;  // what the parts point at, for the page
};

::GlyphRunKey ToGlyphRunKey(const zepxps::GlyphRunKey& key);
