/*
 * Scales the planes of an image to a target size, enlarging by bilinear interpolation and
 * shrinking by area averages. ScaleImage and ScaleImageWindow check their arguments and pass a
 * resampling callback to ScalePlanes, which handles colour and alpha separately and builds the new
 * image. For a whole image the callback is ResamplePlane, which splits mixed cases into a
 * horizontal and then a vertical pass; for a window it is EnlargeWindow alone. The vector and
 * scalar row loops are written to give identical bytes, as are windowed and whole enlargements.
 * Planes are allocated as image memory, and failures are reported as null.
 */
#include "xpsripfilter/image/image_scaling.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Just compiles the AVX2 code in, through a per-function target; whether it runs is decided at run
// time by Avx2Available.
#define ZE_SCALE_AVX2 1
#endif
#include <cstring>
#include <vector>

#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/records/band_workers.h"

namespace {

// Widens each factor before multiplying. It also serves as an offset: with a row number in place
// of the height it gives the start of that row.
SIZE_T PlaneSize(INT width, INT height, INT n)
{
    return static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height) * static_cast<SIZE_T>(n);
}

// Round to nearest, ties to even: the SSE2 conversion in the default
// rounding mode.
BYTE RoundByte(float v)
{
#if defined(__SSE2__)
    // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4. The vector code converts with the same
    // rounding, which the equality of the paths depends on.
    const int r = _mm_cvtss_si32(_mm_set_ss(v));
#else
    const int r = static_cast<int>(std::nearbyintf(v));
#endif
    return r <= 0 ? 0 : r >= 255 ? 255 : static_cast<BYTE>(r);
}

// The range tests come before the cast because converting an out-of-range double to a byte is
// undefined.
BYTE TruncByte(double v) { return v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<BYTE>(v); }

// The area weights of one axis: for each target element the source
// elements it covers and their single-precision weights.
struct AreaTap {
    INT source;
    float weight;
};

