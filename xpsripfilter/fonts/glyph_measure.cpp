/*
 * Resolves the glyph ids of a batch of runs, measures the glyphs through GDI and the face's own
 * tables, and yields positioned records for each run. MeasureRunBatch drives it: ids are settled
 * for the whole batch first, then MeasureGlyph measures a glyph at its first use and later uses
 * are placed from a cached entry. That cache is keyed by glyph id alone, so the runs of a batch
 * must share em size, style, orientation and transform. The device context must already hold the
 * face's font. Runs that cannot be measured, and glyphs that need the fallback, are reported
 * through the failures list.
 */
#include "xpsripfilter/fonts/glyph_measure.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"
#include "xpsripfilter/fonts/font_pool_block.h"

namespace {

// The tangent of 20 degrees, about 0.364.
const double kItalicShear = std::sin(0.3490658503988659) / std::cos(0.3490658503988659);

// Preferences 1, 3, 4, 5 and 6 are the CJK encodings that map through the face's own code map.
bool HasCjkCodeMap(const FontFace& face)
{
    uint32_t p = face.charsetPreference;
    return p == 1 || (p >= 3 && p <= 6);
}

// Simulation values are 0 none, 1 italic, 2 bold and 3 both.
bool IsBold(uint32_t simulations) { return simulations == 2 || simulations == 3; }
bool IsItalic(uint32_t simulations) { return simulations == 1 || simulations == 3; }
// Odd bidi levels run right to left.
bool IsRtl(const GlyphRunKey& run) { return (run.bidiLevel & 1) != 0; }

// Big-endian reads held to the font data.
bool Read16(const FontFace& face, uint64_t at, uint16_t* v)
{
    if (face.fontData == nullptr || at + 2 > face.dataSize) return false;
    *v = uint16_t((face.fontData[at] << 8) | face.fontData[at + 1]);
    return true;
}

// The long metric of a glyph in hmtx or vmtx: advance and side bearing.
bool ReadLongMetric(const FontFace& face, uint32_t table, uint16_t count, uint16_t glyph, uint16_t* advance,
                    int16_t* bearing)
{
    // Without this, count - 1 would wrap.
    if (count == 0) return false;
    uint32_t last = count - 1u;
    // Glyphs from count on share the last advance, and their bearings follow the long metrics as
    // 2-byte items. With count 3, glyph 5 reads its advance at table + 8 and its bearing at table
    // + 16.
    uint64_t advanceAt = uint64_t(table) + 4ull * (glyph < count ? glyph : last);
    uint64_t bearingAt = glyph < count ? advanceAt + 2 : uint64_t(table) + 4ull * count + 2ull * (glyph - count);
    uint16_t b = 0;
    if (!Read16(face, advanceAt, advance) || !Read16(face, bearingAt, &b)) return false;
    *bearing = int16_t(b);
    return true;
}

// yMax of a glyph from glyf through loca; an empty glyph has 0.
bool ReadGlyphYMax(const FontFace& face, uint16_t glyph, int16_t* yMax)
{
    const FontMetricsInfo& m = face.metrics;
    uint64_t start = 0, end = 0;
    // The short format stores half of each offset, so a stored 50 means byte 100. In both formats
    // the next glyph's entry marks the end of this one.
    if (m.locationFormat == 0) {
        uint16_t a = 0, b = 0;
        if (!Read16(face, uint64_t(m.locaOffset) + 2ull * glyph, &a) ||
            !Read16(face, uint64_t(m.locaOffset) + 2ull * glyph + 2, &b))
            return false;
        start = 2ull * a;
        end = 2ull * b;
    } else {
        uint16_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        uint64_t at = uint64_t(m.locaOffset) + 4ull * glyph;
        if (!Read16(face, at, &a0) || !Read16(face, at + 2, &a1) || !Read16(face, at + 4, &b0) ||
            !Read16(face, at + 6, &b1))
            return false;
        start = (uint64_t(a0) << 16) | a1;
        end = (uint64_t(b0) << 16) | b1;
    }
    if (end <= start) {
        *yMax = 0;
        return true;
    }
    uint16_t v = 0;
    // A glyph header has 10 bytes, with yMax in the last two, so shorter data cannot be a glyph.
    if (end - start < 10 || !Read16(face, uint64_t(m.glyfOffset) + start + 8, &v)) return false;
    *yMax = int16_t(v);
    return true;
}

int32_t CeilToInt(double v)
{
    v = std::ceil(v);
    // Written as a negated comparison so that NaN lands here too and becomes 0. Values outside the
    // int32 range are clamped to its ends.
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

// G of the text route: the base matrix followed by the run's linear part.
void RasterMatrix(const double b[4], const double t[6], double g[4])
{
    // The cross terms change sign because font space has y up and the page has y down. With the
    // base 1, 0, 0, 1 and a run transform of 0, 1, -1, 0 the result is 0, -1, 1, 0.
    g[0] = t[0] * b[0] - t[2] * b[1];
    g[1] = t[3] * b[1] - t[1] * b[0];
    g[2] = t[0] * b[2] - t[2] * b[3];
    g[3] = t[3] * b[3] - t[1] * b[2];
}

void TransformPoint(const double t[6], double* x, double* y)
{
    // Both results need the old x and y, so they are copied before either is overwritten.
    double px = *x, py = *y;
    *x = t[0] * px + t[2] * py + t[4];
    *y = t[1] * px + t[3] * py + t[5];
}

// One bit per pixel, with rows padded to 4 bytes: a width of 33 needs 5 bytes and takes 8.
uint32_t RowBytes(uint32_t width) { return ((width + 7) / 8 + 3) & ~3u; }

// What a batch remembers about one glyph id. At most one of the flags is set; with neither, the
// glyph is blank and only moves the pen.
struct BatchEntry {
    bool fallback = false;
    bool hasImage = false;
    GlyphMetricsRecord record;  // the first measurement, placed again for later uses
    GlyphLayout layout;
};

}  // namespace

// The matrices and metrics are compared byte by byte, so 0.0 and -0.0 differ there although they
// are equal in the plain fields.
bool operator==(const GlyphMetricsRecord& a, const GlyphMetricsRecord& b)
{
    return a.glyph == b.glyph && a.originX == b.originX && a.originY == b.originY &&
           std::memcmp(a.glyphMatrix, b.glyphMatrix, sizeof a.glyphMatrix) == 0 &&
           a.emboldenWidth == b.emboldenWidth && a.scale == b.scale && a.imageWidth == b.imageWidth &&
           a.imageHeight == b.imageHeight && a.dataSize == b.dataSize &&
           std::memcmp(&a.metrics, &b.metrics, sizeof a.metrics) == 0 && a.faceKind == b.faceKind &&
           std::memcmp(a.runTransform, b.runTransform, sizeof a.runTransform) == 0;
}

MAT2 MakeMat2(double m11, double m12, double m21, double m22)
{
    auto fixed = [](double v) {
        FIXED f{};
        if (v != v) return f;
        // The fraction is unsigned, so the whole part rounds down: -0.25 becomes value -1 and
        // fract 49152, which FixedToDouble reads back as -1 + 0.75.
        double whole = std::floor(v);
        // Out-of-range values are clamped to the ends of the 16.16 range, and NaN has already
        // become 0.
        if (whole < -32768.0) return FIXED{0, -32768};
        if (whole > 32767.0) return FIXED{0xFFFF, 32767};
        f.value = SHORT(whole);
        f.fract = WORD((v - whole) * 65536.0);
        return f;
    };
    return MAT2{fixed(m11), fixed(m12), fixed(m21), fixed(m22)};
}

double FixedToDouble(FIXED f) { return f.value + f.fract / 65536.0; }

// Goes from Unicode to the encoding's code page and from there through the face's cmap. Glyph 0
// stands for every kind of miss.
uint16_t MapCodeToGlyphCjk(uint16_t code, uint32_t charsetPreference, const CodeMap& codeMap)
{
    UINT page = 0;
    switch (charsetPreference) {
    case 1: page = 1361; break;
    case 3: page = 932; break;
    case 4: page = 936; break;
    case 5: page = 950; break;
    case 6: page = 949; break;
    default: break;
    }
    WCHAR text[2] = {WCHAR(code), 0};
    char out[8] = {};
    BOOL usedDefault = FALSE;
    // The length -1 includes the NUL, so n is one more than the character's bytes. U+3042 in page
    // 932 gives 82 A0, so n is 3 and the code is 0x82A0.
    int n = WideCharToMultiByte(page, 0, text, -1, out, sizeof out, nullptr, &usedDefault);
    uint16_t mapped = 0;
    if (n == 3)
        mapped = uint16_t((uint8_t(out[0]) << 8) | uint8_t(out[1]));
    else if (n == 2)
        mapped = uint8_t(out[0]);
    else
        return 0;
    // A character outside the page was replaced by a default one, whose glyph must not be shown in
    // its place.
    if (usedDefault) return 0;
    auto it = codeMap.find(mapped);
    return it == codeMap.end() ? 0 : it->second;
}

ResultPair ResolveGlyphIndices(HDC hdc, const FontFace& face, const std::vector<GlyphBatchRun>& batch,
                               std::vector<std::vector<uint16_t>>* glyphs, std::vector<ResultPair>* results)
{
    // Both outputs run parallel to batch, not to the full list of runs.
    glyphs->assign(batch.size(), {});
    results->assign(batch.size(), kResultOk);
    std::u16string text;
    // Leads from a character in text back to its placement, so that one GDI call can serve the
    // whole batch.
    struct Pending {
        size_t run, placement;
    };
    std::vector<Pending> pending;

    for (size_t r = 0; r < batch.size(); ++r) {
        std::vector<uint16_t>& ids = (*glyphs)[r];
        ids.assign(batch[r].placements.size(), 0);
        for (size_t p = 0; p < batch[r].placements.size(); ++p) {
            const GlyphPlacement& placement = batch[r].placements[p];
            uint16_t code = placement.code;
            if (placement.isIndex) {
                // Only this run fails: its neighbours in the batch still print.
                if (code >= face.metrics.glyphCount) (*results)[r] = {kGlyphIndexBeyondFont, 0};
                // Stored even when out of range; MeasureRunBatch skips the failed run before using
                // its ids.
                ids[p] = code;
                continue;
            }
            // Tab, line feed and carriage return take the glyph of a space.
            if (code == 9 || code == 10 || code == 13) code = 0x20;
            if (HasCjkCodeMap(face)) {
                ids[p] = MapCodeToGlyphCjk(code, face.charsetPreference, face.metrics.codeMap);
            } else if (face.nameQuirk && code == 0x5C) {
                ids[p] = 63;
            } else {
                text.push_back(char16_t(code));
                pending.push_back({r, p});
            }
        }
    }
    if (text.empty()) return kResultOk;

    FontPoolBlock buffer;
    // Pool blocks are byte-aligned: one spare WORD lets the indices start aligned.
    if (!buffer.Allocate((text.size() + 1) * sizeof(WORD))) return {kFontNoMemory, 0};
    // Entries that GDI does not write stay 0 and read as glyph 0.
    std::memset(buffer.data(), 0, buffer.size());
    BYTE* base = buffer.data() + (reinterpret_cast<uintptr_t>(buffer.data()) & 1);
    auto* indices = reinterpret_cast<WORD*>(base);
    GetGlyphIndicesW(hdc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), indices,
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t i = 0; i < pending.size(); ++i) {
        // 0xFFFF marks a character the font lacks; it becomes glyph 0, which is measured like any
        // other.
        WORD id = indices[i];
        (*glyphs)[pending[i].run][pending[i].placement] = id == 0xFFFF ? 0 : id;
    }
    return kResultOk;
}

