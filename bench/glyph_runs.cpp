// Glyph runs: a page of 5 000 glyphs of one font at 600 dpi (10 pt, an em
// of 83 pixels), measured in batches and drawn as run bitmaps (text road) or
// emitted as outlines (outline road), against FreeType loading and rendering
// the same glyphs at the same size (FT_Load_Glyph + FT_Render_Glyph, mono)
// in the same run. The text road also includes the page's measurement; the
// peer does no layout at all.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/pipeline/xps_parts.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/glyph_raster.h"
#include "xpsripfilter/fonts/glyph_run.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The count has to stay a multiple of kPerRun. The loop in main fills whole runs, 5000 / 100 = 50
// of them, and the rates divide by kGlyphs, not by the characters actually built.
constexpr int kGlyphs = 5000;
constexpr int kPerRun = 100;
// Points to pixels: 10 / 72 inch at 600 dpi is 83.33 pixels. The runs use the fraction, while
// FreeType gets a whole number.
constexpr double kEm = 10.0 / 72.0 * 600.0;

// Counts figure starts and points. AddPoint tests the sum of both coordinates, so the values
// themselves are used and not just the calls; the total only feeds the final check for an empty
// result.
struct CountingSink : GlyphOutlineSink {
    size_t points = 0;
    void BeginGlyph() override {}
    void SetEmboldenWidth(double) override {}
    void BeginFigure(double, double, double, double) override { ++points; }
    void BeginLineSegment() override {}
    void BeginBezierSegment() override {}
    void AddPoint(double a, double b) override { points += a + b != 0.5; }
    void EndFigure() override {}
    void EndGlyph() override {}
};

