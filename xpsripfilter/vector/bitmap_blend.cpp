/*
 * Composes image buffers pixel by pixel: layers onto layers or the page, masks into alpha planes,
 * and one-colour brushes painted through coverage or over rectangles. A buffer has a value plane
 * of 1 or 4 bytes a pixel, an optional alpha plane of one byte, and an origin that places both.
 * Most of the work finds the overlap of two placed planes and runs a row callback over it,
 * possibly on several threads, so a callback may write only its own row. Graded blends share one
 * product table, which has to be built before the rows start.
 */
#include "xpsripfilter/vector/bitmap_blend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/records/band_workers.h"
#include "xpsripfilter/vector/brush_base.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Entry i * 256 + j holds i * j / 255 rounded down, so T(128, 128) is 64. T(255, j) is exactly j
// and T(0, j) is 0, which keeps the two ends of the alpha range exact.
std::array<BYTE, 65536> gTable;
bool gTableBuilt = false;
// Set together with the table. Until then AlphaRow44 uses its scalar loop, which gives the same
// bytes.
bool gSse2 = false;

// Both arguments must be at most 255, as there is no range check. Before the table is built this
// reads zeros, so the graded functions call BlendTable() first.
inline BYTE T(UINT i, UINT j) { return gTable[i * 256 + j]; }

// Turns a plane without data into null, so callers need one null test for both cases.
const ImagePlane* Plane(const ImagePlane* p) { return p != nullptr && p->data != nullptr ? p : nullptr; }

// The plane that places a buffer: the value plane, else the alpha plane.
const ImagePlane* PlacePlane(const ImageBuffer& b)
{
    if (const ImagePlane* p = Plane(b.colorPlane)) return p;
    return Plane(b.alphaPlane);
}

UINT ReadWord(const BYTE* p)
{
    // The copy allows any alignment. The word has the host's byte order, so on a little-endian
    // machine bits 24 to 31 are the pixel's fourth byte.
    UINT v;
    std::memcpy(&v, p, 4);
    return v;
}

void WriteWord(BYTE* p, UINT v) { std::memcpy(p, &v, 4); }

// A source value in the destination's depth.
inline UINT Convert(const BYTE* s, INT sourceBpp, INT destBpp)
{
    // A grey value goes into the top byte and leaves the other three 0: 0x80 becomes 0x80000000.
    // In the other direction a 4-byte value counts as 0 in grey.
    if (destBpp == 4) return sourceBpp == 4 ? ReadWord(s) : UINT(*s) << 24;
    return sourceBpp == 1 ? *s : 0;
}

inline void Store(BYTE* d, INT bpp, UINT v)
{
    if (bpp == 4) {
        WriteWord(d, v);
    } else {
        *d = static_cast<BYTE>(v);
    }
}

inline UINT Load(const BYTE* d, INT bpp) { return bpp == 4 ? ReadWord(d) : *d; }

// The multiplication repeats the byte without carries, so 0x80 becomes 0x80808080, a bit mask for
// all four channels.
inline UINT Spread(BYTE a, INT bpp) { return bpp == 4 ? a * 0x01010101u : a; }

// A run of page bytes that is read and then written in full: its first
// access to each memory page is made a write, so that a page the raster has
// not touched yet faults in once rather than read as zeros and then again
// to be written.
inline void TouchForWrite(BYTE* d, SIZE_T bytes)
{
    constexpr uintptr_t kMemoryPage = 4096;
    const uintptr_t end = reinterpret_cast<uintptr_t>(d) + bytes;
    // Steps from the first byte to the start of each following memory page: a run of 32 bytes at
    // 0x1FF0 touches 0x1FF0 and 0x2000. Or-ing 0 leaves the values alone, and the touched bytes
    // lie within the run, so rows of other threads are not written.
    for (uintptr_t p = reinterpret_cast<uintptr_t>(d); p < end; p = (p | (kMemoryPage - 1)) + 1)
        std::atomic_ref<BYTE>(*reinterpret_cast<BYTE*>(p)).fetch_or(0, std::memory_order_relaxed);
}

bool OverlapOf(const ImageBuffer& a, const ImagePlane* pa, const ImageBuffer& b, const ImagePlane* pb, Overlap* out)
{
    if (pa == nullptr || pb == nullptr) return false;
    // Positions are widened before the sizes are added, so a buffer far from the origin does not
    // overflow INT.
    const long long ax = RoundPosition(a.originX), ay = RoundPosition(a.originY);
    const long long bx = RoundPosition(b.originX), by = RoundPosition(b.originY);
    const long long left = std::max(ax, bx), top = std::max(ay, by);
    const long long right = std::min(ax + pa->width, bx + pb->width);
    const long long bottom = std::min(ay + pa->height, by + pb->height);
    // Right and bottom are exclusive, so planes that only share an edge do not overlap. On false,
    // *out is left unwritten.
    if (left >= right || top >= bottom) return false;
    out->left = static_cast<INT>(left);
    out->right = static_cast<INT>(right);
    out->top = static_cast<INT>(top);
    out->bottom = static_cast<INT>(bottom);
    // Pixel indices of the overlap's top left corner within each plane. With a 10 pixels wide at x
    // = 0 and b at x = 8 on the same row, the overlap starts at pixel 8 of a and pixel 0 of b.
    out->indexA = static_cast<SIZE_T>((top - ay) * pa->width + (left - ax));
    out->indexB = static_cast<SIZE_T>((top - by) * pb->width + (left - bx));
    return true;
}

