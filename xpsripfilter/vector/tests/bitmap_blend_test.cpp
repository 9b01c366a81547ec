// Layer composition against the blend formulas evaluated in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/vector/bitmap_blend.h"

namespace {

// Owns each buffer the tests register, so a test body can leave early through a failed ASSERT
// without leaking.
class BitmapBlendTest : public ::testing::Test {
protected:
    void SetUp() override { InitBlendTable(); }
    void TearDown() override
    {
        // Buffers go before the pools, since some have planes that live in a pool, such as the
        // unit mask image.
        for (ImageBuffer*& b : buffers_) ImageBuffer::Delete(&b);
        DestroyAllMemPools();
    }

    // A heap-plane buffer at (x, y) filled from the given bytes.
    ImageBuffer* Make(INT w, INT h, INT bpp, std::vector<BYTE> value, std::vector<BYTE> alpha = {}, double x = 0,
                      double y = 0)
    {
        // An empty vector leaves the plane null, which is how a test asks for a layer without
        // alpha. The bytes are copied to new[] blocks because the buffer keeps them.
        BYTE* v = nullptr;
        if (!value.empty()) {
            v = new BYTE[value.size()];
            std::memcpy(v, value.data(), value.size());
        }
        BYTE* a = nullptr;
        if (!alpha.empty()) {
            a = new BYTE[alpha.size()];
            std::memcpy(a, alpha.data(), alpha.size());
        }
        // Any depth other than 4 makes a grey buffer. The value vector must hold w * h * bpp bytes
        // and the alpha vector w * h, as nothing here checks them.
        ImageBuffer* b = bpp == 4 ? ImageBuffer::CreateColor(v, a, w, h) : ImageBuffer::CreateGray(v, a, w, h);
        b->originX = x;
        b->originY = y;
        // Alpha counts as graded even when its bytes are only 0 and 255. A test that wants the
        // binary kind sets it afterwards.
        if (a != nullptr) b->alphaKind = AlphaGraded;
        return Keep(b);
    }
    // Registers a buffer for TearDown and returns it, so results of the functions under test can
    // be wrapped in place. A buffer must be registered once only, or it would be deleted twice.
    ImageBuffer* Keep(ImageBuffer* b)
    {
        buffers_.push_back(b);
        return b;
    }
    static std::vector<BYTE> Random(size_t n, unsigned seed)
    {
        // The generator is seeded by the caller, so a failure repeats with the same bytes.
        std::mt19937 rng(seed);
        std::vector<BYTE> v(n);
        for (BYTE& b : v) b = static_cast<BYTE>(rng());
        return v;
    }
    // Copies the plane as one run, taking the rows to be packed without padding.
    static std::vector<BYTE> Bytes(const ImagePlane* p)
    {
        return std::vector<BYTE>(p->data, p->data + static_cast<size_t>(p->width) * p->height * p->bytesPerPixel);
    }

private:
    std::vector<ImageBuffer*> buffers_;
};

// The reference product of two bytes scaled back to a byte, computed without the table under test.
// Both arguments must be within 0 to 255. Tab(128, 128) is 16384 / 255 = 64.25, floored to 64.
BYTE Tab(int i, int j) { return static_cast<BYTE>(std::floor(i * j / 255.0)); }

TEST_F(BitmapBlendTest, BlendTableIsTheFlooredProduct)
{
    const BYTE* t = BlendTable();
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) ASSERT_EQ(t[256 * i + j], Tab(i, j)) << i << " " << j;
    }
    EXPECT_EQ(t[256 * 255 + 77], 77);
    EXPECT_EQ(t[256 * 128 + 128], 64);
    EXPECT_EQ(t[256 * 1 + 254], 0);
}

TEST_F(BitmapBlendTest, PositionsRoundHalfAwayFromTruncation)
{
    // Halves go up towards positive infinity, so 2.5 and -2.5 move in the same direction.
    EXPECT_EQ(RoundPosition(2.5), 3);
    EXPECT_EQ(RoundPosition(-2.5), -2);
    EXPECT_EQ(RoundPosition(2.49), 2);
    ImageBuffer* a = Make(4, 4, 1, std::vector<BYTE>(16));
    // Placed at (3, -2) after rounding, b spans columns 3 to 5 and rows -2 to 0. Only its lower
    // left pixel meets the 4 by 4 image, at column 3, row 0.
    ImageBuffer* b = Make(3, 3, 1, std::vector<BYTE>(9), {}, 2.5, -2.5);
    Overlap o;
    ASSERT_TRUE(ComputeOverlap(*a, *b, &o));
    EXPECT_EQ(o.left, 3);
    EXPECT_EQ(o.right, 4);
    EXPECT_EQ(o.top, 0);
    EXPECT_EQ(o.bottom, 1);
    EXPECT_EQ(o.indexA, 3u);
    EXPECT_EQ(o.indexB, 2 * 3u);  // row 2 of b, column 0
    // Column 4 is just past the last column of a. Right and bottom edges are exclusive, so images
    // that merely touch do not overlap.
    ImageBuffer* far = Make(2, 2, 1, std::vector<BYTE>(4), {}, 4, 0);
    EXPECT_FALSE(ComputeOverlap(*a, *far, &o));
}