ResultPair GlyphBaseMatrix(const GlyphRunKey& run, double m[4])
{
    // IsBold and IsItalic would silently treat a larger value as no simulation.
    if (run.styleSimulations > 3) return {kFontBadSimulation, 0};
    bool italic = IsItalic(run.styleSimulations);
    const double t = kItalicShear;
    // Rows are italic, italic sideways, plain and plain sideways. Sideways is a quarter turn, and
    // the italic shear is applied after the turn. Bold does not enter the matrix; it shows up in
    // offsets, sizes and advances.
    const double table[4][4] = {{1, 0, t, 1}, {t, 1, -1, 0}, {1, 0, 0, 1}, {0, 1, -1, 0}};
    const double* row = table[(italic ? 0 : 2) + (run.sideways ? 1 : 0)];
    std::memcpy(m, row, 4 * sizeof(double));
    return kResultOk;
}

// Used for the first measurement and for each cached reuse, so both place a glyph by the same
// rule. It reads only the layout and the placement, and adds no pen position.
void PlacedGlyphOffset(const GlyphRunKey& run, const GlyphLayout& layout, const GlyphPlacement& placement,
                       double* x, double* y)
{
    const double e = run.emSize;
    const bool rtl = IsRtl(run);
    double ox = layout.baseOffsetX, oy = layout.baseOffsetY;
    if (IsBold(run.styleSimulations)) {
        if (run.sideways) {
            ox -= 0.01 * e;
            oy -= 0.01 * e;
        } else {
            ox += rtl ? -0.01 * e : 0.01 * e;
            oy -= 0.01 * e;
        }
    }
    // A right-to-left pen stands at the glyph's right edge, so the origin moves left by the
    // glyph's advance.
    if (rtl) ox -= layout.horizontalAdvance;
    // Placement offsets are hundredths of the em: uOffset 50 at em size 20 moves by 10, to the
    // left in a right-to-left run. A positive vOffset moves up, which lowers y.
    ox += (rtl ? -1.0 : 1.0) * placement.uOffset * e / 100.0;
    oy -= placement.vOffset * e / 100.0;
    *x = ox;
    *y = oy;
}