// Walks the overlap of two planes placed at their buffers' positions row by
// row, giving each row's first pixel index in both and its pixel count. The
// planes are the ones the caller reads, so indices stay within them. A large
// overlap is cut into ranges of rows on worker threads: a row writes only its
// own row of `a`, so every cut gives the same pixels.
template <class Row>
void ForPlanes(const ImageBuffer& a, const ImagePlane* pa, const ImageBuffer& b, const ImagePlane* pb, Row&& row)
{
    Overlap o;
    if (!OverlapOf(a, pa, b, pb, &o)) return;
    const SIZE_T aw = static_cast<SIZE_T>(pa->width), bw = static_cast<SIZE_T>(pb->width);
    const INT n = o.right - o.left, rows = o.bottom - o.top;
    zepxps::RunRowRanges(rows, zepxps::RowRangeWorkers(static_cast<long long>(n) * rows), [&](int first, int end) {
        // Here y counts from the top of the overlap, because indexA and indexB already include the
        // rows above it. The callback is shared by the worker threads and must not change state
        // that other rows use.
        for (INT y = first; y < end; ++y) row(o.indexA + y * aw, o.indexB + y * bw, n);
    });
}

bool SameSize(const ImagePlane* p, const ImagePlane* q)
{
    // A missing plane fits any size, so buffers without alpha pass this test.
    return p == nullptr || q == nullptr || (p->width == q->width && p->height == q->height);
}

// The overlap of destination and source value planes, with their alpha
// planes (when present) of the same sizes as the value planes.
template <class Row>
bool ForOverlap(const ImageBuffer& dest, const ImageBuffer& source, Row&& row)
{
    const ImagePlane* dv = Plane(dest.colorPlane);
    const ImagePlane* sv = Plane(source.colorPlane);
    // The row callbacks use one pixel index for both the value and the alpha plane, which is valid
    // only if the two have the same size. On a mismatch nothing is drawn, and the result is still
    // true.
    if (!SameSize(dv, Plane(dest.alphaPlane)) || !SameSize(sv, Plane(source.alphaPlane))) return true;
    ForPlanes(dest, dv, source, sv, row);
    return true;
}

// Truncates, so 0.5 gives 127. An opacity outside 0 to 1 gives a value outside a byte, and callers
// clamp it before they index the table.
INT OpacityByte(double opacity) { return static_cast<INT>(opacity * 255); }

// Rows 0 .. height - 1 of a width-wide plane, in ranges on worker threads
// when the plane is large; each range writes only its own rows.
template <class Range>
void ForRowRanges(INT width, INT height, Range&& range)
{
    const long long pixels = static_cast<long long>(std::max(width, 0)) * std::max(height, 0);
    zepxps::RunRowRanges(height, zepxps::RowRangeWorkers(pixels), [&](int first, int end) { range(first, end); });
}

}  // namespace

void InitBlendTable()
{
    for (UINT i = 0; i < 256; ++i) {
        // Rounding down keeps T(a, s) + T(255 - a, d) within 255, so the blends can store the sum
        // in a byte. The cost is a possible loss of one: with a = 128 and s = d = 100 the sum is
        // 50 + 49 = 99.
        for (UINT j = 0; j < 256; ++j) gTable[i * 256 + j] = static_cast<BYTE>(i * j / 255);
    }
#if defined(__SSE2__)
    gSse2 = true;
#endif
    gTableBuilt = true;
}

const BYTE* BlendTable()
{
    // Callers often ignore the result and call this for its effect, on their own thread before
    // rows are handed to the workers, so that the callbacks can use T() without a test.
    if (!gTableBuilt) InitBlendTable();
    return gTable.data();
}

INT RoundPosition(double v)
{
    // Halves round up: 2.5 gives 3 and 2.4 gives 2. The cast drops the fraction toward zero, so
    // -1.6 gives -1. The overlap and mask code here uses this same rounding, which keeps planes
    // aligned with each other.
    const INT t = static_cast<INT>(v);
    return v - t >= 0.5 ? t + 1 : t;
}

bool ComputeOverlap(const ImageBuffer& a, const ImageBuffer& b, Overlap* out)
{
    // A buffer that has just an alpha plane can still be placed, since the alpha plane stands in
    // for the missing value plane.
    return OverlapOf(a, PlacePlane(a), b, PlacePlane(b), out);
}

// ---- onto a layer ----------------------------------------------------------------

bool ComposeOntoLayerOpaque(ImageBuffer& layer, const ImageBuffer& source)
{
    const ImagePlane* dv = Plane(layer.colorPlane);
    const ImagePlane* sv = Plane(source.colorPlane);
    // A missing plane means there is nothing to draw, which counts as success here and in the
    // other compose functions.
    if (dv == nullptr || sv == nullptr) return true;
    const ImagePlane* da = Plane(layer.alphaPlane);
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    return ForOverlap(layer, source, [&](SIZE_T di, SIZE_T si, INT n) {
        for (INT i = 0; i < n; ++i) Store(dv->data + (di + i) * db, db, Convert(sv->data + (si + i) * sb, sb, db));
        // The source covers these pixels completely, so the layer becomes opaque there whatever
        // its alpha was. The value index fits the alpha plane because ForOverlap has checked the
        // sizes.
        if (da != nullptr) std::memset(da->data + di, 255, static_cast<SIZE_T>(n));
    });
}

