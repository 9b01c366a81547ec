/*
 * Turns dither records from the table module into sets the line kernels can use directly, and runs
 * pixel rows through them. Building folds each tone curve into the copied tables, so dithering a
 * pixel needs no separate curve lookup. The builders also lengthen each matrix row, and the row
 * kernels depend on that when they read a group of cells without wrapping. A line call checks its
 * arguments once, then picks a matrix row from the page row and a matrix column from x0 for each
 * plane. The caller owns a created set and releases it with HT_FreeHalftone.
 */
#include "xpsripfilter/devicecolour/halftone.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xpsripfilter/devicecolour/colortable.h"

namespace {

constexpr DWORD kRowExtension = 7;
constexpr DWORD kLevels = 256;

// Rows of W values followed by the row's first 7 values (wrapping within the
// row when W < 7), so 8 consecutive columns can be read from any column
// below W.
BYTE* ExtendedMatrix(const HalftonePlane& source, const BYTE* map)
{
    const DWORD w = source.width, h = source.height, stride = w + kRowExtension;
    BYTE* m = new (std::nothrow) BYTE[static_cast<size_t>(stride) * h];
    if (m == nullptr) return nullptr;
    for (DWORD y = 0; y < h; ++y) {
        const BYTE* in = source.matrix + static_cast<size_t>(y) * source.stride;
        BYTE* out = m + static_cast<size_t>(y) * stride;
        // With W = 4 the row becomes columns 0 1 2 3 0 1 2 3 0 1 2, so a read of eight from column
        // 3 ends on the last entry. A null map copies the values unchanged.
        for (DWORD x = 0; x < stride; ++x) out[x] = map != nullptr ? map[in[x % w]] : in[x % w];
    }
    return m;
}

bool UsableMatrix(const HalftonePlane& p)
{
    // Width and height are later used as divisors, and a stride below the width would make rows
    // overlap.
    return p.matrix != nullptr && p.width > 0 && p.height > 0 && p.stride >= p.width;
}

BYTE PackedEntry(const BYTE* packed, size_t packedBytes, size_t index, DWORD bits)
{
    // Entries run on without row padding, most significant bits first. For 2-bit entry 5, bit is
    // 10, so the entry is in byte 1 and the shift is 8 - 2 - 2 = 4. An entry cannot straddle two
    // bytes because Build2Bit admits only 2 or 4 bits. An index past the table reads as 0.
    const size_t bit = index * bits;
    if (bit / 8 >= packedBytes) return 0;
    const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
    return static_cast<BYTE>((packed[bit / 8] >> shift) & ((1u << bits) - 1));
}

const BYTE* IdentityCurve()
{
    // Built once on first use. It lets mono sets go through the same builders as colour sets, with
    // levels left as they are.
    static const auto curve = [] {
        struct Curve {
            BYTE v[256];
        } c;
        for (int i = 0; i < 256; ++i) c.v[i] = static_cast<BYTE>(i);
        return c;
    }();
    return curve.v;
}

// One plane's part of a line call.
struct PlaneJob {
    const HalftonePlane* plane;
    // Start of the current output row; DitherLines moves it on by the line stride after each row.
    BYTE* out;
    // Byte offset of this plane's sample within a pixel.
    int channel;
};

// Bit j (most significant first) is set when the pixel reaches the threshold.
BYTE DitherGroup1Bit(const BYTE* p, int step, const BYTE* t)
{
    return static_cast<BYTE>((p[0] >= t[0]) << 7 | (p[step] >= t[1]) << 6 | (p[2 * step] >= t[2]) << 5 |
                             (p[3 * step] >= t[3]) << 4 | (p[4 * step] >= t[4]) << 3 | (p[5 * step] >= t[5]) << 2 |
                             (p[6 * step] >= t[6]) << 1 | (p[7 * step] >= t[7]));
}

#if defined(__SSE2__)
// Byte b with its bits in the opposite order: a compare mask has pixel j in
// bit j, the plane wants it in bit 7 - j.
constexpr auto kReversedBits = [] {
    struct Table {
        BYTE v[256];
    } r{};
    for (int b = 0; b < 256; ++b) {
        int x = 0;
        for (int k = 0; k < 8; ++k) x |= (b >> k & 1) << (7 - k);
        r.v[b] = static_cast<BYTE>(x);
    }
    return r;
}();

// Sixteen pixels against sixteen thresholds: two output bytes. With step 4
// the pixel's byte is the low byte of each 32-bit word read from p (the
// three above it belong to that pixel or the next, which the caller has).
void DitherPair1Bit(const BYTE* p, int step, const BYTE* t, BYTE* out)
{
    __m128i v;
    if (step == 1) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        // Masking leaves 0 to 255 in each word, so neither pack below saturates and the pixels
        // keep their order.
        const __m128i low = _mm_set1_epi32(0xFF);
        const auto words = [&](int k) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), low);
        };
        v = _mm_packus_epi16(_mm_packs_epi32(words(0), words(1)), _mm_packs_epi32(words(2), words(3)));
    }
    const __m128i th = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    // SSE2 has no unsigned byte >=, so the test is max(v, th) == v: 200 against 100 gives 200 and
    // sets the bit, 50 against 100 gives 100 and leaves it clear.
    const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, th), v));
    out[0] = kReversedBits.v[bits & 0xFF];
    out[1] = kReversedBits.v[bits >> 8 & 0xFF];
}
#endif