ResultPair MeasureGlyph(const GlyphRunKey& run, HDC hdc, bool textRoute, const FontFace& face, const MAT2& mat2,
                        GlyphMetricsRecord* record, GlyphLayout* layout, double penX, double penY,
                        const GlyphPlacement& placement, double* advance)
{
    const FontMetricsInfo& fm = face.metrics;
    const double e = run.emSize;
    // Font units to run units: at em size 12 with 2048 units per em, an advance of 1024 becomes 6.
    const double unit = fm.unitsPerEm != 0 ? e / fm.unitsPerEm : 0.0;
    const bool bold = IsBold(run.styleSimulations);
    const bool rtl = IsRtl(run);
    const uint16_t glyph = record->glyph;
    *layout = GlyphLayout{};

    uint16_t hAdvance = 0;
    int16_t lsb = 0;
    if (!ReadLongMetric(face, fm.hmtxOffset, fm.horizontalMetricCount, glyph, &hAdvance, &lsb))
        return {kFontNotFont, 0};
    const double a = hAdvance * unit;

    double vAdvance = 0.0, topBearing = 0.0;
    if (run.sideways && fm.hasVerticalMetrics) {
        uint16_t adv = 0;
        int16_t tsb = 0;
        if (!ReadLongMetric(face, fm.vmtxOffset, fm.verticalMetricCount, glyph, &adv, &tsb))
            return {kFontNotFont, 0};
        vAdvance = adv * unit;
        topBearing = face.kind == kFontKindCff ? 0.0 : tsb * unit;
    }

    GLYPHMETRICS gm{};
    DWORD size = 0;
    auto query = [&](UINT format, const MAT2& m, GLYPHMETRICS* out) -> ResultPair {
        // GDI_ERROR with no last error set is taken as an empty glyph, so a stale error from an
        // earlier call must be cleared first.
        SetLastError(0);
        DWORD n = GetGlyphOutlineW(hdc, glyph, format | GGO_GLYPH_INDEX, out, 0, nullptr, &m);
        if (n == GDI_ERROR) {
            DWORD error = GetLastError();
            if (error != 0) return {kFontGdiFailed, error};
            n = 0;
        }
        size = n;
        return kResultOk;
    };
    if (textRoute) {
        FONT_RETURN_IF_FAILED(query(GGO_BITMAP, mat2, &gm));
        if (face.kind != kFontKindCff && size != 0) {
            // The metrics come from the outline query, but the byte count must remain the
            // bitmap's, because the raster check below compares against it.
            DWORD bitmapSize = size;
            FONT_RETURN_IF_FAILED(query(GGO_BEZIER, mat2, &gm));
            size = bitmapSize;
        }
    } else {
        FONT_RETURN_IF_FAILED(query(GGO_BEZIER, mat2, &gm));
        if (face.kind == kFontKindCff && size != 0) {
            // Here it is the other way round: the metrics come from a bitmap under the run's
            // transform, while the size stays that of the outline.
            DWORD outlineSize = size;
            const double b[4] = {FixedToDouble(mat2.eM11), FixedToDouble(mat2.eM12), FixedToDouble(mat2.eM21),
                                 FixedToDouble(mat2.eM22)};
            double g[4];
            RasterMatrix(b, run.transform, g);
            FONT_RETURN_IF_FAILED(query(GGO_BITMAP, MakeMat2(g[0], g[1], g[2], g[3]), &gm));
            size = outlineSize;
        }
    }
    record->dataSize = size;
    record->metrics = gm;
    record->faceKind = face.kind;
    record->scale = e / kFontEmUnits;

    if (size == 0) {
        record->imageWidth = record->imageHeight = 0;
    } else if (textRoute) {
        record->imageWidth = int32_t(gm.gmBlackBoxX);
        record->imageHeight = int32_t(gm.gmBlackBoxY);
        // The bitmap size is checked against the size its box implies: a box of 33 by 10 must give
        // 80 bytes. A mismatch is only noted here and returned at the end.
        layout->rasterSizeMismatch = uint64_t(size) != uint64_t(RowBytes(gm.gmBlackBoxX)) * gm.gmBlackBoxY;
    } else {
        // Bold thickening adds 0.02 em to both width and height.
        double grow = bold ? 0.02 * e : 0.0;
        record->imageWidth = CeilToInt(gm.gmBlackBoxX * record->scale + grow);
        record->imageHeight = CeilToInt(gm.gmBlackBoxY * record->scale + grow);
    }

    if (run.sideways) {
        if (rtl) return {kGlyphRunUnsupported, 0};
        double vertical = 0.0;
        // Finds the distance from the baseline to the vertical origin. CFF faces use the glyph's
        // own origin or the table's default, others the top bearing plus yMax, so 100 and 1400
        // give 1500 font units. Faces without vertical data fall back to the typographic ascender.
        if (face.kind == kFontKindCff) {
            if (fm.hasVerticalOrigins) {
                auto it = fm.verticalOrigins.find(glyph);
                vertical = it != fm.verticalOrigins.end() ? it->second : fm.defaultVerticalOrigin;
            } else {
                vertical = fm.typoAscender;
            }
            vertical *= unit;
        } else if (fm.hasVerticalMetrics) {
            int16_t yMax = 0;
            if (!ReadGlyphYMax(face, glyph, &yMax)) return {kFontNotFont, 0};
            vertical = topBearing + yMax * unit;
        } else {
            vertical = fm.typoAscender * unit;
        }
        // The glyph lies on its side, so the vertical origin shifts it along x, and half its
        // horizontal advance centres it across the line.
        layout->baseOffsetX = vertical;
        layout->baseOffsetY = a / 2.0;
        // Takes back the shift that the shear causes at half the advance, so the slanted glyph
        // stays centred.
        if (IsItalic(run.styleSimulations)) layout->baseOffsetX -= a * kItalicShear / 2.0;
    }
    // Must be set before PlacedGlyphOffset, which reads it for right-to-left runs.
    layout->horizontalAdvance = a;
    double ox = 0.0, oy = 0.0;
    PlacedGlyphOffset(run, *layout, placement, &ox, &oy);
    record->originX = penX + ox;
    record->originY = penY + oy;

    // The width is 0.01 em for either kind, but its sign is negative for CFF faces.
    record->emboldenWidth = bold ? (face.kind == kFontKindCff ? -0.01 * e : 0.01 * e) : 0.0;

    double fontAdvance = a;
    if (run.sideways)
        fontAdvance = fm.hasVerticalMetrics ? vAdvance : (std::abs(double(fm.typoDescender)) + fm.typoAscender) * unit;
    // Blank and zero-width glyphs get no bold growth, so spaces and combining marks keep their
    // advance.
    if (bold && size != 0 && a != 0.0 && fontAdvance != 0.0) fontAdvance += 0.02 * e;
    layout->fontAdvance = fontAdvance;
    // An advance in the placement replaces the font's, bold growth included: 50 at em size 20
    // steps 10, or -10 in a right-to-left run.
    double step = placement.advance != -1.0 ? placement.advance * e / 100.0 : fontAdvance;
    *advance = rtl ? -step : step;

    // Returned last because the caller still needs the advance and layout to move the pen past a
    // fallback glyph.
    if (layout->rasterSizeMismatch) return {kGlyphRasterMismatch, 0};
    return kResultOk;
}