// The alpha byte is used as a bit mask: 255 takes the source and 0 keeps the layer. This is a true
// blend for those two values alone, since a byte such as 128 would mix single bits of both
// colours.
bool ComposeOntoLayerBinaryAlpha(ImageBuffer& layer, const ImageBuffer& source)
{
    const ImagePlane* dv = Plane(layer.colorPlane);
    const ImagePlane* sv = Plane(source.colorPlane);
    const ImagePlane* sa = Plane(source.alphaPlane);
    if (dv == nullptr || sv == nullptr || sa == nullptr) return true;
    const ImagePlane* da = Plane(layer.alphaPlane);
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    return ForOverlap(layer, source, [&](SIZE_T di, SIZE_T si, INT n) {
        for (INT i = 0; i < n; ++i) {
            const BYTE a = sa->data[si + i];
            BYTE* d = dv->data + (di + i) * db;
            // The colour source counts as 0 in grey, so just the clearing half of the formula
            // below remains.
            if (db == 1 && sb == 4) {
                *d = static_cast<BYTE>(*d & ~a);
            } else {
                const UINT m = Spread(a, db);
                Store(d, db, (Convert(sv->data + (si + i) * sb, sb, db) & m) | (Load(d, db) & ~m));
            }
            // For alphas of 0 and 255 the bitwise or is their union.
            if (da != nullptr) da->data[di + i] |= a;
        }
    });
}

bool ComposeOntoLayerAlpha(ImageBuffer& layer, const ImageBuffer& source)
{
    const ImagePlane* dv = Plane(layer.colorPlane);
    const ImagePlane* sv = Plane(source.colorPlane);
    const ImagePlane* sa = Plane(source.alphaPlane);
    if (dv == nullptr || sv == nullptr || sa == nullptr) return true;
    // Needed before T() is used in the row callback.
    BlendTable();
    const ImagePlane* da = Plane(layer.alphaPlane);
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    return ForOverlap(layer, source, [&](SIZE_T di, SIZE_T si, INT n) {
        for (INT i = 0; i < n; ++i) {
            const UINT e = sa->data[si + i];
            // A layer without an alpha plane counts as opaque.
            const UINT c = da != nullptr ? da->data[di + i] : 255;
            BYTE* d = dv->data + (di + i) * db;
            BYTE outAlpha;
            if (db == 4) {
                // x is the alpha of the result: the source's alpha plus what it lets through of
                // the layer's. With e = c = 128 it is (128 + 63) / 255 = 191 / 255; with c = 255
                // it is 1 for any e.
                const double x = (e + T(255 - e, c)) / 255.0;
                // Both pixels are transparent. The pixel is cleared, and the division by x below
                // is avoided.
                if (x == 0) {
                    outAlpha = 0;
                    WriteWord(d, 0);
                } else {
                    outAlpha = static_cast<BYTE>(static_cast<INT>(x * 255));
                    const UINT s = Convert(sv->data + (si + i) * sb, sb, 4);
                    for (int k = 0; k < 4; ++k) {
                        const UINT sk = s >> (8 * k) & 0xFF;
                        // Colours are stored without their alpha multiplied in, so both are
                        // weighted first and the sum is divided by x afterwards. With e = c = 128,
                        // s = 200 and d = 100, v is 100 + 24 = 124, and 124 / (191 / 255) is
                        // stored as 165.
                        const UINT v = (T(sk, e) + T(255 - e, T(d[k], c))) & 255;
                        d[k] = static_cast<BYTE>(static_cast<INT>(v / x));
                    }
                }
            } else {
                const double w = e / 255.0;
                // The grey branch follows the same composition in floating point instead of the
                // table, so its rounding can differ from the colour branch.
                const double x = (1 - w) * (c / 255.0) + w;
                if (x == 0) {
                    outAlpha = 0;
                    *d = 0;
                } else {
                    outAlpha = static_cast<BYTE>(static_cast<INT>(x * 255));
                    const double s = sb == 1 ? sv->data[si + i] : 0;
                    // The weighted source and the weighted old value are truncated one by one,
                    // then their sum once more. With e = 51, c = 255, s = 200 and d = 100 this
                    // gives 40 + 100 * 0.8 = 120. Merging the casts would change some results.
                    const INT sum = static_cast<INT>(static_cast<INT>(s * w) + static_cast<INT>(*d * c / 255.0) * (1 - w));
                    *d = static_cast<BYTE>(static_cast<INT>((sum & 255) / x));
                }
            }
            if (da != nullptr) da->data[di + i] = outAlpha;
        }
    });
}

// ---- onto the page ----------------------------------------------------------------

bool ComposeOntoPageOr(ImageBuffer& page, const ImageBuffer& layer)
{
    const ImagePlane* dv = Plane(page.colorPlane);
    const ImagePlane* sv = Plane(layer.colorPlane);
    if (dv == nullptr || sv == nullptr) return true;
    // The layer's alpha is optional here: without it all source bits are used. The page's own
    // alpha is not updated by this or the other page functions.
    const ImagePlane* sa = Plane(layer.alphaPlane);
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    if (db == 1 && sb == 4) return true;  // a colour value is 0 in grey
    return ForOverlap(page, layer, [&](SIZE_T di, SIZE_T si, INT n) {
        TouchForWrite(dv->data + di * db, static_cast<SIZE_T>(n) * db);
        for (INT i = 0; i < n; ++i) {
            BYTE* d = dv->data + (di + i) * db;
            UINT s = Convert(sv->data + (si + i) * sb, sb, db);
            // Cutting the source first keeps transparent pixels from adding bits. The or that
            // follows can set bits of the page but not clear them.
            if (sa != nullptr) s &= Spread(sa->data[si + i], db);
            Store(d, db, Load(d, db) | s);
        }
    });
}