// Counts in whole numbers, with a source element d units long and a target element s units long,
// so no rounding error builds up along the axis. For s = 5 and d = 3 target 0 takes element 0
// whole and 2/3 of element 1; target 1 takes the other 1/3, element 2 and 1/3 of element 3. The
// weights of each target add up to s / d, which the callers divide by.
bool AreaTaps(INT s, INT d, std::vector<INT>* first, std::vector<AreaTap>* taps)
{
    try {
        // One entry more than there are targets, so that first[t + 1] closes the range of the last
        // one too.
        first->assign(static_cast<size_t>(d) + 1, 0);
        taps->clear();
        // Each target adds at most two partial taps, and each source element at most one whole
        // tap, so this capacity suffices and the push_back calls outside the try block do not
        // allocate.
        taps->reserve(static_cast<size_t>(s) + static_cast<size_t>(d) * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const float fd = static_cast<float>(d);
    int64_t remainder = 0;
    INT current = 0;
    for (INT t = 0; t < d; ++t) {
        (*first)[t] = static_cast<INT>(taps->size());
        int64_t need = s;
        // Units of the current source element that the previous target left over are used up
        // first.
        if (remainder > 0) {
            // The minimum covers a target shorter than the leftover; the rest then stays for the
            // next target and `current` does not advance.
            const int64_t w = std::min(need, remainder);
            taps->push_back({current, static_cast<float>(w) / fd});
            need -= w;
            remainder -= w;
            if (remainder == 0) ++current;
        }
        while (need >= d && current < s) {
            taps->push_back({current++, 1.0f});
            need -= d;
        }
        if (need > 0 && current < s) {
            taps->push_back({current, static_cast<float>(need) / fd});
            remainder = d - need;
        }
    }
    (*first)[d] = static_cast<INT>(taps->size());
    return true;
}

// Takes an index at most one step outside the axis. Wrapping continues at the opposite edge;
// otherwise the edge element repeats.
INT Neighbour(INT i, INT size, bool wrap)
{
    if (i < 0) return wrap ? size - 1 : 0;
    if (i >= size) return wrap ? 0 : size - 1;
    return i;
}

// Source index and fraction of each target position: x * s - 0.5 kept as a
// fraction that starts 0.5 past the element before the first.
void EnlargeAxis(INT source, INT target, std::vector<INT>* index, std::vector<float>* fraction)
{
    // For source 2 and target 4 the step is 0.5, and the pairs are (-1, 0.5), (0, 0), (0, 0.5) and
    // (1, 0). The index can be -1, and index + 1 can equal the source size, so both go through
    // Neighbour before use.
    index->resize(static_cast<size_t>(target));
    fraction->resize(static_cast<size_t>(target));
    const float s = static_cast<float>(source) / static_cast<float>(target);
    INT i = -1;
    float f = 0.5f;
    for (INT t = 0; t < target; ++t) {
        (*index)[t] = i;
        (*fraction)[t] = f;
        // The fraction is built up step by step in single precision, so its value at a position
        // depends on having started from the first element.
        f += s;
        while (f >= 1.0f) {
            f -= 1.0f;
            ++i;
        }
    }
}

}  // namespace

// Adds to what is already in `sums`; the caller clears them before the first row of each target.
void AccumulateWeighted(const BYTE* source, double* sums, double weight, INT count)
{
    for (INT i = 0; i < count; ++i) sums[i] += source[i] * weight;
}

// Averages along each row with single-precision sums and rounds to nearest, whereas ShrinkVertical
// uses doubles and truncates. Swapping either rule changes the output bytes. Pixels 30 and 60 with
// weights 1 and 2/3 sum to 70, and divided by 5/3 give 42.
BYTE* ShrinkHorizontal(const BYTE* data, INT n, INT sw, INT height, INT tw)
{
    if (data == nullptr || sw <= 0 || tw <= 0 || height <= 0) return nullptr;
    std::vector<INT> first;
    std::vector<AreaTap> taps;
    if (!AreaTaps(sw, tw, &first, &taps)) return nullptr;
    BYTE* out = nullptr;
    if (FAILED(AllocImageMemoryRaw(&out, PlaneSize(tw, height, n)))) return nullptr;
    const float divisor = static_cast<float>(sw) / static_cast<float>(tw);
    // Room for four channels, so n must not exceed 4.
    float sums[4];
    for (INT y = 0; y < height; ++y) {
        const BYTE* row = data + PlaneSize(sw, y, n);
        BYTE* o = out + PlaneSize(tw, y, n);
        for (INT t = 0; t < tw; ++t) {
            for (INT c = 0; c < n; ++c) sums[c] = 0.0f;
            for (INT k = first[t]; k < first[t + 1]; ++k) {
                const BYTE* p = row + static_cast<SIZE_T>(taps[k].source) * n;
                for (INT c = 0; c < n; ++c) sums[c] += p[c] * taps[k].weight;
            }
            for (INT c = 0; c < n; ++c) o[static_cast<SIZE_T>(t) * n + c] = RoundByte(sums[c] / divisor);
        }
    }
    return out;
}

// Adds up whole source rows, so memory is read in order and one buffer of sums serves all target
// rows. Null data returns null, which ResamplePlane relies on when its first pass failed.
BYTE* ShrinkVertical(const BYTE* data, INT n, INT width, INT sh, INT th)
{
    if (data == nullptr || sh <= 0 || th <= 0 || width <= 0) return nullptr;
    std::vector<INT> first;
    std::vector<AreaTap> taps;
    std::vector<double> sums;
    if (!AreaTaps(sh, th, &first, &taps)) return nullptr;
    const INT rowBytes = width * n;
    try {
        sums.resize(static_cast<size_t>(rowBytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    BYTE* out = nullptr;
    if (FAILED(AllocImageMemoryRaw(&out, PlaneSize(width, th, n)))) return nullptr;
    // The quotient is taken in single precision and only then widened, so it is not the same
    // number as a division in double.
    const double divisor = static_cast<float>(sh) / static_cast<float>(th);
    for (INT t = 0; t < th; ++t) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (INT k = first[t]; k < first[t + 1]; ++k)
            AccumulateWeighted(data + static_cast<SIZE_T>(taps[k].source) * rowBytes, sums.data(), taps[k].weight, rowBytes);
        BYTE* o = out + static_cast<SIZE_T>(t) * rowBytes;
        // Fractions are dropped here, not rounded: 99.9 becomes 99.
        for (INT i = 0; i < rowBytes; ++i) o[i] = TruncByte(sums[i] / divisor);
    }
    return out;
}

namespace {

#if defined(ZE_SCALE_AVX2)
// Colour rows two pixels a vector: each pixel's lane takes the products and
// sums of the one-pixel code below in the same order (no fused multiply-add),
// so the bytes are the same.
#define ZE_AVX2 __attribute__((target("avx2")))

// Two colour pixels as eight floats, a's bytes in the low lane.
ZE_AVX2 inline __m256 LoadPair(const BYTE* a, const BYTE* b)
{
    // Loads through memcpy because pixels carry no alignment promise, and reads exactly four bytes
    // of each, so nothing past the last pixel is touched.
    int va, vb;
    std::memcpy(&va, a, 4);
    std::memcpy(&vb, b, 4);
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(va), _mm_cvtsi32_si128(vb));
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(pair));
}

// The bytes of the pixel in each lane of a sum.
ZE_AVX2 inline void StorePair(__m256 sum, BYTE* a, BYTE* b)
{
    __m256i i = _mm256_cvtps_epi32(sum);
    // The 256-bit packs work within each 128-bit lane, so both pixels stay in their own lane and
    // end up in its lowest four bytes. Their saturation does the clamping to 0..255.
    i = _mm256_packs_epi32(i, i);
    i = _mm256_packus_epi16(i, i);
    const int va = _mm_cvtsi128_si32(_mm256_castsi256_si128(i));
    std::memcpy(a, &va, 4);
    // Without a second pixel nothing may be written behind the first, since that would run past
    // the end of the row.
    if (b == nullptr) return;
    const int vb = _mm_cvtsi128_si32(_mm256_extracti128_si256(i, 1));
    std::memcpy(b, &vb, 4);
}

ZE_AVX2 void EnlargeRowAvx2(const BYTE* top, const BYTE* bottom, float fy, const INT* x0, const INT* x1,
                            const float* xf, INT tw, BYTE* o)
{
    const __m256 vy = _mm256_set1_ps(fy), one = _mm256_set1_ps(1.0f);
    const __m256 gy = _mm256_sub_ps(one, vy);
    for (INT x = 0; x < tw; x += 2) {
        // A last pixel alone is its own pair.
        const INT y = x + 1 < tw ? x + 1 : x;
        const __m256 fx = _mm256_setr_m128(_mm_set1_ps(xf[x]), _mm_set1_ps(xf[y]));
        const __m256 gx = _mm256_sub_ps(one, fx);
        // x0 and x1 hold byte offsets, not pixel numbers. The corners are added in the order top
        // left, top right, bottom left, bottom right; another order could round differently and
        // break the match with the other paths.
        __m256 sum = _mm256_mul_ps(_mm256_mul_ps(gx, gy), LoadPair(top + x0[x], top + x0[y]));
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_mul_ps(fx, gy), LoadPair(top + x1[x], top + x1[y])));
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_mul_ps(gx, vy), LoadPair(bottom + x0[x], bottom + x0[y])));
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_mul_ps(fx, vy), LoadPair(bottom + x1[x], bottom + x1[y])));
        BYTE* at = o + static_cast<SIZE_T>(x) * 4;
        StorePair(sum, at, y != x ? at + 4 : nullptr);
    }
}

