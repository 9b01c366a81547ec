#pragma once
// Fixtures of the glyph tests: a Debian font loaded as a font part and
// selected into a screen DC, and an outline sink that records what it gets.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/tests/gdi_font_oracle.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/glyph_raster.h"
#include "xpsripfilter/fonts/tests/font_test_support.h"

namespace glyphtest {

#define REQUIRE_FONT_FILE(path)                                                 \
    do {                                                                        \
        if (!ze::testing::FileExists(path)) GTEST_SKIP() << "skipped: no " << path; \
    } while (0)

// A face loaded from a font file and selected at the em of 768 units.
struct SelectedFace {
    FontFace face;
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    bool ok = false;

    SelectedFace(const std::string& path, bool textRoute = false, uint32_t simulations = 0)
    {
        fonttest::Bytes bytes = ze::testing::ReadFile(path);
        if (bytes.empty()) return;
        ComPtr<IPrintReadStream> stream = fonttest::StreamOver(bytes);
        FontEntry entry{u"/Resources/font.ttf", 0};
        if (Failed(LoadFontPart(stream.Get(), entry, 0, textRoute, simulations, &face))) return;
        ResultPair r;
        font = CreateFaceFont(face.faceName, simulations, textRoute, &r);
        dc = GetDC(nullptr);
        previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
        ok = font != nullptr && dc != nullptr;
    }
    ~SelectedFace()
    {
        if (dc != nullptr) {
            SelectObject(dc, previous);
            ReleaseDC(nullptr, dc);
        }
        if (font != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    }
};

struct RecordingSink : GlyphOutlineSink {
    struct Point {
        double x, y;
        bool endpoint;  // ends a line or Bezier piece
    };
    std::vector<std::string> calls;
    std::vector<Point> points;  // placed in the run's space
    double originX = 0, originY = 0, embolden = 0;
    int glyphs = 0, figures = 0, inSegment = 0, bezier = 0;

    void BeginGlyph() override { calls.push_back("glyph"), ++glyphs; }
    void SetEmboldenWidth(double w) override { calls.push_back("embolden"), embolden = w; }
    void BeginFigure(double a, double b, double ox, double oy) override
    {
        calls.push_back("figure");
        ++figures;
        originX = ox;
        originY = oy;
        points.push_back({ox + a, oy - b, true});
    }
    void BeginLineSegment() override { calls.push_back("line"), inSegment = 0, bezier = 0; }
    void BeginBezierSegment() override { calls.push_back("bezier"), inSegment = 0, bezier = 1; }
    void AddPoint(double a, double b) override
    {
        ++inSegment;
        points.push_back({originX + a, originY - b, !bezier || inSegment % 3 == 0});
    }
    void EndFigure() override { calls.push_back("end figure"); }
    void EndGlyph() override { calls.push_back("end glyph"); }
};

}  // namespace glyphtest