bool ComposeOntoPageOpaque(ImageBuffer& page, const ImageBuffer& layer)
{
    const ImagePlane* dv = Plane(page.colorPlane);
    const ImagePlane* sv = Plane(layer.colorPlane);
    if (dv == nullptr || sv == nullptr) return true;
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    return ForOverlap(page, layer, [&](SIZE_T di, SIZE_T si, INT n) {
        // With equal depths a whole row is copied at once. The page is written without being read,
        // so no TouchForWrite is needed, and the layer's alpha is ignored.
        if (db == sb) {
            std::memcpy(dv->data + di * db, sv->data + si * sb, static_cast<SIZE_T>(n) * db);
            return;
        }
        for (INT i = 0; i < n; ++i) Store(dv->data + (di + i) * db, db, Convert(sv->data + (si + i) * sb, sb, db));
    });
}

bool ComposeOntoPageBinaryAlpha(ImageBuffer& page, const ImageBuffer& layer)
{
    const ImagePlane* dv = Plane(page.colorPlane);
    const ImagePlane* sv = Plane(layer.colorPlane);
    const ImagePlane* sa = Plane(layer.alphaPlane);
    if (dv == nullptr || sv == nullptr || sa == nullptr) return true;
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    return ForOverlap(page, layer, [&](SIZE_T di, SIZE_T si, INT n) {
        TouchForWrite(dv->data + di * db, static_cast<SIZE_T>(n) * db);
        INT i = 0;
#if defined(__SSE2__)
        if (db == 4 && sb == 4) {
            // Four pixels at a time: each alpha byte spread over its word
            // selects the bits, as in the loop below.
            for (; i + 4 <= n; i += 4) {
                // Two unpacks repeat each alpha byte four times: FF 00 FF 00 becomes one full
                // word, one zero word, one full word and one zero word, a mask for four pixels.
                UINT a4;
                std::memcpy(&a4, sa->data + si + i, 4);
                __m128i m = _mm_cvtsi32_si128(static_cast<int>(a4));
                m = _mm_unpacklo_epi8(m, m);
                m = _mm_unpacklo_epi16(m, m);
                BYTE* d = dv->data + (di + i) * 4;
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sv->data + (si + i) * 4));
                const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
                // Rows can start at any pixel, hence the unaligned loads and store.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(s, m), _mm_andnot_si128(m, old)));
            }
        }
#endif
        // Takes the pixels left over from the groups of four, such as the last 2 of 10, or the
        // whole row when the depths differ or SSE2 is absent.
        for (; i < n; ++i) {
            BYTE* d = dv->data + (di + i) * db;
            const UINT m = Spread(sa->data[si + i], db);
            Store(d, db, (Convert(sv->data + (si + i) * sb, sb, db) & m) | (Load(d, db) & ~m));
        }
    });
}

namespace {

// 4-byte source over a 4-byte page row: d = T[a][s] + T[255 - a][d] per byte.
void AlphaRow44(BYTE* d, const BYTE* s, const BYTE* a, INT n)
{
    INT i = 0;
#if defined(__SSE2__)
    if (gSse2) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(255);
        // floor(x / 255) = (x * 0x8081) >> 23, exact for every 16-bit x.
        const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
        // Must match the table exactly, or pixels in the leftover loop would differ from their
        // neighbours. For 200 * 128 = 25600 the high half of the product is 12850, and shifting it
        // by 7 gives 100, the same as T(200, 128).
        const auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, reciprocal), 7); };
        for (; i + 4 <= n; i += 4) {
            UINT a4;
            std::memcpy(&a4, a + i, 4);
            __m128i av = _mm_cvtsi32_si128(static_cast<int>(a4));
            av = _mm_unpacklo_epi8(av, av);
            av = _mm_unpacklo_epi16(av, av);
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
            // Bytes are widened to 16 bits for the products. The largest, 255 * 255 = 65025, still
            // fits an unsigned 16-bit lane.
            const __m128i aLo = _mm_unpacklo_epi8(av, zero), aHi = _mm_unpackhi_epi8(av, zero);
            const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), aLo)),
                                             div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, aLo))));
            const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), aHi)),
                                             div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, aHi))));
            // The sums are at most 255 per lane, so the saturating pack changes no value.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    // Finishes the last pixels of the row, or does all of it when the vector path is off.
    for (; i < n; ++i) {
        const UINT al = a[i];
        for (int k = 0; k < 4; ++k) d[4 * i + k] = static_cast<BYTE>(T(al, s[4 * i + k]) + T(255 - al, d[4 * i + k]));
    }
}

}  // namespace

bool ComposeOntoPageAlpha(ImageBuffer& page, const ImageBuffer& layer)
{
    const ImagePlane* dv = Plane(page.colorPlane);
    const ImagePlane* sv = Plane(layer.colorPlane);
    const ImagePlane* sa = Plane(layer.alphaPlane);
    if (dv == nullptr || sv == nullptr || sa == nullptr) return true;
    // Builds the table and also sets the flag that AlphaRow44 tests, so this has to come before
    // the rows.
    BlendTable();
    const INT db = dv->bytesPerPixel, sb = sv->bytesPerPixel;
    return ForOverlap(page, layer, [&](SIZE_T di, SIZE_T si, INT n) {
        TouchForWrite(dv->data + di * db, static_cast<SIZE_T>(n) * db);
        if (db == 4 && sb == 4) {
            AlphaRow44(dv->data + di * 4, sv->data + si * 4, sa->data + si, n);
            return;
        }
        for (INT i = 0; i < n; ++i) {
            const UINT al = sa->data[si + i];
            BYTE* d = dv->data + (di + i) * db;
            const UINT s = Convert(sv->data + (si + i) * sb, sb, db);
            // The source bytes are taken out of the word from the lowest up, matching d[0] to d[3]
            // on a little-endian host. Over a grey page the loop runs once.
            for (int k = 0; k < db; ++k) d[k] = static_cast<BYTE>(T(al, s >> (8 * k) & 0xFF) + T(255 - al, d[k]));
        }
    });
}