bool Avx2Available()
{
    // The processor is asked once and the answer kept, as this is called for every colour row.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// One target row of the enlargement; N bytes per pixel known at compile
// time so that the byte loop unrolls.
template <int N>
void EnlargeRow(const BYTE* top, const BYTE* bottom, float fy, const INT* x0, const INT* x1, const float* xf, INT tw,
                BYTE* o)
{
#if defined(ZE_SCALE_AVX2)
    // Four-byte pixels try AVX2 first, then SSE2, then the byte loop; single-byte pixels go
    // straight to the byte loop.
    if constexpr (N == 4) {
        if (Avx2Available()) return EnlargeRowAvx2(top, bottom, fy, x0, x1, xf, tw, o);
    }
#endif
#if defined(__SSE2__)
    if constexpr (N == 4) {
        // The four bytes of a colour pixel in one vector: the same products
        // and sums in the same order as the byte loop below.
        const __m128i zero = _mm_setzero_si128();
        // Widens four bytes to four floats by interleaving them with zeros twice.
        auto load = [zero](const BYTE* p) {
            int v;
            std::memcpy(&v, p, 4);
            const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
            return _mm_cvtepi32_ps(_mm_unpacklo_epi16(b, zero));
        };
        const __m128 vy = _mm_set1_ps(fy), one = _mm_set1_ps(1.0f);
        for (INT x = 0; x < tw; ++x) {
            const __m128 fx = _mm_set1_ps(xf[x]);
            const __m128 gx = _mm_sub_ps(one, fx), gy = _mm_sub_ps(one, vy);
            __m128 sum = _mm_mul_ps(_mm_mul_ps(gx, gy), load(top + x0[x]));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(fx, gy), load(top + x1[x])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(gx, vy), load(bottom + x0[x])));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(fx, vy), load(bottom + x1[x])));
            __m128i i = _mm_cvtps_epi32(sum);
            // The two saturating packs clamp to 0..255, as RoundByte does in the scalar loop.
            i = _mm_packs_epi32(i, i);
            i = _mm_packus_epi16(i, i);
            const int v = _mm_cvtsi128_si32(i);
            std::memcpy(o + static_cast<SIZE_T>(x) * 4, &v, 4);
        }
        return;
    }
