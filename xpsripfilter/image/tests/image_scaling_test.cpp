// Image scaling: area averaging, bilinear enlargement and the edge modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xpsripfilter/image/image_memory.h"
#include "xpsripfilter/image/image_scaling.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Take(BYTE* plane, size_t n)
{
    Bytes out(plane, plane + n);
    FreeImageMemory(&plane);
    return out;
}

TEST(ImageScaling, ShrinkFourToThreeUsesAreaWeights)
{
    const BYTE row[4] = {30, 60, 90, 120};
    const Bytes out = Take(ShrinkHorizontal(row, 1, 4, 1, 3), 3);
    // (30 + 60/3) * 3/4 = 37.5 -> 38 (ties to even), (40 + 60) * 3/4 = 75, (30 + 120) * 3/4 = 112.5 -> 112.
    EXPECT_EQ(out, (Bytes{38, 75, 112}));
    // The vertical form truncates.
    const Bytes down = Take(ShrinkVertical(row, 1, 1, 4, 3), 3);
    EXPECT_EQ(down, (Bytes{37, 75, 112}));
}

TEST(ImageScaling, TenRowsToOneAverageAll)
{
    Bytes column(10);
    for (int i = 0; i < 10; ++i) column[i] = static_cast<BYTE>(i * 20 + 1);
    EXPECT_EQ(Take(ShrinkVertical(column.data(), 1, 1, 10, 1), 1), Bytes{91});
}

TEST(ImageScaling, EnlargeTwoToFourByEdgeMode)
{
    const BYTE row[2] = {0, 200};
    // Samples at -0.5, 0, 0.5, 1.0: clamped, the first two are pixel 0.
    EXPECT_EQ(Take(Enlarge(row, 2, 1, 4, 1, 1, kEdgeNone), 4), (Bytes{0, 0, 100, 200}));
    // Tiling mixes the first target pixel from the last and first pixels.
    EXPECT_EQ(Take(Enlarge(row, 2, 1, 4, 1, 1, kEdgeTile), 4), (Bytes{100, 0, 100, 200}));
    // Flipping repeats the edge pixel in x.
    EXPECT_EQ(Take(Enlarge(row, 2, 1, 4, 1, 1, kEdgeFlipX), 4), (Bytes{0, 0, 100, 200}));
}

TEST(ImageScaling, ColourPixelsScaleEachByte)
{
    const BYTE px[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    EXPECT_EQ(Take(Enlarge(px, 2, 1, 4, 1, 4, kEdgeNone), 16),
              (Bytes{10, 20, 30, 40, 10, 20, 30, 40, 30, 40, 50, 60, 50, 60, 70, 80}));
    EXPECT_EQ(BilinearArgb(0x00000000, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0.5f, 0.0f), 0x7F7F7F7Fu);
}

TEST(ImageScaling, ScaleImageResamplesPlanesAndOpaquesUnusedAlpha)
{
    BYTE* color = nullptr;
    BYTE* alpha = nullptr;
    ASSERT_EQ(AllocImageMemory(&color, 4 * 4 * 4), S_OK);
    ASSERT_EQ(AllocImageMemory(&alpha, 4 * 4), S_OK);
    for (int i = 0; i < 16; ++i) color[4 * i] = static_cast<BYTE>(i * 10), alpha[i] = static_cast<BYTE>(i);
    ImageBuffer* image = ImageBuffer::CreateColor(color, alpha, 4, 4);
    ASSERT_NE(image, nullptr);
    image->planesInImageMemory = 1;
    EXPECT_EQ(ScaleImage(image, 4, 4, kEdgeNone), nullptr);  // same size
    EXPECT_EQ(ScaleImage(image, 0, 4, kEdgeNone), nullptr);
    ImageBuffer* half = ScaleImage(image, 2, 2, kEdgeNone);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(ImageBuffer::Width(half), 2);
    EXPECT_EQ(half->resolutionX, 96.0);
    EXPECT_EQ(half->colorPlane->data[0], 25);  // (0 + 10 + 40 + 50) / 4
    EXPECT_EQ(half->alphaPlane->data[3], (10 + 11 + 14 + 15) / 4);
    ImageBuffer::Delete(&half);
    image->alphaKind = AlphaOpaque;  // plane present but not in use
    ImageBuffer* big = ScaleImage(image, 8, 3, kEdgeTile);
    ASSERT_NE(big, nullptr);
    for (int i = 0; i < 24; ++i) ASSERT_EQ(big->alphaPlane->data[i], 255);
    ImageBuffer::Delete(&big);
    ImageBuffer::Delete(&image);
}

TEST(ImageScaling, MixedAxesMatchTwoSteps)
{
    Bytes plane(6 * 5);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<BYTE>(i * 7);
    // Width grows, height shrinks: enlarge the width, then shrink rows.
    BYTE* wide = Enlarge(plane.data(), 6, 5, 9, 5, 1, kEdgeNone);
    const Bytes expected = Take(ShrinkVertical(wide, 1, 9, 5, 2), 18);
    FreeImageMemory(&wide);
    EXPECT_EQ(Take(ResamplePlane(plane.data(), 1, kEdgeNone, 6, 5, 9, 2), 18), expected);
}

}  // namespace