void DitherRow1Bit(const BYTE* px, int step, LONG width, const BYTE* m, DWORD w, LONG x0, BYTE* out)
{
    unsigned long cursor = static_cast<unsigned long>(x0);
    // Rounding down from width - 1 leaves 1 to 8 pixels for the tail: width 16 gives one group and
    // a tail of 8, width 17 gives two groups and a tail of 1.
    const LONG groups = (width - 1) / 8;
    LONG x = 0;
    for (LONG g = 0; g < groups;) {
        // The cursor is brought back into the row only once it reaches w, which saves a division
        // per group. With w = 20 and x0 = 0, a pair takes columns 0 to 15, a single group reads 16
        // to 23 through the extension, and the cursor at 24 becomes 24 % 20 = 4.
        if (cursor >= w) cursor = static_cast<unsigned long>(x0 + x) % w;
        const BYTE* t = m + cursor;
        const BYTE* p = px + static_cast<size_t>(x) * step;
#if defined(__SSE2__)
        // Two groups at once where the row's extension holds all sixteen
        // thresholds; a pixel follows them (the last group is the tail's).
        if (g + 1 < groups && cursor + 16 <= w + kRowExtension && (step == 1 || step == 4)) {
            DitherPair1Bit(p, step, t, out);
            out += 2;
            cursor += 16;
            x += 16;
            g += 2;
            continue;
        }
#endif
        *out++ = DitherGroup1Bit(p, step, t);
        cursor += 8;
        x += 8;
        ++g;
    }
    if (cursor >= w) cursor = static_cast<unsigned long>(x0 + x) % w;
    const BYTE* t = m + cursor;
    BYTE b = 0;
    // Bits after the last pixel stay 0 in the final byte.
    for (LONG j = 0; j < width - x; ++j) b |= static_cast<BYTE>((px[static_cast<size_t>(x + j) * step] >= t[j]) << (7 - j));
    *out = b;
}

// Each pixel gives the 2-bit field level[pixel][cell], most significant first.
void DitherRow2Bit(const BYTE* px, int step, LONG width, const HalftonePlane& plane, const BYTE* m, LONG x0, BYTE* out)
{
    const DWORD a = plane.lutWidth;
    for (LONG x = 0; x < width; x += 4) {
        // The start column is below the width, so reading up to four cells stays within the row
        // extension.
        const BYTE* cells = m + static_cast<unsigned long>(x0 + x) % plane.width;
        const LONG n = width - x < 4 ? width - x : 4;
        BYTE b = 0;
        for (LONG j = 0; j < n; ++j) {
            const BYTE v = px[static_cast<size_t>(x + j) * step];
            // The table is indexed by pixel first, then cell: with a = 16, pixel 200 and cell 5
            // use entry 3205. The mask keeps the low two bits, since 4-bit entries can be larger
            // than 3.
            b |= static_cast<BYTE>((plane.lut[static_cast<size_t>(v) * a + cells[j]] & 3) << (6 - 2 * j));
        }
        *out++ = b;
    }
}