bool ComposeLayerOntoPage(ImageBuffer& page, const ImageBuffer& layer)
{
    // The order of the tests matters: orComposite wins over the alpha kind, and a layer without an
    // alpha plane is opaque whatever its kind says. The binary path relies on alphas of 0 and 255;
    // the remaining kinds take the graded path.
    if (layer.orComposite) return ComposeOntoPageOr(page, layer);
    if (Plane(layer.alphaPlane) == nullptr || layer.alphaKind == AlphaOpaque) return ComposeOntoPageOpaque(page, layer);
    if (layer.alphaKind == AlphaBinary) return ComposeOntoPageBinaryAlpha(page, layer);
    return ComposeOntoPageAlpha(page, layer);
}

// ---- alpha and masks ----------------------------------------------------------------

bool IntersectAlphaWithMask(ImageBuffer& layer, const ImageBuffer& mask)
{
    const ImagePlane* la = Plane(layer.alphaPlane);
    // The clip is read from the mask's value plane, not from its alpha plane.
    const ImagePlane* mv = Plane(mask.colorPlane);
    if (la == nullptr || mv == nullptr) return true;
    // Everything outside the mask is clipped away, also when nothing overlaps.
    const long long lx = RoundPosition(layer.originX), ly = RoundPosition(layer.originY);
    const long long mx = RoundPosition(mask.originX), my = RoundPosition(mask.originY);
    // The shared columns, counted from the layer's left edge. A layer at x = 10 with width 100 and
    // a mask at x = 30 with width 50 give left = 20 and right = 70.
    const long long left = std::max(lx, mx) - lx, right = std::min(lx + la->width, mx + mv->width) - lx;
    const SIZE_T lw = static_cast<SIZE_T>(la->width);
    const INT mb = mv->bytesPerPixel;
    ForRowRanges(la->width, la->height, [&](INT first, INT end) {
        for (INT y = first; y < end; ++y) {
            BYTE* row = la->data + static_cast<SIZE_T>(y) * lw;
            const long long maskRow = ly + y - my;
            // This test also protects the code below: left and right may lie outside the row when
            // the two do not meet, and would then be bad sizes for memset.
            if (maskRow < 0 || maskRow >= mv->height || left >= right) {
                std::memset(row, 0, lw);
                continue;
            }
            // Points at the mask pixel under column left. In the example above this is 10 + 20 -
            // 30 = column 0.
            const BYTE* m = mv->data + (static_cast<SIZE_T>(maskRow) * mv->width + static_cast<SIZE_T>(lx + left - mx)) * mb;
            std::memset(row, 0, static_cast<SIZE_T>(left));
            // Uses the first byte of the mask pixel. The bitwise and keeps the alpha under 255 and
            // clears it under 0.
            for (long long x = left; x < right; ++x) row[x] &= m[static_cast<SIZE_T>(x - left) * mb];
            std::memset(row + right, 0, lw - static_cast<SIZE_T>(right));
        }
    });
    return true;
}

bool MultiplyAlphaByOpacity(ImageBuffer& buffer, double opacity)
{
    // An opacity of exactly 1.0 changes nothing, not even the alpha kind.
    if (opacity == 1.0) return true;
    if (const ImagePlane* a = Plane(buffer.alphaPlane)) {
        BlendTable();
        const INT o = std::clamp(OpacityByte(opacity), 0, 255);
        // The table row for one fixed factor works as a direct lookup. Opacity 0.5 gives o = 127,
        // which turns alpha 255 into 127 and 200 into 99.
        const BYTE* row = gTable.data() + 256 * o;
        const SIZE_T count = static_cast<SIZE_T>(a->width) * static_cast<SIZE_T>(a->height);
        for (SIZE_T i = 0; i < count; ++i) a->data[i] = row[a->data[i]];
    } else if (!ImageBuffer::SetConstantOpacity(&buffer, opacity)) {
        return false;
    }
    // Scaled alphas can take any value, so the buffer must no longer be composed as opaque or
    // binary.
    buffer.alphaKind = AlphaGraded;
    return true;
}

bool MultiplyAlphaByMask(ImageBuffer& layer, const ImageBuffer& mask, double opacity)
{
    const ImagePlane* ma = Plane(mask.alphaPlane);
    if (ma == nullptr) return true;
    // A mask of one pixel applies to the whole layer, whatever its origin. A mask byte of 51 with
    // opacity 0.5 acts as opacity 0.1.
    if (ma->width == 1 && ma->height == 1) return MultiplyAlphaByOpacity(layer, opacity * (ma->data[0] / 255.0));
    // A layer without alpha is opaque; it needs a plane to take the mask.
    if (Plane(layer.alphaPlane) == nullptr && !ImageBuffer::SetConstantOpacity(&layer, 1.0)) return false;
    // Looked up after the call above, which may have given the layer its alpha plane.
    const ImagePlane* la = Plane(layer.alphaPlane);
    BlendTable();
    const INT o = std::clamp(OpacityByte(opacity), 0, 255);
    // Only the overlap is changed: layer pixels outside the mask keep their alpha, and the opacity
    // is not applied there. IntersectAlphaWithMask, by contrast, clears what lies outside.
    ForPlanes(layer, la, mask, ma, [&](SIZE_T li, SIZE_T mi, INT n) {
        for (INT i = 0; i < n; ++i) la->data[li + i] = T(o, T(ma->data[mi + i], la->data[li + i]));
    });
    layer.alphaKind = AlphaGraded;
    return true;
}