// Collects the mismatched glyphs of a run in a copy that has no text, only indices. The first call
// creates the copy; later ones add a semicolon and another item.
void AppendFallbackGlyph(const GlyphRunKey& run, const GlyphPlacement& placement, uint16_t glyph,
                         double penDistance, std::unique_ptr<GlyphRunKey>* failure)
{
    if (!*failure) {
        *failure = std::make_unique<GlyphRunKey>(run);
        (*failure)->unicodeString.clear();
        (*failure)->indices.clear();
        (*failure)->result = {kGlyphRasterMismatch, 0};
    } else {
        (*failure)->indices.push_back(u';');
    }
    // Each item has advance 0, so its offset must hold the whole distance from the run's origin: a
    // pen 30 units on at em size 20 gives 150. Right-to-left offsets count leftward while the pen
    // distance is negative, hence the sign change below.
    double distance = run.emSize != 0.0 ? penDistance * 100.0 / run.emSize : 0.0;
    double u = placement.uOffset + (IsRtl(run) ? -distance : distance);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%d,0,%e,%e", int(glyph), u, placement.vOffset);
    for (int i = 0; i < n && i < int(sizeof text); ++i) (*failure)->indices.push_back(char16_t(text[i]));
}

// outputs and failures are indexed by the run's position in runs and must already have an element
// for it. A returned error concerns the whole batch; trouble with one run goes into its failures
// element instead.
ResultPair MeasureRunBatch(HDC hdc, const FontFace& face, const std::vector<GlyphRunKey>& runs,
                           const std::vector<GlyphBatchRun>& batch, bool textRoute, GlyphRecordLists* outputs,
                           GlyphRunFailures* failures)
{
    std::vector<std::vector<uint16_t>> glyphs;
    std::vector<ResultPair> resolved;
    FONT_RETURN_IF_FAILED(ResolveGlyphIndices(hdc, face, batch, &glyphs, &resolved));

    std::unordered_map<uint16_t, BatchEntry> entries;
    for (size_t b = 0; b < batch.size(); ++b) {
        const size_t position = batch[b].position;
        const GlyphRunKey& run = runs[position];
        std::unique_ptr<GlyphRunKey>& failure = (*failures)[position];
        // Replaces any fallback copy begun for this run, so the failure holds the complete run
        // again.
        auto fail = [&](ResultPair result) {
            failure = std::make_unique<GlyphRunKey>(run);
            failure->result = result;
        };
        if (Failed(resolved[b])) {
            fail(resolved[b]);
            continue;
        }
        const double e = run.emSize;
        // An em size of 0 draws nothing and counts as neither output nor failure.
        if (e == 0.0) continue;
        if (run.sideways && IsRtl(run)) {
            fail({kGlyphRunUnsupported, 0});
            continue;
        }
        const double* t = run.transform;
        // On the outline route, bold is supported only when the run transform is exactly the
        // identity.
        if (!textRoute && IsBold(run.styleSimulations) &&
            !(t[0] == 1 && t[1] == 0 && t[2] == 0 && t[3] == 1 && t[4] == 0 && t[5] == 0)) {
            fail({kGlyphRunUnsupported, 0});
            continue;
        }
        double base[4];
        ResultPair r = GlyphBaseMatrix(run, base);
        if (Failed(r)) {
            fail(r);
            continue;
        }
        double g[4];
        if (textRoute)
            RasterMatrix(base, t, g);
        else
            std::memcpy(g, base, sizeof g);
        const double s = e / kFontEmUnits;
        // The text route puts em scale and run transform into the GDI matrix, so the bitmap has
        // its final size. The outline route passes only the base matrix and leaves the scale to
        // the record.
        const MAT2 mat2 = textRoute ? MakeMat2(s * g[0], s * g[1], s * g[2], s * g[3]) : MakeMat2(g[0], g[1], g[2], g[3]);
        const bool rtl = IsRtl(run);

        std::vector<GlyphMetricsRecord> list;
        double penX = run.originX, penY = run.originY;
        bool failed = false;
        // The record comes by value, so the transform changes only the listed copy and the cached
        // one keeps its untransformed origin.
        auto place = [&](GlyphMetricsRecord record) {
            if (textRoute) TransformPoint(t, &record.originX, &record.originY);
            list.push_back(record);
        };
        for (size_t p = 0; p < batch[b].placements.size() && !failed; ++p) {
            const GlyphPlacement& placement = batch[b].placements[p];
            const uint16_t glyph = glyphs[b][p];
            auto found = entries.find(glyph);
            if (found == entries.end()) {
                BatchEntry entry;
                entry.record.glyph = glyph;
                entry.record.originX = penX;
                entry.record.originY = penY;
                std::memcpy(entry.record.glyphMatrix, g, sizeof g);
                std::memcpy(entry.record.runTransform, t, sizeof entry.record.runTransform);
                double advance = 0.0;
                r = MeasureGlyph(run, hdc, textRoute, face, mat2, &entry.record, &entry.layout, penX, penY, placement,
                                 &advance);
                if (r.code == kGlyphRasterMismatch) {
                    // The run may end with both a list and a failure: good glyphs stay in the
                    // list, and only mismatched ones go to the fallback copy.
                    entry.fallback = true;
                    AppendFallbackGlyph(run, placement, glyph, penX - run.originX, &failure);
                } else if (Failed(r)) {
                    fail(r);
                    // Drops the glyphs placed so far, since the failure now covers the whole run
                    // and they would otherwise appear twice.
                    list.clear();
                    failed = true;
                    break;
                } else if (entry.record.dataSize != 0) {
                    entry.hasImage = true;
                    place(entry.record);
                }
                // Blank and fallback glyphs are cached too, so that later uses skip GDI and still
                // advance.
                entries.emplace(glyph, entry);
                penX += advance;
                continue;
            }
            const BatchEntry& entry = found->second;
            if (entry.fallback) {
                AppendFallbackGlyph(run, placement, glyph, penX - run.originX, &failure);
            } else if (entry.hasImage) {
                // Size, matrix and metrics carry over from the first use; only the origin is
                // worked out again.
                GlyphMetricsRecord record = entry.record;
                double ox = 0.0, oy = 0.0;
                PlacedGlyphOffset(run, entry.layout, placement, &ox, &oy);
                record.originX = penX + ox;
                record.originY = penY + oy;
                place(record);
            }
            // Same rule as in MeasureGlyph, repeated because each placement may bring its own
            // advance.
            double step = placement.advance != -1.0 ? placement.advance * e / 100.0 : entry.layout.fontAdvance;
            penX += rtl ? -step : step;
        }
        (*outputs)[position] = std::move(list);
    }
    return kResultOk;
}