int DitherLines(const BYTE* source, LONG width, LONG lineCount, const HalftoneLine* line, LONG x0, LONG y0,
                const HalftoneSet* set, bool color)
{
    // Every refusal comes before the first write, so a return of 0 leaves the output rows
    // untouched.
    if (line == nullptr) return 0;
    const LONG bits = line->bitsPerPixel;
    if (bits != 1 && bits != 2) return 0;
    if (source == nullptr || width <= 0 || lineCount <= 0 || set == nullptr) return 0;
    // The kernels put their first pixel in the top bits of a fresh byte, so x0 must fall on a byte
    // boundary. It only selects the matrix column; the row pointers must already point at the
    // output byte for x0.
    if (x0 < 0 || x0 % (bits == 1 ? 8 : 4) != 0) return 0;
    if (color && (line->widthBits < 0 || line->lineCount < 0)) return 0;

    PlaneJob jobs[4];
    int count = 0;
    if (color) {
        // A plane with a null row pointer is skipped. The others keep their index as channel
        // offset into the 4-byte pixel.
        for (int k = 0; k < 4; ++k)
            if (line->rows[k] != nullptr) jobs[count++] = {&set->planes[k], line->rows[k], k};
    } else if (line->rows[3] != nullptr) {
        // A mono set keeps its only dither in planes[0], although the output goes to rows[3].
        jobs[count++] = {&set->planes[0], line->rows[3], 0};
    }
    if (count == 0) return 0;
    for (int i = 0; i < count; ++i) {
        const HalftonePlane& p = *jobs[i].plane;
        if (!UsableMatrix(p) || (bits == 2 && p.lut == nullptr)) return 0;
    }

    const int step = color ? 4 : 1;
    for (LONG h = 0; h < lineCount; ++h) {
        const long long y = static_cast<long long>(y0) + h;
        // Source lines are packed with no padding between them.
        const BYTE* px = source + static_cast<size_t>(h) * width * step;
        for (int i = 0; i < count; ++i) {
            const HalftonePlane& p = *jobs[i].plane;
            // The second modulo keeps rows above the origin in range: y = -3 with height 8 gives
            // -3, then 5, then row 5.
            const long long r = ((y % p.height) + p.height) % p.height;
            const BYTE* m = p.matrix + static_cast<size_t>(r) * p.stride;
            if (bits == 1)
                DitherRow1Bit(px + jobs[i].channel, step, width, m, p.width, x0, jobs[i].out);
            else
                DitherRow2Bit(px + jobs[i].channel, step, width, p, m, x0, jobs[i].out);
            jobs[i].out += line->stride;
        }
    }
    return 1;
}

}  // namespace

int HT_ResolutionClass(LONG xResolution, LONG yResolution)
{
    // The order of the pair matters: 600 x 1200 is class 0 but 1200 x 600 is class 3. A pair not
    // listed, such as 600 x 600, is class 1.
    const DWORD pair = static_cast<DWORD>(xResolution) << 16 | static_cast<DWORD>(yResolution & 0xFFFF);
    switch (pair) {
    case 600u << 16 | 1200:
    case 1200u << 16 | 1200: return 0;
    case 300u << 16 | 300:
    case 600u << 16 | 2400:
    case 1200u << 16 | 2400: return 2;
    case 1200u << 16 | 600: return 3;
    default: return 1;
    }
}

bool HT_MakeDither::Build1Bit(const HalftonePlane& source, const BYTE* curve, HalftonePlane* out) const
{
    *out = HalftonePlane{};
    // The plane was cleared without freeing, so it must not own tables on entry; after a refusal
    // it is empty.
    if (!UsableMatrix(source) || curve == nullptr) return false;
    // Threshold t becomes the smallest level whose curve value reaches t.
    BYTE map[256];
    // Moving the curve into the thresholds makes v >= map[t] stand for curve[v] >= t on a rising
    // curve. If curve[9] is 18 and curve[10] is 20, threshold 20 becomes 10. A result of 0 is
    // raised to 1 so level 0 never sets a bit, and a threshold no level reaches becomes 255, so
    // level 255 always does.
    for (int t = 0; t < 256; ++t) {
        int l = 0;
        while (l < 255 && curve[l] < t) ++l;
        map[t] = static_cast<BYTE>(l == 0 ? 1 : l);
    }
    out->matrix = ExtendedMatrix(source, map);
    if (out->matrix == nullptr) return false;
    out->width = source.width;
    out->height = source.height;
    out->stride = source.width + kRowExtension;
    return true;
}

bool HT_MakeDither::Build2Bit(const HalftonePlane& source, const BYTE* curve, HalftonePlane* out) const
{
    *out = HalftonePlane{};
    const DWORD d = source.entryBits, a = source.lutWidth;
    if (!UsableMatrix(source) || curve == nullptr || source.lut == nullptr) return false;
    if ((d != 2 && d != 4) || a == 0 || source.lutHeight != kLevels) return false;
    // A cell of a or more would index into the next level's row, and past the table at level 255.
    for (DWORD y = 0; y < source.height; ++y)
        for (DWORD x = 0; x < source.width; ++x)
            if (source.matrix[static_cast<size_t>(y) * source.stride + x] >= a) return false;

    const size_t packedBytes = static_cast<size_t>(a) * kLevels / (8 / d);
    BYTE* lut = new (std::nothrow) BYTE[static_cast<size_t>(a) * kLevels];
    if (lut == nullptr) return false;
    // The curve is applied by choosing rows: if curve[100] is 120, row 100 of the new table is
    // source row 120.
    for (DWORD v = 0; v < kLevels; ++v)
        for (DWORD i = 0; i < a; ++i)
            lut[static_cast<size_t>(v) * a + i] =
                PackedEntry(source.lut, packedBytes, static_cast<size_t>(curve[v]) * a + i, d);
    out->matrix = ExtendedMatrix(source, nullptr);
    if (out->matrix == nullptr) {
        delete[] lut;
        return false;
    }
    out->lut = lut;
    out->entryBits = d;
    out->lutWidth = a;
    out->lutHeight = kLevels;
    out->width = source.width;
    out->height = source.height;
    out->spare = source.spare;
    out->stride = source.width + kRowExtension;
    return true;
}