bool IntersectMaskPlanes(ImageBuffer& a, const ImageBuffer& b)
{
    const ImagePlane* pa = Plane(a.alphaPlane);
    if (pa == nullptr) return true;
    const ImagePlane* pb = Plane(b.alphaPlane);
    if (pb == nullptr) return true;  // reads as all ones
    // The planes are paired byte by byte from their first byte, without regard to origins, so
    // their rows line up when the widths are equal.
    const SIZE_T count = static_cast<SIZE_T>(pa->width) * static_cast<SIZE_T>(pa->height);
    // A smaller B is read only within its own size; bytes beyond it read as
    // all ones, like a missing plane.
    const SIZE_T limit = std::min(count, static_cast<SIZE_T>(pb->width) * static_cast<SIZE_T>(pb->height));
    SIZE_T i = 0;
    for (; i + 4 <= limit; i += 4) {
        UINT x, y;
        std::memcpy(&x, pa->data + i, 4);
        std::memcpy(&y, pb->data + i, 4);
        x &= y;
        std::memcpy(pa->data + i, &x, 4);
    }
    // The last bytes that do not fill a word: with a limit of 10, two are left.
    for (; i < limit; ++i) pa->data[i] &= pb->data[i];
    return true;
}

namespace {

bool FillMasked(ImageBuffer& layer, const ImageBuffer& coverage, const ImageBuffer& brush, INT bpp)
{
    const ImagePlane* lv = Plane(layer.colorPlane);
    const ImagePlane* cv = Plane(coverage.colorPlane);
    const ImagePlane* bv = Plane(brush.colorPlane);
    // Both the layer and the brush must have the depth asked for. Otherwise the layer stays
    // unchanged and the result is still true.
    if (lv == nullptr || cv == nullptr || bv == nullptr || lv->bytesPerPixel != bpp || bv->bytesPerPixel != bpp) {
        return true;
    }
    const ImagePlane* la = Plane(layer.alphaPlane);
    // Just the brush's first pixel is used, so the brush is taken as one colour.
    const UINT value = Load(bv->data, bpp);
    const INT cb = cv->bytesPerPixel;
    return ForOverlap(layer, coverage, [&](SIZE_T li, SIZE_T ci, INT n) {
        for (INT i = 0; i < n; ++i) {
            // Coverage is a yes or no here: a first byte other than 0 paints the full colour with
            // alpha 255, without blending, and 0 leaves the pixel as it was.
            if (cv->data[(ci + i) * cb] == 0) continue;
            Store(lv->data + (li + i) * bpp, bpp, value);
            if (la != nullptr) la->data[li + i] = 255;
        }
    });
}

}  // namespace

bool FillMaskedColor(ImageBuffer& layer, const ImageBuffer& coverage, const ImageBuffer& brush)
{
    return FillMasked(layer, coverage, brush, 4);
}

bool FillMaskedMono(ImageBuffer& layer, const ImageBuffer& coverage, const ImageBuffer& brush)
{
    return FillMasked(layer, coverage, brush, 1);
}

// Builds a new buffer of the coverage's size and at its origin, which the caller then owns. The
// result is null if the coverage or brush has no values, the size is empty or the allocation
// fails.
ImageBuffer* PaintCoverage(const ImageBuffer& coverage, const ImageBuffer& brush, const ImageBuffer* mask,
                           double opacity)
{
    const ImagePlane* cv = Plane(coverage.colorPlane);
    const ImagePlane* bv = Plane(brush.colorPlane);
    if (cv == nullptr || bv == nullptr) return nullptr;
    const ImagePlane* ba = Plane(brush.alphaPlane);
    const ImagePlane* ma = mask != nullptr ? Plane(mask->alphaPlane) : nullptr;
    if (ma != nullptr && ma->width == 1 && ma->height == 1) {
        // A mask of one pixel becomes part of the opacity, so a one-colour brush can still take
        // the short path below. A mask byte of 255 leaves an opacity of 1.0 exact.
        opacity *= ma->data[0] / 255.0;
        ma = nullptr;
    }
    const INT bpp = bv->bytesPerPixel;
    if (cv->width <= 0 || cv->height <= 0) return nullptr;
    // The planes start with undefined bytes, so both paths below must write each pixel's value and
    // alpha, also where the result is transparent.
    ImageBuffer* out = ImageBuffer::CreateUncleared(cv->width, cv->height, bpp, true);
    if (out == nullptr) return nullptr;
    BlendTable();
    const bool uniform = bv->width == 1 && bv->height == 1;
    const INT o = std::clamp(OpacityByte(opacity), 0, 255);
    const bool fullOpacity = opacity == 1.0;
    BYTE* value = out->colorPlane->data;
    BYTE* alpha = out->alphaPlane->data;
    const INT cb = cv->bytesPerPixel;
    if (uniform && ma == nullptr) {
        // One colour throughout: the general loop below with the brush
        // pixel fixed, so the alpha is one value cut by the coverage.
        BYTE a = ba != nullptr ? ba->data[0] : 255;
        if (!fullOpacity) a = T(o, a);
        const SIZE_T w = static_cast<SIZE_T>(cv->width);
        ForRowRanges(cv->width, cv->height, [&](INT first, INT end) {
            const SIZE_T from = first * w, to = end * w;
            if (bpp == 1) {
                std::memset(value + from, bv->data[0], to - from);
            } else {
                for (SIZE_T i = from; i < to; ++i) std::memcpy(value + i * bpp, bv->data, static_cast<SIZE_T>(bpp));
            }
            // The bitwise and keeps the alpha where coverage is 255 and gives 0 where it is 0.
            for (SIZE_T i = from; i < to; ++i) alpha[i] = a & cv->data[i * cb];
        });
        out->alphaKind = AlphaGraded;
        out->originX = coverage.originX;
        out->originY = coverage.originY;
        return out;
    }
    ForRowRanges(cv->width, cv->height, [&](INT first, INT end) {
        for (INT y = first; y < end; ++y) {
            for (INT x = 0; x < cv->width; ++x) {
                const SIZE_T i = static_cast<SIZE_T>(y) * cv->width + x;
                // The brush and the mask are read by position within their own size.
                SIZE_T bi = 0;
                bool inBrush = true;
                if (!uniform) {
                    // The brush is not repeated: pixels beyond its size become transparent.
                    inBrush = x < bv->width && y < bv->height;
                    bi = static_cast<SIZE_T>(y) * bv->width + x;
                }
                if (!inBrush) {
                    std::memset(value + i * bpp, 0, static_cast<SIZE_T>(bpp));
                    alpha[i] = 0;
                    continue;
                }
                std::memcpy(value + i * bpp, bv->data + bi * bpp, static_cast<SIZE_T>(bpp));
                // A brush alpha of one pixel applies everywhere. Otherwise the index found from
                // the brush's value plane is capped at the last alpha byte, so a smaller alpha
                // plane is not read past its end.
                BYTE a = ba != nullptr ? ba->data[ba->width == 1 && ba->height == 1 ? 0 : std::min(bi, SIZE_T(ba->width) * ba->height - 1)] : 255;
                a = fullOpacity && ma == nullptr ? a : T(o, a);
                // Pixels beyond the mask's size get alpha 0. The mask is placed at the coverage's
                // top left corner, and its own origin is not used.
                if (ma != nullptr) a = x < ma->width && y < ma->height ? T(a, ma->data[static_cast<SIZE_T>(y) * ma->width + x]) : 0;
                alpha[i] = a & cv->data[i * cb];
            }
        }
    });
    out->alphaKind = AlphaGraded;
    out->originX = coverage.originX;
    out->originY = coverage.originY;
    return out;
}