// Page alpha composition in every depth pairing, rows of odd widths so that
// the vector and pixel paths both run.
TEST_F(BitmapBlendTest, ComposeOntoPageAlphaMatchesTheFormula)
{
    for (INT db : {4, 1}) {
        for (INT sb : {4, 1}) {
            // The source is 11 wide and sits at column 1, so page columns 0 and 12 must come
            // through unchanged.
            const INT w = 13, h = 3;
            std::vector<BYTE> page = Random(w * h * db, 1 + db * 10 + sb);
            std::vector<BYTE> src = Random((w - 2) * h * sb, 2 + sb);
            std::vector<BYTE> alpha = Random((w - 2) * h, 3);
            // Forces both ends of the range: alpha 0 must keep the page byte and alpha 255 must
            // give exactly the source byte.
            alpha[0] = 0;
            alpha[1] = 255;
            ImageBuffer* p = Make(w, h, db, page);
            ImageBuffer* s = Make(w - 2, h, sb, src, alpha, 1.0, 0.0);
            ASSERT_TRUE(ComposeOntoPageAlpha(*p, *s));
            const std::vector<BYTE> got = Bytes(p->colorPlane);
            for (INT y = 0; y < h; ++y) {
                for (INT x = 0; x < w; ++x) {
                    for (INT k = 0; k < db; ++k) {
                        const size_t at = (static_cast<size_t>(y) * w + x) * db + k;
                        int want = page[at];
                        if (x >= 1 && x < w - 1) {
                            const size_t si = static_cast<size_t>(y) * (w - 2) + x - 1;
                            const int a = alpha[si];
                            int sv;
                            if (db == sb) {
                                sv = src[si * sb + k];
                            } else if (db == 4) {
                                sv = k == 3 ? src[si] : 0;  // grey in the top byte
                            } else {
                                sv = 0;  // colour into grey
                            }
                            // Each product is floored before the sum. With alpha 128, source 200
                            // and page 100 this is 100 + 49 = 149. The sum cannot pass 255, as the
                            // two weights add up to 255.
                            want = Tab(a, sv) + Tab(255 - a, page[at]);
                        }
                        ASSERT_EQ(got[at], want) << db << "/" << sb << " at " << x << "," << y << " byte " << k;
                    }
                }
            }
        }
    }
}