// Keeps the fastest run, since other load on the machine can only add time. fn runs several times,
// so a count meant for one pass must be reset inside it, as drawn and outlined are; ink just keeps
// growing.
double BestSeconds(int repeats, const std::function<void()>& fn)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main()
{
    std::ifstream in(kFont, std::ios::binary);
    if (!in) {
        std::printf("glyph_runs: skipped: %s is not installed\n", kFont);
        // A missing font counts as a skip with exit code 0; a font that is present but fails to
        // load ends with 1.
        return 0;
    }
    auto bytes = std::make_shared<const std::vector<BYTE>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
    const std::u16string text = u"The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS, 0123456789! ";

    std::vector<GlyphRunKey> runs;
    std::u16string all;
    for (int g = 0; g < kGlyphs; g += kPerRun) {
        GlyphRunKey run;
        // The text has 98 characters, so steps of 7 return to the start after 14 glyphs. Each run
        // starts 100 mod 98 = 2 characters further on, and seven successive runs reach every
        // position.
        for (int i = 0; i < kPerRun; ++i) run.unicodeString.push_back(text[(g + i * 7) % text.size()]);
        // FreeType later draws from this string, which keeps both sides on the same characters in
        // the same order.
        all += run.unicodeString;
        run.emSize = kEm;
        run.originX = 600;
        run.originY = 600 + 100.0 * (g / kPerRun);
        runs.push_back(run);
    }

    // Opens a new stream over the shared bytes for each face, so the second load does not depend
    // on where the first stopped reading.
    auto load = [&](bool textRoute, FontFace* face) {
        ComPtr<IPrintReadStream> stream;
        ze::xps::CreateMemoryReadStream(bytes, stream.ReleaseAndGetAddressOf());
        return !Failed(LoadFontPart(stream.Get(), FontEntry{u"/font.ttf", 0}, 0, textRoute, 0, face));
    };
    // One face per road: the flag given to load must match the one later passed to CreateFaceFont
    // and PrepareGlyphRuns for that road.
    FontFace textFace, outlineFace;
    if (!load(true, &textFace) || !load(false, &outlineFace)) {
        std::printf("glyph_runs: the font did not load\n");
        return 1;
    }
    HDC dc = GetDC(nullptr);
    ResultPair r;
    HFONT textFont = CreateFaceFont(textFace.faceName, 0, true, &r);
    HFONT outlineFont = CreateFaceFont(outlineFace.faceName, 0, false, &r);
    HGDIOBJ saved = SelectObject(dc, reinterpret_cast<HGDIOBJ>(textFont));

    size_t drawn = 0, ink = 0;
    auto bitmapRoad = [&] {
        // Both roads share one device context, so each selects its own font first instead of
        // relying on what the previous road left there.
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(textFont));
        GlyphRecordLists out;
        GlyphRunFailures failures;
        PrepareGlyphRuns(dc, true, textFace, runs, &out, &failures);
        drawn = 0;
        for (const auto& list : out) {
            GlyphRunBitmap bitmap;
            if (!Failed(RasterizeGlyphRun(dc, list, &bitmap))) ink += bitmap.height;
            drawn += list.size();
        }
    };
    size_t outlined = 0;
    CountingSink sink;
    auto outlineRoad = [&] {
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(outlineFont));
        GlyphRecordLists out;
        GlyphRunFailures failures;
        PrepareGlyphRuns(dc, false, outlineFace, runs, &out, &failures);
        outlined = 0;
        for (const auto& list : out)
            for (const GlyphMetricsRecord& rec : list) outlined += !Failed(EmitGlyphOutline(dc, rec, &sink));
    };

    FT_Library library;
    FT_Face ftFace;
    // FreeType does not copy a memory font, so bytes must stay alive until FT_Done_Face.
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), 0, &ftFace) != 0) {
        std::printf("glyph_runs: FreeType could not open the font\n");
        return 1;
    }
    // 83.33 + 0.5 is cut to 83, which rounds to the nearest pixel; width 0 means the same as the
    // height.
    FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(kEm + 0.5));
    std::vector<FT_UInt> ids;
    // Characters are mapped to glyph indices ahead of the timing, leaving only loading and
    // rendering in the peer's figure.
    for (char16_t c : all) ids.push_back(FT_Get_Char_Index(ftFace, c));
    size_t peerDrawn = 0;
    auto peer = [&] {
        peerDrawn = 0;
        for (FT_UInt id : ids) {
            // Without hinting or embedded bitmaps, each glyph is a scaled outline that
            // FT_Render_Glyph has to rasterise.
            if (FT_Load_Glyph(ftFace, id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            if (FT_Render_Glyph(ftFace->glyph, FT_RENDER_MODE_MONO) == 0) ++peerDrawn;
            ink += ftFace->glyph->bitmap.rows;
        }
    };

    const int repeats = 5;
    double tb = BestSeconds(repeats, bitmapRoad);
    double to = BestSeconds(repeats, outlineRoad);
    double tp = BestSeconds(repeats, peer);
    double peerRate = kGlyphs / tp;
    std::printf("glyph_runs: page of %d glyphs (%zu with ink), em %.1f px, best of %d\n", kGlyphs, drawn, kEm,
                repeats);
    std::printf("  bitmap road:  %10.0f glyphs/s (measure + run bitmaps)\n", kGlyphs / tb);
    std::printf("  outline road: %10.0f glyphs/s (measure + outline emission, %zu glyphs)\n", kGlyphs / to, outlined);
    std::printf("  FreeType:     %10.0f glyphs/s (FT_Load_Glyph + FT_Render_Glyph mono)\n", peerRate);
    std::printf("  ratio bitmap road / FreeType:  %.3f\n", (kGlyphs / tb) / peerRate);
    std::printf("  ratio outline road / FreeType: %.3f\n", (kGlyphs / to) / peerRate);
    if (ink == 0 || sink.points == 0) std::printf("  (nothing drawn)\n");

    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    // The original font goes back into the device context before the two fonts are deleted,
    // because a font should not be deleted while selected.
    SelectObject(dc, saved);
    DeleteObject(reinterpret_cast<HGDIOBJ>(textFont));
    DeleteObject(reinterpret_cast<HGDIOBJ>(outlineFont));
    ReleaseDC(nullptr, dc);
    return 0;
}