#endif
    for (INT x = 0; x < tw; ++x) {
        const float fx = xf[x];
        // The four weights add up to 1 apart from rounding: fx = 0.25 and fy = 0.5 give 0.375,
        // 0.125, 0.375 and 0.125.
        const float wTl = (1.0f - fx) * (1.0f - fy), wTr = fx * (1.0f - fy), wBl = (1.0f - fx) * fy, wBr = fx * fy;
        const BYTE* tl = top + x0[x];
        const BYTE* tr = top + x1[x];
        const BYTE* bl = bottom + x0[x];
        const BYTE* br = bottom + x1[x];
        for (int c = 0; c < N; ++c)
            o[static_cast<SIZE_T>(x) * N + c] = RoundByte(wTl * tl[c] + wTr * tr[c] + wBl * bl[c] + wBr * br[c]);
    }
}

}  // namespace

// The whole target is just the largest window, so both entry points share one implementation. Null
// data yields null.
BYTE* Enlarge(const BYTE* data, INT sw, INT sh, INT tw, INT th, INT n, INT edgeMode)
{
    return EnlargeWindow(data, sw, sh, tw, th, n, edgeMode, {0, th, 0, tw});
}

// Computes one rectangle of the enlargement to tw x th, with the bytes the full result would have
// there. It returns null for a bad argument or a failed allocation; otherwise the caller owns the
// plane and releases it with FreeImageMemory.
BYTE* EnlargeWindow(const BYTE* data, INT sw, INT sh, INT tw, INT th, INT n, INT edgeMode, const ScaleWindow& window)
{
    if (data == nullptr || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || (n != 1 && n != 4)) return nullptr;
    const INT firstRow = window.firstRow, rowCount = window.rowCount;
    const INT firstColumn = window.firstColumn, columns = window.columnCount;
    // Comparing with th - firstRow avoids the overflow that firstRow + rowCount could cause.
    if (firstRow < 0 || rowCount <= 0 || rowCount > th - firstRow) return nullptr;
    if (firstColumn < 0 || columns <= 0 || columns > tw - firstColumn) return nullptr;
    std::vector<INT> xi, yi, x0, x1;
    std::vector<float> xf, yf;
    // An axis that does not wrap is clamped. For a mirrored tile that is the right neighbour,
    // because the element beyond the edge is the edge element again.
    const bool wrapX = edgeMode == kEdgeTile || edgeMode == kEdgeFlipY;
    const bool wrapY = edgeMode == kEdgeTile || edgeMode == kEdgeFlipX;
    try {
        // Both axes are computed in full even for a small window. Starting at its first column
        // would accumulate different fractions and leave visible seams between windows.
        EnlargeAxis(sw, tw, &xi, &xf);
        EnlargeAxis(sh, th, &yi, &yf);
        x0.resize(static_cast<size_t>(columns));
        x1.resize(static_cast<size_t>(columns));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (INT t = 0; t < columns; ++t) {
        // Stored by window column but looked up by target column, and scaled by n so that the row
        // loops can add them directly to a row pointer.
        x0[t] = Neighbour(xi[firstColumn + t], sw, wrapX) * n;
        x1[t] = Neighbour(xi[firstColumn + t] + 1, sw, wrapX) * n;
    }
    const float* fractions = xf.data() + firstColumn;
    BYTE* out = nullptr;
    if (FAILED(AllocImageMemoryRaw(&out, PlaneSize(columns, rowCount, n)))) return nullptr;
    // Takes absolute target rows and writes them relative to the window. Different row ranges
    // write separate parts of `out`, so the bands need no lock.
    const auto rows = [&](INT first, INT end) {
        for (INT y = first; y < end; ++y) {
            const BYTE* top = data + PlaneSize(sw, Neighbour(yi[y], sh, wrapY), n);
            const BYTE* bottom = data + PlaneSize(sw, Neighbour(yi[y] + 1, sh, wrapY), n);
            BYTE* o = out + PlaneSize(columns, y - firstRow, n);
            if (n == 4) EnlargeRow<4>(top, bottom, yf[y], x0.data(), x1.data(), fractions, columns, o);
            else EnlargeRow<1>(top, bottom, yf[y], x0.data(), x1.data(), fractions, columns, o);
        }
    };
    // Each target row depends on the source alone: bands of rows on the
    // workers give the same bytes. Small images are not worth a thread.
    constexpr INT kBandRows = 32;
    // The threshold is 65536 target pixels, for example 256 x 256; the product is formed in 64
    // bits.
    const bool threaded =
        static_cast<unsigned long long>(columns) * static_cast<unsigned long long>(rowCount) >= (1u << 16);
    const int workers = threaded ? zepxps::PageOutputThreads() : 1;
    // Rounds up: 70 rows make three bands. With firstRow = 10 they cover rows 10-41, 42-73 and
    // 74-79, the last one cut short by the minimum with `end`.
    const INT bands = (rowCount + kBandRows - 1) / kBandRows;
    const INT end = firstRow + rowCount;
    zepxps::RunBandsInOrder(
        bands, workers, 2 * workers,
        [&](int, int band) { rows(firstRow + band * kBandRows, std::min(end, firstRow + (band + 1) * kBandRows)); },
        [](int) { return true; });
    return out;
}

namespace {

// ResamplePlane goes from sw x sh to tw x th by Enlarge alone.
bool EnlargesOnly(INT sw, INT sh, INT tw, INT th)
{
    // Has to agree with the branches of ResamplePlane. Equal sizes give false, since nothing is
    // enlarged there.
    return (tw > sw && th >= sh) || (tw == sw && th > sh);
}

// The window of the image scaled to width x height: each plane through
// resample(data, n, sourceWidth, sourceHeight), an alpha plane not in use as
// opaque and one of the target size copied.
template <class Resample>
ImageBuffer* ScalePlanes(const ImageBuffer& image, INT width, INT height, const ScaleWindow& window,
                         Resample resample)
{
    // The new planes have the size of the window, while width and height describe the complete
    // scaled image.
    const INT rowCount = window.rowCount, columns = window.columnCount;
    BYTE* color = nullptr;
    BYTE* alpha = nullptr;
    const ImagePlane* c = image.colorPlane;
    // One byte per pixel means gray; any other colour plane is treated as four bytes per pixel.
    const bool gray = c != nullptr && c->bytesPerPixel == 1;
    if (c != nullptr) {
        color = resample(c->data, gray ? 1 : 4, c->width, c->height);
        if (color == nullptr) return nullptr;
    }
    if (const ImagePlane* a = image.alphaPlane; a != nullptr) {
        const SIZE_T bytes = PlaneSize(columns, rowCount, 1);
        // The stored alpha is not read in this case, so its size does not matter.
        if (image.alphaKind == AlphaOpaque) {
            if (SUCCEEDED(AllocImageMemoryRaw(&alpha, bytes))) std::memset(alpha, 255, bytes);
        } else if (a->width == width && a->height == height) {
            // Equal sizes need this branch because ResamplePlane returns null for them, which
            // would count as a failure. At width 100 with firstRow 2 and firstColumn 10, output
            // row 1 is copied from offset 3 * 100 + 10 = 310.
            if (SUCCEEDED(AllocImageMemoryRaw(&alpha, bytes)))
                for (INT r = 0; r < rowCount; ++r)
                    std::memcpy(alpha + PlaneSize(columns, r, 1),
                                a->data + PlaneSize(width, window.firstRow + r, 1) + window.firstColumn,
                                static_cast<SIZE_T>(columns));
        } else {
            alpha = resample(a->data, 1, a->width, a->height);
        }
        // One missing plane fails the whole image, so the colour plane made above has to be
        // released.
        if (alpha == nullptr) {
            if (color != nullptr) FreeImageMemory(&color);
            return nullptr;
        }
    }
    ImageBuffer* result = nullptr;
    try {
        // From here on the planes belong to the result if there is one; if creation returns null
        // or throws bad_alloc, they are still owned here and freed below.
        result = gray ? ImageBuffer::CreateGray(color, alpha, columns, rowCount)
                      : ImageBuffer::CreateColor(color, alpha, columns, rowCount);
    } catch (const std::bad_alloc&) {
        result = nullptr;
    }
    if (result == nullptr) {
        if (color != nullptr) FreeImageMemory(&color);
        if (alpha != nullptr) FreeImageMemory(&alpha);
        return nullptr;
    }
    // Records which allocator the planes came from, as both were made with AllocImageMemoryRaw.
    result->planesInImageMemory = 1;
    // The resolution is set to 96 whatever the source image had.
    result->resolutionX = result->resolutionY = 96.0;
    return result;
}

}  // namespace

// Gives one rectangle of the scaled image without computing the rest. Null also means that the
// scaling involves a shrink or an unchanged colour plane, so it does not by itself signal an
// error.
ImageBuffer* ScaleImageWindow(const ImageBuffer* image, INT width, INT height, INT edgeMode, const ScaleWindow& window)
{
    if (image == nullptr || width <= 0 || height <= 0) return nullptr;
    if (window.firstRow < 0 || window.rowCount <= 0 || window.rowCount > height - window.firstRow) return nullptr;
    if (window.firstColumn < 0 || window.columnCount <= 0 || window.columnCount > width - window.firstColumn)
        return nullptr;
    const ImagePlane* size = image->colorPlane != nullptr ? image->colorPlane : image->alphaPlane;
    // The limit of 2^28 pixels applies to the complete scaled size, not to the window; 16384 x
    // 16384 just passes.
    if (size == nullptr || static_cast<int64_t>(width) * height > (int64_t{1} << 28)) return nullptr;
    const ImagePlane* c = image->colorPlane;
    const ImagePlane* a = image->alphaPlane;
    // Only planes that ScaleImage enlarges (or an alpha plane it fills or
    // copies) have windows of their own.
    if (c != nullptr && !EnlargesOnly(c->width, c->height, width, height)) return nullptr;
    // Opaque alpha is filled in and same-size alpha is copied, so neither has to be an
    // enlargement.
    if (a != nullptr && image->alphaKind != AlphaOpaque && !(a->width == width && a->height == height) &&
        !EnlargesOnly(a->width, a->height, width, height))
        return nullptr;
    return ScalePlanes(*image, width, height, window, [&](const BYTE* data, INT n, INT sw, INT sh) {
        return EnlargeWindow(data, sw, sh, width, height, n, edgeMode, window);
    });
}

// Picks the passes for a plane by comparing each axis. Equal sizes return null, so a caller that
// wants a copy must make it itself.
BYTE* ResamplePlane(const BYTE* data, INT n, INT edgeMode, INT sw, INT sh, INT tw, INT th)
{
    if (data == nullptr) return nullptr;
    if (tw == sw) {
        if (th == sh) return nullptr;
        return th > sh ? Enlarge(data, sw, sh, tw, th, n, edgeMode) : ShrinkVertical(data, n, sw, sh, th);
    }
    if (th == sh) return tw > sw ? Enlarge(data, sw, sh, tw, th, n, edgeMode) : ShrinkHorizontal(data, n, sw, sh, tw);
    BYTE* middle = nullptr;
    BYTE* out = nullptr;
    if (tw > sw) {
        if (th > sh) return Enlarge(data, sw, sh, tw, th, n, edgeMode);
        // The horizontal pass runs first: 100 x 80 to 200 x 40 goes through 200 x 80. If it fails,
        // the second pass receives null and returns null in turn.
        middle = Enlarge(data, sw, sh, tw, sh, n, edgeMode);
        out = ShrinkVertical(middle, n, tw, sh, th);
    } else {
        middle = ShrinkHorizontal(data, n, sw, sh, tw);
        out = th > sh ? Enlarge(middle, tw, sh, tw, th, n, edgeMode) : ShrinkVertical(middle, n, tw, sh, th);
    }
    // The intermediate plane is released whether or not the second pass succeeded.
    if (middle != nullptr) FreeImageMemory(&middle);
    return out;
}

// An image that already has the target size also returns null, so callers cannot take null as
// proof of a failure. The colour plane decides that size, and alpha does so when there is no
// colour.
ImageBuffer* ScaleImage(const ImageBuffer* image, INT width, INT height, INT edgeMode)
{
    if (image == nullptr || width <= 0 || height <= 0) return nullptr;
    const ImagePlane* size = image->colorPlane != nullptr ? image->colorPlane : image->alphaPlane;
    if (size == nullptr || (size->width == width && size->height == height)) return nullptr;
    // Bound the result as the decoder bounds images.
    if (static_cast<int64_t>(width) * height > (int64_t{1} << 28)) return nullptr;
    return ScalePlanes(*image, width, height, {0, height, 0, width}, [&](const BYTE* data, INT n, INT sw, INT sh) {
        return ResamplePlane(data, n, edgeMode, sw, sh, width, height);
    });
}