// Here the destination has its own alpha, so the result is a combined coverage and a colour
// divided by it again. The colour and grey destinations truncate at different points and need
// separate formulas.
TEST_F(BitmapBlendTest, ComposeOntoLayerAlphaMatchesTheFormula)
{
    const INT n = 64;
    for (INT db : {4, 1}) {
        for (INT sb : {4, 1}) {
            std::vector<BYTE> d = Random(n * db, 7), da = Random(n, 8), s = Random(n * sb, 9), sa = Random(n, 10);
            da[0] = 0;
            sa[0] = 0;  // both transparent: x = 0
            sa[1] = 255;
            ImageBuffer* layer = Make(n, 1, db, d, da);
            ImageBuffer* src = Make(n, 1, sb, s, sa);
            ASSERT_TRUE(ComposeOntoLayerAlpha(*layer, *src));
            const std::vector<BYTE> gv = Bytes(layer->colorPlane), ga = Bytes(layer->alphaPlane);
            for (INT i = 0; i < n; ++i) {
                const int e = sa[i], c = da[i];
                if (db == 4) {
                    // The combined coverage: with 128 over 128 it is 128 + Tab(127, 128) = 128 +
                    // 63 = 191, over 255.
                    const double x = (e + Tab(255 - e, c)) / 255.0;
                    // With no coverage the division below would be by zero, so the pixel is
                    // expected to be cleared, whatever colour it held.
                    if (x == 0) {
                        ASSERT_EQ(ga[i], 0);
                        for (int k = 0; k < 4; ++k) ASSERT_EQ(gv[4 * i + k], 0);
                        continue;
                    }
                    ASSERT_EQ(ga[i], static_cast<int>(x * 255)) << i;
                    for (int k = 0; k < 4; ++k) {
                        const int sv = sb == 4 ? s[4 * i + k] : (k == 3 ? s[i] : 0);
                        // Both colours are weighted by their alpha, then the sum is divided by the
                        // coverage. Source 200 at 128 over 100 at 255 gives 100 + 49 = 149 with x
                        // = 1, so 149.
                        const int v = (Tab(sv, e) + Tab(255 - e, Tab(d[4 * i + k], c))) & 255;
                        ASSERT_EQ(gv[4 * i + k], static_cast<int>(v / x)) << i << " " << k;
                    }
                } else {
                    // The grey destination keeps its weights as fractions instead of flooring the
                    // coverage product first, so its alpha can differ by one from the colour case.
                    const double w = e / 255.0;
                    const double x = (1 - w) * (c / 255.0) + w;
                    if (x == 0) {
                        ASSERT_EQ(ga[i], 0);
                        ASSERT_EQ(gv[i], 0);
                        continue;
                    }
                    ASSERT_EQ(ga[i], static_cast<int>(x * 255));
                    const double sv = sb == 1 ? s[i] : 0;
                    // The casts set where fractions are dropped: each weighted colour first, then
                    // the whole sum. Moving one can shift the expected byte by one. Source 200 at
                    // 128 over 100 at 255 gives 100 + 49.8, truncated to 149.
                    const int sum = static_cast<int>(static_cast<int>(sv * w) + static_cast<int>(d[i] * c / 255.0) * (1 - w));
                    ASSERT_EQ(gv[i], static_cast<int>((sum & 255) / x)) << i;
                }
            }
        }
    }
}

// The binary composition of colour onto colour, four pixels at a time and
// the rest one by one: each alpha byte selects the bits of its whole pixel,
// for a layer placed off the page's corner (rows start mid-layer).
TEST_F(BitmapBlendTest, BinaryAlphaRowsOfAnyLength)
{
    // A row of 13 pixels makes three groups of four and one left over. The layer is wider than the
    // page, so its rows must be stepped by 17, not by the width drawn.
    const INT pw = 13, ph = 3, lw = 17, lh = 4;
    const std::vector<BYTE> page = Random(static_cast<size_t>(pw) * ph * 4, 5);
    const std::vector<BYTE> value = Random(static_cast<size_t>(lw) * lh * 4, 6);
    std::vector<BYTE> alpha = Random(static_cast<size_t>(lw) * lh, 7);
    // Cycles through 0, 255 and a random byte, so a group of four mixes pixels that are kept,
    // replaced and bit-selected.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : alpha[i];
    ImageBuffer* p = Make(pw, ph, 4, page);
    ImageBuffer* l = Make(lw, lh, 4, value, alpha, -3, 1);
    ASSERT_TRUE(ComposeOntoPageBinaryAlpha(*p, *l));
    for (INT y = 0; y < ph; ++y) {
        for (INT x = 0; x < pw; ++x) {
            const size_t pi = static_cast<size_t>(y) * pw + x;
            // The layer lies at (-3, 1), so page pixel (0, 1) reads layer column 3 of row 0, and
            // page row 0 gets nothing.
            const INT lx = x + 3, ly = y - 1;
            for (int k = 0; k < 4; ++k) {
                BYTE want = page[4 * pi + k];
                if (ly >= 0 && lx < lw) {
                    const size_t li = static_cast<size_t>(ly) * lw + lx;
                    want = static_cast<BYTE>((value[4 * li + k] & alpha[li]) | (want & ~alpha[li]));
                }
                ASSERT_EQ(p->colorPlane->data[4 * pi + k], want) << x << "," << y << " byte " << k;
            }
        }
    }
}