namespace {

// The four-byte enlargement (vector form) gives, byte for byte, what the
// one-byte form gives for each channel plane on its own.
// The colour rows (vector code, two pixels at a time where the processor
// has the unit) against the one-byte rows, for an odd and an even width.
TEST(ImageScaling, ColourEnlargementMatchesPlaneByPlane)
{
    const INT sw = 13, sh = 7;
    Bytes color(static_cast<size_t>(sw) * sh * 4);
    for (size_t i = 0; i < color.size(); ++i) color[i] = static_cast<BYTE>((i * 37) ^ (i >> 3));
    for (const auto& [tw, th] : std::vector<std::pair<INT, INT>>{{41, 19}, {40, 8}}) {
        for (INT mode = 0; mode <= 4; ++mode) {
            const Bytes wide = Take(Enlarge(color.data(), sw, sh, tw, th, 4, mode), static_cast<size_t>(tw) * th * 4);
            for (int c = 0; c < 4; ++c) {
                Bytes plane(static_cast<size_t>(sw) * sh);
                for (size_t i = 0; i < plane.size(); ++i) plane[i] = color[4 * i + c];
                const Bytes one = Take(Enlarge(plane.data(), sw, sh, tw, th, 1, mode), static_cast<size_t>(tw) * th);
                for (size_t i = 0; i < one.size(); ++i)
                    ASSERT_EQ(wide[4 * i + c], one[i]) << "mode " << mode << " byte " << i;
            }
        }
    }
}

// Large enlargements run in bands of rows on the workers: the same bytes as
// on one thread, for each edge mode, depth and a band count that leaves a
// short last band.
TEST(ImageScaling, EnlargementOnWorkersMatchesOneThread)
{
    struct Cap {
        explicit Cap(const char* v)
        {
            if (const char* old = std::getenv("ZE_THREADS")) old_ = old, had_ = true;
            setenv("ZE_THREADS", v, 1);
        }
        ~Cap() { had_ ? setenv("ZE_THREADS", old_.c_str(), 1) : unsetenv("ZE_THREADS"); }
        std::string old_;
        bool had_ = false;
    };
    const INT sw = 29, sh = 11, tw = 517, th = 301;  // 301 rows: ten bands, the last of 13
    Bytes source(static_cast<size_t>(sw) * sh * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<BYTE>((i * 53) ^ (i >> 2));
    for (const INT n : {1, 4}) {
        for (INT mode = 0; mode <= 4; ++mode) {
            const size_t bytes = static_cast<size_t>(tw) * th * n;
            Bytes one, many;
            {
                Cap cap("1");
                one = Take(Enlarge(source.data(), sw, sh, tw, th, n, mode), bytes);
            }
            {
                Cap cap("7");
                many = Take(Enlarge(source.data(), sw, sh, tw, th, n, mode), bytes);
            }
            EXPECT_EQ(one, many) << "depth " << n << " mode " << mode;
        }
    }
}

}  // namespace

namespace {

// Rows of an enlargement made alone are those rows of the whole one: for
// each edge mode and depth, graded, unused and same-size alpha, and windows
// at the top, inside and at the bottom. Where a plane would shrink there
// are no rows alone.
TEST(ImageScaling, EnlargedRowsAloneAreTheRowsOfTheWhole)
{
    const auto image = [](INT w, INT h, INT n, INT alphaW, INT alphaH, INT kind) {
        BYTE* value = nullptr;
        BYTE* alpha = nullptr;
        EXPECT_EQ(AllocImageMemory(&value, static_cast<size_t>(w) * h * n), S_OK);
        for (size_t i = 0; i < static_cast<size_t>(w) * h * n; ++i) value[i] = static_cast<BYTE>((i * 41) ^ (i >> 3));
        if (alphaW > 0) {
            EXPECT_EQ(AllocImageMemory(&alpha, static_cast<size_t>(alphaW) * alphaH), S_OK);
            for (size_t i = 0; i < static_cast<size_t>(alphaW) * alphaH; ++i) alpha[i] = static_cast<BYTE>(i * 13 + 7);
        }
        ImageBuffer* b = n == 4 ? ImageBuffer::CreateColor(value, alpha, w, h) : ImageBuffer::CreateGray(value, alpha, w, h);
        if (b != nullptr && alpha != nullptr) b->alphaPlane->width = alphaW, b->alphaPlane->height = alphaH;
        b->planesInImageMemory = 1;
        b->alphaKind = kind;
        return b;
    };
    struct Case {
        const char* name;
        INT n, alphaW, alphaH, kind, tw, th;
    } cases[] = {
        {"colour, graded alpha", 4, 7, 5, AlphaGraded, 61, 37},
        {"grey, no alpha", 1, 0, 0, AlphaOpaque, 61, 37},
        {"colour, unused alpha", 4, 7, 5, AlphaOpaque, 23, 40},
        {"grey, alpha already the size", 1, 23, 9, AlphaBinary, 23, 9},
        {"wider, same height", 4, 7, 5, AlphaGraded, 30, 5},
    };
    for (const Case& k : cases) {
        for (INT mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(std::string(k.name) + ", edge mode " + std::to_string(mode));
            ImageBuffer* source = image(7, 5, k.n, k.alphaW, k.alphaH, k.kind);
            ImageBuffer* whole = ScaleImage(source, k.tw, k.th, mode);
            ASSERT_NE(whole, nullptr);
            // Windows of rows, of columns and of both: the same bytes as the
            // whole image's rectangle.
            const std::vector<ScaleWindow> windows = {{0, 3, 0, k.tw},          {2, 1, 0, k.tw},
                                                      {4, k.th - 4, 0, k.tw},   {0, k.th, 0, k.tw},
                                                      {0, k.th, 3, k.tw - 5},   {1, 2, k.tw - 1, 1},
                                                      {k.th - 2, 2, 0, 1}};
            for (const ScaleWindow& w : windows) {
                SCOPED_TRACE("window at row " + std::to_string(w.firstRow) + ", column " +
                             std::to_string(w.firstColumn));
                ImageBuffer* part = ScaleImageWindow(source, k.tw, k.th, mode, w);
                ASSERT_NE(part, nullptr);
                EXPECT_EQ(ImageBuffer::Width(part), w.columnCount);
                EXPECT_EQ(ImageBuffer::Height(part), w.rowCount);
                for (const auto plane : {&ImageBuffer::colorPlane, &ImageBuffer::alphaPlane}) {
                    const ImagePlane* whole_plane = whole->*plane;
                    const ImagePlane* p = part->*plane;
                    ASSERT_EQ(whole_plane == nullptr, p == nullptr);
                    if (whole_plane == nullptr) continue;
                    const size_t n = whole_plane->bytesPerPixel;
                    for (INT r = 0; r < w.rowCount; ++r) {
                        const size_t at = (w.firstRow + r) * static_cast<size_t>(k.tw) + w.firstColumn;
                        const BYTE* from = whole_plane->data + at * n;
                        const BYTE* got = p->data + r * static_cast<size_t>(w.columnCount) * n;
                        ASSERT_EQ(Bytes(got, got + w.columnCount * n), Bytes(from, from + w.columnCount * n))
                            << "row " << r;
                    }
                }
                ImageBuffer::Delete(&part);
            }
            EXPECT_EQ(ScaleImageWindow(source, k.tw, k.th, mode, {k.th - 1, 2, 0, k.tw}), nullptr)
                << "past the last row";
            EXPECT_EQ(ScaleImageWindow(source, k.tw, k.th, mode, {0, 1, k.tw - 1, 2}), nullptr)
                << "past the last column";
            ImageBuffer::Delete(&whole);
            ImageBuffer::Delete(&source);
        }
    }
    // Narrower, or lower: the whole image shrinks an axis.
    ImageBuffer* source = image(7, 5, 4, 0, 0, AlphaOpaque);
    EXPECT_EQ(ScaleImageWindow(source, 6, 20, kEdgeNone, {0, 4, 0, 6}), nullptr);
    EXPECT_EQ(ScaleImageWindow(source, 20, 4, kEdgeNone, {0, 4, 0, 20}), nullptr);
    EXPECT_EQ(ScaleImageWindow(source, 7, 5, kEdgeNone, {0, 4, 0, 7}), nullptr);
    ImageBuffer::Delete(&source);
}

}  // namespace