namespace {

// The alpha of a one-colour brush expanded over a rectangle.
INT UniformAlpha(const ImageBuffer& brush, double opacity)
{
    const ImagePlane* ba = Plane(brush.alphaPlane);
    // The brush's alpha counts only if its kind is nonzero; otherwise the opacity alone decides.
    // The product is taken in floating point, so alpha 200 at opacity 0.5 gives 100, where the
    // table in PaintCoverage gives T(127, 200) = 99.
    return std::clamp(ba != nullptr && brush.alphaKind != 0 ? static_cast<INT>(ba->data[0] * opacity)
                                                            : OpacityByte(opacity),
                      0, 255);
}

}  // namespace

ImageBuffer* ExpandUniformImage(const ImageBuffer& brush, INT width, INT height, double opacity)
{
    const ImagePlane* bv = Plane(brush.colorPlane);
    if (bv == nullptr) return nullptr;
    const INT a = UniformAlpha(brush, opacity);
    const INT bpp = bv->bytesPerPixel;
    if (width <= 0 || height <= 0) return nullptr;
    // An alpha plane is made only when the result is not fully opaque. Both planes arrive
    // uncleared and are filled completely below.
    ImageBuffer* out = ImageBuffer::CreateUncleared(width, height, bpp, a != 255);
    if (out == nullptr) return nullptr;
    const SIZE_T count = static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height);
    if (bpp == 1) {
        std::memset(out->colorPlane->data, bv->data[0], count);
    } else {
        for (SIZE_T i = 0; i < count; ++i) std::memcpy(out->colorPlane->data + 4 * i, bv->data, 4);
    }
    if (a != 255) {
        std::memset(out->alphaPlane->data, a, count);
        out->alphaKind = AlphaGraded;
    } else {
        out->alphaKind = AlphaOpaque;
    }
    return out;
}

namespace {

// The page rows that a width x height layer at (x, y) covers, as composing
// such a layer walks them: row(page index, layer index, count).
template <class Row>
void ForLayerRect(const ImageBuffer& page, const ImagePlane* dv, double x, double y, INT width, INT height, Row&& row)
{
    // The same size rule as in ForOverlap: on a mismatch nothing is drawn.
    if (!SameSize(dv, Plane(page.alphaPlane))) return;
    ImageBuffer placed{};
    placed.originX = x;
    placed.originY = y;
    // Stands for a layer that has a size but no pixels. It goes straight to ForPlanes, because
    // Plane() would reject its null data, and the overlap needs just the width and height.
    const ImagePlane shape{width, height, 1, nullptr};
    ForPlanes(page, dv, placed, &shape, row);
}

// One source value over a page run with one alpha: the graded composition
// d = T[a][s] + T[255 - a][d] per byte, with its two ends (a = 0 keeps d,
// a = 255 gives s) taken without the tables.
void BlendRun(BYTE* d, INT db, UINT value, UINT a, INT n)
{
    if (a == 0) return;
    if (a == 255) {
        for (INT i = 0; i < n; ++i) Store(d + i * db, db, value);
        return;
    }
    BYTE over[4];
    // The source's share is the same for the whole run, so it is worked out once. With a = 51 and
    // a value byte of 200 it is 40, and a page byte of 100 adds T(204, 100) = 80, giving 120.
    for (INT k = 0; k < db; ++k) over[k] = T(a, value >> (8 * k) & 0xFF);
    const BYTE* under = gTable.data() + 256 * (255 - a);
    for (INT i = 0; i < n; ++i, d += db)
        for (INT k = 0; k < db; ++k) d[k] = static_cast<BYTE>(over[k] + under[d[k]]);
}

}  // namespace

