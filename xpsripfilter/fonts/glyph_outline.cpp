#include "xpsripfilter/fonts/glyph_outline.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/trace/trace.h"
#include "xpsripfilter/fonts/font_names.h"
#include "xpsripfilter/fonts/font_pool_block.h"
#include "xpsripfilter/fonts/glyph_measure.h"

namespace {

const double kItalicShear = std::sin(0.3490658503988659) / std::cos(0.3490658503988659);

uint32_t Get32(const BYTE* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Get16(const BYTE* p) { return uint16_t((p[0] << 8) | p[1]); }

bool IsBold(uint32_t s) { return s == 2 || s == 3; }
bool IsItalic(uint32_t s) { return s == 1 || s == 3; }

double Fixed(const BYTE* p)
{
    FIXED f;
    std::memcpy(&f, p, sizeof f);
    return FixedToDouble(f);
}

// The glyph's GGO_BEZIER outline; empty when it has none.
bool FetchOutline(HDC dc, uint16_t glyph, const MAT2& mat2, GLYPHMETRICS* gm, FontPoolBlock* buffer, DWORD* size)
{
    *size = 0;
    DWORD n = GetGlyphOutlineW(dc, glyph, GGO_BEZIER | GGO_GLYPH_INDEX, gm, 0, nullptr, &mat2);
    if (n == GDI_ERROR || n == 0 || !buffer->Allocate(n)) return false;
    DWORD got = GetGlyphOutlineW(dc, glyph, GGO_BEZIER | GGO_GLYPH_INDEX, gm, n, buffer->data(), &mat2);
    if (got == GDI_ERROR) return false;
    *size = got < n ? got : n;
    return true;
}

double SpaceWidth(HDC dc)
{
    SIZE extent{};
    return GetTextExtentPoint32W(dc, u" ", 1, &extent) ? double(extent.cx) : 0.0;
}

}  // namespace

uint32_t FontDataSize(uint32_t givenSize, const BYTE* data)
{
    if (data == nullptr || givenSize < 12) return givenSize;
    if (FontFileKind(data, givenSize) == 3) return givenSize;
    uint32_t tables = Get16(data + 4);
    uint64_t end = 12 + 16ull * tables;
    for (uint32_t i = 0; i < tables && 12 + 16ull * (i + 1) <= givenSize; ++i) {
        const BYTE* entry = data + 12 + 16 * i;
        end = std::max<uint64_t>(end, uint64_t(Get32(entry + 8)) + Get32(entry + 12));
    }
    end = (end + 3) & ~uint64_t(3);
    // GDI reads what it is told: a directory that claims more than the
    // caller holds must not send it past the buffer.
    return end > givenSize ? givenSize : uint32_t(end);
}

bool BindRunFont(uint32_t faceIndex, uint32_t dataSize, const BYTE* fontData, RunFontBinding* binding)
{
    *binding = RunFontBinding{};
    binding->fontData = fontData;
    binding->dataSize = FontDataSize(dataSize, fontData);
    if (fontData == nullptr || binding->dataSize == 0) return false;
    std::u16string name = ReadFullFontName(fontData, binding->dataSize, faceIndex);
    std::memcpy(binding->faceName, name.data(), std::min<size_t>(name.size(), kFaceNameChars - 1) * sizeof(WCHAR));
    DWORD count = 0;
    binding->fontResource = AddFontMemResourceEx(const_cast<BYTE*>(fontData), binding->dataSize, nullptr, &count);
    binding->dc = GetDC(nullptr);
    if (binding->dc == nullptr) return false;
    binding->font = CreateFontW(-768, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                                CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, binding->faceName);
    if (binding->font == nullptr) return false;
    binding->previousFont = SelectObject(binding->dc, reinterpret_cast<HGDIOBJ>(binding->font));
    return binding->previousFont != nullptr && binding->fontResource != nullptr;
}

bool UnbindRunFont(RunFontBinding* b)
{
    bool ok = true;
    if (b->dc != nullptr && b->previousFont != nullptr) {
        HGDIOBJ out = SelectObject(b->dc, b->previousFont);
        if (out != reinterpret_cast<HGDIOBJ>(b->font)) {
            OutputDebugStringA("error: SelectObject()\n");
            ok = false;
        }
    }
    if (b->font != nullptr) DeleteObject(reinterpret_cast<HGDIOBJ>(b->font));
    if (b->fontResource != nullptr && !RemoveFontMemResourceEx(b->fontResource)) ok = false;
    if (b->dc != nullptr) ReleaseDC(nullptr, b->dc);
    b->font = nullptr;
    b->fontResource = nullptr;
    b->dc = nullptr;
    b->previousFont = nullptr;
    return ok;
}

uint32_t OutlineOrientation(const RunFontBinding& binding)
{
    const MAT2 identity = MakeMat2(1, 0, 0, 1);
    GLYPHMETRICS gm{};
    FontPoolBlock buffer;
    DWORD size = 0;
    uint32_t fallback = FontFileKind(binding.fontData, binding.dataSize);
    if (!FetchOutline(binding.dc, 0, identity, &gm, &buffer, &size)) return fallback;

    double lowest = 1e20;
    const BYTE* record = nullptr;  // the curve record that holds the lowest point
    size_t recordBytes = 0;
    ForEachOutlineFigure(buffer.data(), size, [&](const BYTE* figure, size_t bytes) {
        size_t at = sizeof(TTPOLYGONHEADER);
        const BYTE* first = at + 4 <= bytes ? figure + at : nullptr;
        double y = Fixed(figure + 12);
        if (y < lowest && first != nullptr) {
            lowest = y;
            record = first;
            recordBytes = bytes - at;
        }
        while (at + 4 <= bytes) {
            const BYTE* curve = figure + at;
            WORD count = 0;
            std::memcpy(&count, curve + 2, 2);
            if (4 + uint64_t(count) * 8 > bytes - at) break;
            for (WORD i = 0; i < count; ++i) {
                double py = Fixed(curve + 4 + 8 * i + 4);
                if (py < lowest) {
                    lowest = py;
                    record = curve;
                    recordBytes = bytes - at;
                }
            }
            at += 4 + size_t(count) * 8;
        }
    });
    if (record == nullptr) return fallback;
    WORD count = 0;
    std::memcpy(&count, record + 2, 2);
    if (count <= 2 || 4 + size_t(count) * 8 > recordBytes) return fallback;
    const BYTE* p = record + 4;
    double x0 = Fixed(p), y0 = Fixed(p + 4), x1 = Fixed(p + 8), y1 = Fixed(p + 12), x2 = Fixed(p + 16),
           y2 = Fixed(p + 20);
    double e = (x1 - x0) * (y2 - y1) - (x2 - x1) * (y1 - y0);
    return e > 0 ? 2 : e < 0 ? 1 : 0;
}

double EmitIndividualGlyph(const GlyphPlacement& placement, const GlyphRunKey& run, const RunOutlineMetrics& m,
                           double penX, double penY, HDC dc, GlyphOutlineSink* sink)
{
    const double e = run.emSize, s = m.scale;
    const bool rtl = (run.bidiLevel & 1) != 0;
    const bool bold = IsBold(run.styleSimulations);
    const double sign = rtl ? -1.0 : 1.0;

    uint16_t glyph = placement.code;
    if (!placement.isIndex) {
        WCHAR code = placement.code;
        WORD index = 0;
        DWORD n = GetGlyphIndicesW(dc, &code, 1, &index, GGI_MARK_NONEXISTING_GLYPHS);
        glyph = n == GDI_ERROR || index == 0xFFFF ? 0 : index;
    }

    const bool whitespace = placement.isIndex ? (glyph >= 1 && glyph <= 3)
                                              : (placement.code == 0x20 || placement.code == 9 ||
                                                 placement.code == 10 || placement.code == 13);
    if (whitespace) {
        if (placement.advance != -1.0) return sign * placement.advance * e / 100.0;
        if (run.sideways) return (m.ascent - m.descent) * s + (bold ? 0.02 * e : 0.0);
        if (placement.isIndex && glyph == 1) return 0.0;
        return sign * SpaceWidth(dc) * s;
    }

    double base[4] = {0, 0, 0, 0};
    MAT2 mat2{};
    if (!Failed(GlyphBaseMatrix(run, base))) mat2 = MakeMat2(base[0], base[1], base[2], base[3]);
    GLYPHMETRICS gm{};
    FontPoolBlock buffer;
    DWORD size = 0;
    if (!FetchOutline(dc, glyph, mat2, &gm, &buffer, &size)) {
        if (placement.advance != -1.0) return sign * placement.advance * e / 100.0;
        SIZE extent{};
        WORD g = glyph;
        return GetTextExtentPointI(dc, &g, 1, &extent) ? sign * extent.cx * s : 0.0;
    }

    double x = 0.0, y = 0.0;
    if (run.sideways) {
        x = m.ascent * s;
        if (IsItalic(run.styleSimulations)) x -= kItalicShear * (-gm.gmCellIncY * s) / 2.0;
        y = -gm.gmCellIncY * s / 2.0;
        if (bold && !rtl) {
            x -= 0.01 * e;
            y -= 0.01 * e;
        }
    } else if (bold) {
        x += rtl ? -0.01 * e : 0.01 * e;
        y -= 0.01 * e;
    }
    x += sign * placement.uOffset * e / 100.0;
    if (rtl) x -= gm.gmCellIncX * s;
    y -= placement.vOffset * e / 100.0;

    sink->BeginGlyph();
    if (bold) sink->SetEmboldenWidth(m.orientation == 2 ? -0.01 * e : 0.01 * e);
    const double ox = penX + x, oy = penY + y;
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    ForEachOutlineFigure(buffer.data(), size, [&](const BYTE* figure, size_t bytes) {
        EmitContours(figure, bytes, s, ox, oy, identity, sink);
        sink->EndContour();
    });
    sink->EndGlyph();

    double advance = 0.0;
    if (placement.advance != -1.0)
        advance = placement.advance * e / 100.0;
    else
        advance = (run.sideways ? (m.ascent - m.descent) * s : gm.gmCellIncX * s) + (bold ? 0.02 * e : 0.0);
    return sign * advance;
}

bool BuildIndividualGlyphOutlines(std::u16string_view indices, const BYTE* fontData,
                                  std::u16string_view unicodeString, uint16_t bidiLevel, uint8_t sideways,
                                  uint32_t styleSimulations, uint32_t dataSize, uint32_t faceIndex,
                                  GlyphOutlineSink* sink, double emSize, double originX, double originY)
{
    RunFontBinding binding;
    bool bound = BindRunFont(faceIndex, dataSize, fontData, &binding);

    std::vector<GlyphPlacement> placements;
    if (Failed(BuildGlyphPlacements(unicodeString, indices, &placements))) placements.clear();

    GlyphRunKey run;
    run.unicodeString = std::u16string(unicodeString);
    run.indices = std::u16string(indices);
    run.bidiLevel = bidiLevel;
    run.sideways = sideways;
    run.styleSimulations = styleSimulations;
    run.originX = originX;
    run.originY = originY;
    run.emSize = emSize;

    RunOutlineMetrics metrics;
    metrics.scale = emSize / kFontEmUnits;
    metrics.emSize = emSize;
    if (bound) {
        OUTLINETEXTMETRICW otm{};
        if (GetOutlineTextMetricsW(binding.dc, 216, &otm) != 0) {
            metrics.ascent = otm.otmAscent;
            metrics.descent = otm.otmDescent;
            metrics.orientation = OutlineOrientation(binding);
        }
        double penX = originX;
        for (const GlyphPlacement& p : placements)
            penX += EmitIndividualGlyph(p, run, metrics, penX, originY, binding.dc, sink);
    }
    UnbindRunFont(&binding);
    return true;
}