TEST_F(BitmapBlendTest, OpaqueBinaryAndOrFamilies)
{
    {
        ImageBuffer* p = Make(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8});
        ImageBuffer* s = Make(1, 1, 4, {0xF0, 0x0F, 0xAA, 0x55}, {0x0F}, 1, 0);
        ASSERT_TRUE(ComposeOntoPageBinaryAlpha(*p, *s));  // an alpha of 0x0F mixes bits
        EXPECT_EQ(Bytes(p->colorPlane), (std::vector<BYTE>{1, 2, 3, 4, 0x00, 0x0F, 0x0A, 0x05}));
        // The page stays as it was because the source is masked by its alpha before the OR.
        // Unmasked, the first byte would become 0xF0.
        ASSERT_TRUE(ComposeOntoPageOr(*p, *s));
        EXPECT_EQ(Bytes(p->colorPlane), (std::vector<BYTE>{1, 2, 3, 4, 0x00, 0x0F, 0x0A, 0x05}));
        ImageBuffer* g = Make(1, 1, 1, {0x81}, {}, 0, 0);
        // Grey goes only into the top byte of a colour pixel: 0x04 | 0x81 = 0x85.
        ASSERT_TRUE(ComposeOntoPageOr(*p, *g));
        EXPECT_EQ(Bytes(p->colorPlane), (std::vector<BYTE>{1, 2, 3, 0x85, 0x00, 0x0F, 0x0A, 0x05}));
        // Opaque painting replaces the whole pixel, so the three lower bytes become 0 where the OR
        // kept them.
        ASSERT_TRUE(ComposeOntoPageOpaque(*p, *g));
        EXPECT_EQ(Bytes(p->colorPlane), (std::vector<BYTE>{0, 0, 0, 0x81, 0x00, 0x0F, 0x0A, 0x05}));
    }
    {
        // Grey layer: a colour source clears where its binary alpha is set.
        ImageBuffer* layer = Make(2, 1, 1, {0x77, 0x66}, {0, 0});
        ImageBuffer* src = Make(2, 1, 4, {1, 1, 1, 1, 2, 2, 2, 2}, {255, 0});
        // The second pixel has alpha 0 and keeps both its value 0x66 and its alpha.
        ASSERT_TRUE(ComposeOntoLayerBinaryAlpha(*layer, *src));
        EXPECT_EQ(Bytes(layer->colorPlane), (std::vector<BYTE>{0x00, 0x66}));
        EXPECT_EQ(Bytes(layer->alphaPlane), (std::vector<BYTE>{255, 0}));
        // The source has no alpha plane and still sets the layer's alpha to 255 where it lands.
        ASSERT_TRUE(ComposeOntoLayerOpaque(*layer, *Make(1, 1, 1, {9}, {}, 1, 0)));
        EXPECT_EQ(Bytes(layer->colorPlane), (std::vector<BYTE>{0x00, 9}));
        EXPECT_EQ(Bytes(layer->alphaPlane), (std::vector<BYTE>{255, 255}));
    }
}