bool ComposeUniformRectOntoPage(ImageBuffer& page, const ImageBuffer& brush, INT width, INT height, double opacity,
                                double x, double y)
{
    const ImagePlane* bv = Plane(brush.colorPlane);
    // False means there is no image to paint, matching the null of ExpandUniformImage. A page
    // without a value plane gives true, as in the compose functions.
    if (bv == nullptr || width <= 0 || height <= 0) return false;
    const ImagePlane* dv = Plane(page.colorPlane);
    if (dv == nullptr) return true;
    // ExpandUniformImage's alpha, and the composition its alpha kind picks.
    const INT a = UniformAlpha(brush, opacity);
    const INT db = dv->bytesPerPixel;
    const UINT value = Convert(bv->data, bv->bytesPerPixel, db);
    BlendTable();
    ForLayerRect(page, dv, x, y, width, height, [&](SIZE_T di, SIZE_T, INT n) {
        // Alpha 0 writes nothing and alpha 255 writes without reading, so the early touch helps
        // only the values between.
        if (a != 0 && a != 255) TouchForWrite(dv->data + di * db, static_cast<SIZE_T>(n) * db);
        BlendRun(dv->data + di * db, db, value, static_cast<UINT>(a), n);
    });
    return true;
}

bool PaintUniformCoverageOntoPage(ImageBuffer& page, const ImageBuffer& coverage, const ImageBuffer& brush,
                                  double opacity, bool binary, double x, double y)
{
    // Gives the effect of PaintCoverage followed by a compose onto the page, without a buffer in
    // between. The position comes from x and y, not from the coverage's origin.
    const ImagePlane* cv = Plane(coverage.colorPlane);
    const ImagePlane* bv = Plane(brush.colorPlane);
    if (cv == nullptr || bv == nullptr || cv->width <= 0 || cv->height <= 0) return false;
    const ImagePlane* dv = Plane(page.colorPlane);
    if (dv == nullptr) return true;
    // PaintCoverage's alpha: the brush's, cut by the opacity, then by the coverage.
    BlendTable();
    const ImagePlane* ba = Plane(brush.alphaPlane);
    BYTE a = ba != nullptr ? ba->data[0] : 255;
    // Clamped so that the table index stays within a byte; an opacity of exactly 1.0 leaves the
    // alpha as it is.
    if (opacity != 1.0) a = T(static_cast<UINT>(std::clamp(OpacityByte(opacity), 0, 255)), a);
    const INT db = dv->bytesPerPixel, cb = cv->bytesPerPixel;
    const UINT value = Convert(bv->data, bv->bytesPerPixel, db);
    ForLayerRect(page, dv, x, y, cv->width, cv->height, [&](SIZE_T di, SIZE_T ci, INT n) {
        BYTE* d = dv->data + di * db;
        const BYTE* c = cv->data + ci * cb;
        if (binary) TouchForWrite(d, static_cast<SIZE_T>(n) * db);
        for (INT i = 0; i < n; ++i, d += db, c += cb) {
            // Coverage cuts the alpha bit by bit, as in PaintCoverage. ci indexes the coverage
            // directly, because the rectangle passed above has the coverage's size.
            const UINT al = a & *c;
            if (binary) {
                // The caller's flag picks the bit selection of ComposeOntoPageBinaryAlpha, which
                // suits an alpha of 0 or 255.
                const UINT m = Spread(static_cast<BYTE>(al), db);
                Store(d, db, (value & m) | (Load(d, db) & ~m));
            } else {
                // The coverage may change from pixel to pixel, so runs have length 1. BlendRun
                // still skips the table where the alpha is 0 or 255.
                BlendRun(d, db, value, al, 1);
            }
        }
    });
    return true;
}

ImageBuffer* CreateUnitMaskImage(bool grey)
{
    BYTE* value = static_cast<BYTE*>(AllocPool9(grey ? 1 : 4));
    BYTE* alpha = static_cast<BYTE*>(AllocPool9(1));
    MemPool* pool = PeekMemPool(kPoolImagePlanes);
    // Gives back whichever of the two bytes blocks was allocated, so it serves both a half-failed
    // allocation and a failed buffer creation.
    const auto drop = [&] {
        if (pool == nullptr) return;
        if (value != nullptr) MemPoolFree(value, pool);
        if (alpha != nullptr) MemPoolFree(alpha, pool);
    };
    if (value == nullptr || alpha == nullptr) {
        drop();
        return nullptr;
    }
    std::memset(value, 0xFF, grey ? 1 : 4);
    *alpha = 0xFF;
    ImageBuffer* b = nullptr;
    // An exception here would leave the function before drop() runs and lose both blocks. It is
    // turned into the null result that callers already have to handle.
    try {
        b = grey ? ImageBuffer::CreateGray(value, alpha, 1, 1) : ImageBuffer::CreateColor(value, alpha, 1, 1);
    } catch (const std::bad_alloc&) {
        b = nullptr;
    }
    if (b == nullptr) {
        drop();
        return nullptr;
    }
    // Set only once the buffer exists and holds the planes. Until then they are released through
    // drop().
    b->planesInPool9 = 1;
    return b;
}

void ReleaseImageBufferRef(ImageBuffer** slot) { ImageBuffer::Delete(slot); }

ImageBuffer* RenderBrushImage(zeprip::RIP_Brush* brush, bool mono, double x0, double y0, double x1, double y1)
{
    return mono ? zeprip::RenderBrushImageMono(brush, x0, y0, x1, y1)
                : zeprip::RenderBrushImageColor(brush, x0, y0, x1, y1);
}