HalftoneSet* HT_CreateHalftoneFromSource(int kind, int bitsPerPixel, const HalftoneSet& source, const BYTE* toneCurves)
{
    if (kind != kHalftoneMono && kind != kHalftoneColor) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 2) return nullptr;
    if (kind == kHalftoneColor && toneCurves == nullptr) return nullptr;
    // Value initialisation nulls the table pointers, so a half-built set can be freed below.
    auto* set = new (std::nothrow) HalftoneSet();
    if (set == nullptr) return nullptr;
    const HT_MakeDither maker;
    bool ok = true;
    if (kind == kHalftoneMono) {
        // The mono dither is taken from the source's last plane but stored in the first, where
        // DitherLines looks for it.
        ok = bitsPerPixel == 1 ? maker.Build1Bit(source.planes[3], IdentityCurve(), &set->planes[0])
                               : maker.Build2Bit(source.planes[3], IdentityCurve(), &set->planes[0]);
    } else {
        for (int k = 0; ok && k < 4; ++k) {
            const BYTE* curve = toneCurves + 256 * k;
            ok = bitsPerPixel == 1 ? maker.Build1Bit(source.planes[k], curve, &set->planes[k])
                                   : maker.Build2Bit(source.planes[k], curve, &set->planes[k]);
        }
    }
    if (!ok) {
        HT_FreeHalftone(set);
        return nullptr;
    }
    set->built = 1;
    return set;
}

HalftoneSet* HT_CreateHalftone(int kind, int bitsPerPixel, LONG xResolution, LONG yResolution,
                               const BYTE* toneCurves, HMODULE tableModule)
{
    if (kind != kHalftoneMono && kind != kHalftoneColor) return nullptr;
    if (tableModule == nullptr || (kind == kHalftoneColor && toneCurves == nullptr)) return nullptr;
    if (!CMS_LoadTableModule(tableModule)) {
        CMS_DeleteTables();
        return nullptr;
    }
    if (bitsPerPixel != 1 && bitsPerPixel != 2) return nullptr;
    const int quality = HT_ResolutionClass(xResolution, yResolution);
    const int variant = bitsPerPixel == 1 ? 0 : 2;
    const CMS_TableManager* tables = CMS_TableManager::Instance();
    const HalftoneSet* source = kind == kHalftoneColor ? tables->ColorDither(variant, quality)
                                                       : tables->MonoDither(variant, quality);
    if (source == nullptr) return nullptr;
    // The new set has its own tables and does not point into the source record.
    return HT_CreateHalftoneFromSource(kind, bitsPerPixel, *source, toneCurves);
}

void HT_FreeHalftone(HalftoneSet* set)
{
    if (set == nullptr) return;
    // HalftoneSet has no destructor, so the tables must go before the set is deleted.
    ClearHalftonePlanes(set);
    delete set;
}

int HT_DitherColorLine(const BYTE* source, LONG width, LONG lineCount, const HalftoneLine* line, LONG x0, LONG y0,
                       const HalftoneSet* set)
{
    return DitherLines(source, width, lineCount, line, x0, y0, set, true);
}

int HT_DitherMonoLine(const BYTE* source, LONG width, LONG lineCount, const HalftoneLine* line, LONG x0, LONG y0,
                      const HalftoneSet* set)
{
    return DitherLines(source, width, lineCount, line, x0, y0, set, false);
}

int HT_GetDitherInfo(LONG xResolution, LONG yResolution, int bitsPerPixel, BYTE* out, HMODULE tableModule)
{
    if (out == nullptr || tableModule == nullptr) return 0;
    if (!CMS_LoadTableModule(tableModule)) return 0;
    if (bitsPerPixel != 1 && bitsPerPixel != 2) return 0;
    const BYTE* info =
        CMS_TableManager::Instance()->DitherInfo(bitsPerPixel == 1 ? 0 : 2, HT_ResolutionClass(xResolution, yResolution));
    if (info == nullptr) return 0;
    // The caller's buffer must hold kDitherInfoSize bytes; it is not written when 0 is returned.
    std::memcpy(out, info, kDitherInfoSize);
    return 1;
}