TEST_F(BitmapBlendTest, AlphaOpacityAndMasks)
{
    {
        ImageBuffer* b = Make(2, 1, 1, {1, 2}, {255, 100});
        // The opacity is first truncated to a byte, 127, and then multiplied through the table:
        // 255 gives 127 and 100 gives 49.
        ASSERT_TRUE(MultiplyAlphaByOpacity(*b, 0.5));
        EXPECT_EQ(Bytes(b->alphaPlane), (std::vector<BYTE>{127, Tab(127, 100)}));
        ImageBuffer* c = Make(2, 1, 1, {1, 2});
        // A buffer without alpha has nothing to scale, so it must gain an alpha plane and be
        // marked as graded.
        ASSERT_TRUE(MultiplyAlphaByOpacity(*c, 0.5));
        ASSERT_NE(c->alphaPlane, nullptr);
        EXPECT_EQ(c->alphaKind, AlphaGraded);
    }
    {
        // The mask covers only the middle of the layer: the rest is cleared.
        ImageBuffer* layer = Make(3, 3, 1, std::vector<BYTE>(9, 5), std::vector<BYTE>(9, 0xFF));
        // This mask has no alpha plane, so its value plane does the clipping, combined bitwise
        // with the layer's alpha.
        ImageBuffer* mask = Make(1, 1, 1, {0x0F}, {}, 1, 1);
        ASSERT_TRUE(IntersectAlphaWithMask(*layer, *mask));
        EXPECT_EQ(Bytes(layer->alphaPlane), (std::vector<BYTE>{0, 0, 0, 0, 0x0F, 0, 0, 0, 0}));
        // A mask that misses the layer clips all of it.
        ImageBuffer* miss = Make(1, 1, 1, {0xFF}, {}, 9, 9);
        // The previous step left most of the alpha at 0, which would hide a mask that fails to
        // clip.
        std::memset(layer->alphaPlane->data, 0xFF, 9);
        ASSERT_TRUE(IntersectAlphaWithMask(*layer, *miss));
        EXPECT_EQ(Bytes(layer->alphaPlane), std::vector<BYTE>(9, 0));
        // A mask hanging over the layer's left edge.
        ImageBuffer* edge = Make(2, 1, 4, {0x11, 0, 0, 0, 0x3C, 0, 0, 0}, {}, -1, 1);
        std::memset(layer->alphaPlane->data, 0xFF, 9);
        // Pixel 0 of the mask falls off the left, so pixel 1 clips column 0 of row 1. Of a
        // four-byte mask pixel the first byte counts, here 0x3C.
        ASSERT_TRUE(IntersectAlphaWithMask(*layer, *edge));
        EXPECT_EQ(Bytes(layer->alphaPlane), (std::vector<BYTE>{0, 0, 0, 0x3C, 0, 0, 0, 0, 0}));
    }
    {
        ImageBuffer* layer = Make(3, 1, 1, {1, 2, 3}, {200, 200, 200});
        ImageBuffer* mask = Make(2, 1, 1, {0, 0}, {128, 255}, 1, 0);
        // Outside the mask the alpha stays at 200, unlike the intersection above, which clears it.
        // Under the mask, 128 gives Tab(128, 200) = 100 and then 49 at half opacity, and 255 gives
        // 99.
        ASSERT_TRUE(MultiplyAlphaByMask(*layer, *mask, 0.5));
        EXPECT_EQ(Bytes(layer->alphaPlane), (std::vector<BYTE>{200, Tab(127, Tab(128, 200)), Tab(127, 200)}));
        ImageBuffer* unit = Make(1, 1, 1, {0}, {51});
        ASSERT_TRUE(MultiplyAlphaByMask(*layer, *unit, 1.0));
        EXPECT_EQ(layer->alphaPlane->data[0], Tab(51, 200));
    }
    {
        // A smaller B is read within its own size only.
        ImageBuffer* a = Make(3, 2, 1, std::vector<BYTE>(6), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        ImageBuffer* b = Make(1, 5, 1, std::vector<BYTE>(5), {1, 2, 3, 4, 5});
        ImageBuffer* tiny = Make(1, 1, 1, {0}, {0x0F});
        // The planes are matched byte by byte from the start, not by row and column: five bytes in
        // one column meet the first five of a 3 by 2 plane, and the sixth stays.
        ASSERT_TRUE(IntersectMaskPlanes(*a, *b));
        EXPECT_EQ(Bytes(a->alphaPlane), (std::vector<BYTE>{1, 2, 3, 4, 5, 0xFF}));
        // Only the first byte may be touched, and 1 & 0x0F is still 1. Going further would show in
        // the last byte, which would drop from 0xFF to 0x0F.
        ASSERT_TRUE(IntersectMaskPlanes(*a, *tiny));
        EXPECT_EQ(Bytes(a->alphaPlane), (std::vector<BYTE>{1, 2, 3, 4, 5, 0xFF}));
    }
}

TEST_F(BitmapBlendTest, UniformExpansionCoveragePaintingAndMaskedFills)
{
    ImageBuffer* opaque = Make(1, 1, 4, {1, 2, 3, 4});
    ImageBuffer* e = Keep(ExpandUniformImage(*opaque, 3, 2, 1.0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->alphaPlane, nullptr);
    EXPECT_EQ(e->alphaKind, AlphaOpaque);
    // Byte 20 is the first byte of the sixth and last pixel, so the fill reached the end.
    EXPECT_EQ(Bytes(e->colorPlane)[20], 1);
    ImageBuffer* half = Keep(ExpandUniformImage(*opaque, 2, 1, 0.5));
    ASSERT_NE(half->alphaPlane, nullptr);
    EXPECT_EQ(Bytes(half->alphaPlane), (std::vector<BYTE>{127, 127}));

    ImageBuffer* coverage = Make(3, 1, 1, {255, 0, 255});
    ImageBuffer* brush = Make(1, 1, 1, {0x40}, {200});
    ImageBuffer* mask = Make(3, 1, 1, {0, 0, 0}, {255, 255, 100});
    // Opacity 0.5 becomes 127, and with the brush alpha 200 that gives 99. Full coverage under
    // mask 255 keeps 99, no coverage gives 0, and mask 100 gives Tab(99, 100) = 38.
    ImageBuffer* painted = Keep(PaintCoverage(*coverage, *brush, mask, 0.5));
    ASSERT_NE(painted, nullptr);
    // The brush colour fills even the uncovered pixel; its alpha of 0 is what hides it.
    EXPECT_EQ(Bytes(painted->colorPlane), (std::vector<BYTE>{0x40, 0x40, 0x40}));
    EXPECT_EQ(Bytes(painted->alphaPlane),
              (std::vector<BYTE>{static_cast<BYTE>(Tab(Tab(127, 200), 255)), 0, static_cast<BYTE>(Tab(Tab(127, 200), 100))}));

    {
        // A uniform brush without a mask, or with a mask of one pixel, which
        // acts as an opacity.
        ImageBuffer* grey = Keep(PaintCoverage(*coverage, *brush, nullptr, 1.0));
        EXPECT_EQ(Bytes(grey->colorPlane), (std::vector<BYTE>{0x40, 0x40, 0x40}));
        EXPECT_EQ(Bytes(grey->alphaPlane), (std::vector<BYTE>{200, 0, 200}));
        ImageBuffer* solid = Make(1, 1, 4, {1, 2, 3, 4}, {180});
        ImageBuffer* point = Make(1, 1, 1, {0}, {128});
        ImageBuffer* faded = Keep(PaintCoverage(*coverage, *solid, point, 0.5));
        EXPECT_EQ(Bytes(faded->colorPlane), (std::vector<BYTE>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
        // The opacity and the mask's alpha combine as fractions before truncation to a byte. The
        // product lies at about 64, where a rounding error could truncate to 63, so the order of
        // the operations matters.
        const BYTE a = static_cast<BYTE>(Tab(static_cast<INT>(0.5 * (128 / 255.0) * 255), 180));
        EXPECT_EQ(Bytes(faded->alphaPlane), (std::vector<BYTE>{a, 0, a}));
        EXPECT_EQ(faded->alphaKind, AlphaGraded);
    }

    ImageBuffer* layer = Make(3, 1, 4, std::vector<BYTE>(12, 0), {0, 0, 0});
    ImageBuffer* colour = Make(1, 1, 4, {9, 8, 7, 6});
    // Covered pixels take the colour and full alpha, although the colour image has no alpha plane.
    // The uncovered one keeps its zeros.
    ASSERT_TRUE(FillMaskedColor(*layer, *coverage, *colour));
    EXPECT_EQ(Bytes(layer->colorPlane), (std::vector<BYTE>{9, 8, 7, 6, 0, 0, 0, 0, 9, 8, 7, 6}));
    EXPECT_EQ(Bytes(layer->alphaPlane), (std::vector<BYTE>{255, 0, 255}));

    ImageBuffer* unit = Keep(CreateUnitMaskImage(false));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Bytes(unit->colorPlane), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
    // The planes come from a pool rather than new[], so this buffer has to be deleted before
    // TearDown destroys the pools.
    EXPECT_EQ(unit->planesInPool9, 1);
}

// A page with an opaque solid layer, a patterned layer of all-or-nothing
// alpha and a translucent layer over both.
TEST_F(BitmapBlendTest, PageCompositeOfSolidPatternedAndTranslucentLayers)
{
    ImageBuffer* page = Make(4, 2, 1, std::vector<BYTE>(8, 0));
    ImageBuffer* solid = Make(2, 2, 1, {100, 100, 100, 100}, {}, 0, 0);
    ImageBuffer* pattern = Make(4, 1, 1, {200, 200, 200, 200}, {255, 0, 255, 0}, 0, 1);
    // Make marked the alpha as graded, so the kind is set here to have the layer composed as
    // all-or-nothing.
    pattern->alphaKind = AlphaBinary;
    ImageBuffer* glass = Make(2, 2, 1, {50, 50, 50, 50}, {128, 128, 128, 128}, 2, 0);
    // The order is part of the result, as each layer is blended with what the earlier ones left on
    // the page.
    for (ImageBuffer* layer : {solid, pattern, glass}) ASSERT_TRUE(ComposeLayerOntoPage(*page, *layer));
    // Glass over the empty page gives Tab(128, 50) = 25. Over the pattern's 200 it gives 25 +
    // Tab(127, 200) = 25 + 99 = 124. The pattern's gaps show the solid's 100 at column 1 and the
    // bare page, under the glass, at column 3.
    const int g0 = Tab(128, 50), g200 = Tab(128, 50) + Tab(127, 200);
    EXPECT_EQ(Bytes(page->colorPlane),
              (std::vector<BYTE>{100, 100, static_cast<BYTE>(g0), static_cast<BYTE>(g0),  //
                                 200, 100, static_cast<BYTE>(g200), static_cast<BYTE>(g0)}));
}

}  // namespace
