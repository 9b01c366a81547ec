/*
 * Checks the halftone code from building planes to dithering rows, mostly with matrices small
 * enough to work out by hand. Test-owned bytes are wrapped as source planes, which are then built
 * either singly through HT_MakeDither or as a whole set through HT_CreateHalftoneFromSource. The
 * kernels combine such a set with a HalftoneLine that names the output buffers. Source planes only
 * borrow their bytes, while built planes and sets belong to the test, which must free them. Output
 * buffers start as 0xEE, so bytes that should stay untouched can be told from bytes written as
 * zero.
 */
#include "xpsripfilter/devicecolour/halftone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A source record plane over test-owned bytes (the table manager's shape:
// stride W, packed level table).
HalftonePlane Matrix(Bytes& cells, DWORD w, DWORD h)
{
    // Zero initialisation leaves the level table null, which is what a one-bit source needs. The
    // plane points into the caller's vector, which must stay alive and unresized while the plane
    // is in use.
    HalftonePlane p{};
    p.width = w;
    p.height = h;
    p.stride = w;
    p.matrix = cells.data();
    return p;
}

HalftonePlane TwoBitPlane(Bytes& cells, DWORD w, DWORD h, Bytes& packed, DWORD a, DWORD entryBits = 2)
{
    // The table has 256 rows, one per level, of a entries each. A matrix cell is a column index
    // into such a row and not a threshold, so cells must stay below a.
    HalftonePlane p = Matrix(cells, w, h);
    p.entryBits = entryBits;
    p.lutWidth = a;
    p.lutHeight = 256;
    p.lut = packed.data();
    return p;
}

// Packs rows of 2-bit entries, most significant first.
Bytes Pack2(const std::vector<Bytes>& rows)
{
    // Groups run on across row ends without padding, and only full groups of four are written, so
    // the total number of entries must be a multiple of four. The row 0, 1, 2, 3 packs to 0x1B.
    Bytes out;
    BYTE acc = 0;
    int n = 0;
    for (const Bytes& r : rows)
        for (BYTE e : r) {
            acc = static_cast<BYTE>(acc << 2 | (e & 3));
            if (++n == 4) {
                out.push_back(acc);
                acc = 0;
                n = 0;
            }
        }
    return out;
}

Bytes IdentityCurves()
{
    // Four curves of 256 bytes lie one after another, so the curve of plane k starts at 256 * k.
    Bytes c(1024);
    for (int i = 0; i < 1024; ++i) c[i] = static_cast<BYTE>(i & 0xFF);
    return c;
}

// Frees the set when the test leaves its scope, also after a failed ASSERT. A null set is fine,
// since HT_FreeHalftone accepts null.
struct SetHolder {
    HalftoneSet* set;
    ~SetHolder() { HT_FreeHalftone(set); }
};

TEST(HalftoneTest, ResolutionClasses)
{
    // The order of the axes matters: 600 x 1200 is class 0 but 1200 x 600 is class 3.
    const struct {
        LONG x, y;
        int cls;
    } cases[] = {{600, 600, 1},  {600, 1200, 0},  {1200, 1200, 0}, {1200, 600, 3},
                 {300, 300, 2},  {600, 2400, 2},  {1200, 2400, 2}, {2400, 2400, 1}, {300, 600, 1}};
    for (const auto& c : cases) EXPECT_EQ(HT_ResolutionClass(c.x, c.y), c.cls) << c.x << "x" << c.y;
}

TEST(HalftoneTest, OneBitBuildMovesThresholdsThroughTheCurveAndExtendsRows)
{
    Bytes cells = {0, 64, 128, 255};
    const HalftonePlane source = Matrix(cells, 2, 2);
    HalftonePlane out{};
    const HT_MakeDither maker;

    Bytes identity(256);
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(maker.Build1Bit(source, identity.data(), &out));
    // A row is extended by seven cells that repeat it from its start, so width 2 gives a stride of
    // 9. A kernel can then read eight neighbouring cells from any starting column without
    // wrapping.
    EXPECT_EQ(out.stride, 9u);
    // A built threshold is the lowest level whose curve value reaches the cell, and at least 1.
    // Cell 0 therefore becomes 1, which keeps level 0 from ever printing.
    EXPECT_EQ(Bytes(out.matrix, out.matrix + 18),
              (Bytes{1, 64, 1, 64, 1, 64, 1, 64, 1, 128, 255, 128, 255, 128, 255, 128, 255, 128}));
    EXPECT_EQ(out.lut, nullptr);
    // The build hands its matrix to the caller, so it is released before out is filled again.
    delete[] out.matrix;

    // A steeper curve reaches each threshold at a lower level.
    Bytes steep(256);
    // Doubling reaches 64 at level 32 and 128 at level 64. Cell 255 needs level 128, because level
    // 127 gives only 254.
    for (int i = 0; i < 256; ++i) steep[i] = static_cast<BYTE>(i * 2 > 255 ? 255 : i * 2);
    ASSERT_TRUE(maker.Build1Bit(source, steep.data(), &out));
    EXPECT_EQ(Bytes(out.matrix, out.matrix + 2), (Bytes{1, 32}));
    EXPECT_EQ(Bytes(out.matrix + 9, out.matrix + 11), (Bytes{64, 128}));
    delete[] out.matrix;

    // A curve that never reaches a threshold gives 255.
    Bytes flat(256, 10);
    ASSERT_TRUE(maker.Build1Bit(source, flat.data(), &out));
    EXPECT_EQ(Bytes(out.matrix, out.matrix + 2), (Bytes{1, 255}));
    delete[] out.matrix;
}

class OneBitKernelTest : public ::testing::Test {
protected:
    // Row 0 is a rising ramp and row 1 is split into never-but-for-black and always-but-for-white
    // halves, so the output tells which row and column were used.
    void SetUp() override
    {
        // Plane 3 of the source feeds a mono set's plane 0.
        cells_ = {1, 32, 64, 96, 128, 160, 192, 224,  // row 0
                  255, 255, 255, 255, 1, 1, 1, 1};    // row 1
        source_.planes[3] = Matrix(cells_, 8, 2);
        // A mono set may be built without tone curves, and the cells then serve unchanged as
        // thresholds.
        set_.set = HT_CreateHalftoneFromSource(kHalftoneMono, 1, source_, nullptr);
        ASSERT_NE(set_.set, nullptr);
        ASSERT_EQ(set_.set->built, 1u);
    }

    // Dithers equal-length lines and returns the written bytes as hex text, or "refused" when the
    // kernel does not return 1. Each line has eight output bytes, so a line may hold at most 64
    // pixels.
    std::string Dither(const Bytes& px, LONG x0, LONG y0, LONG lines = 1)
    {
        const LONG width = static_cast<LONG>(px.size()) / lines;
        out_.assign(8 * lines, 0xEE);
        HalftoneLine line{width, lines, 8, 1, 1, {nullptr, nullptr, nullptr, out_.data()}};
        if (HT_DitherMonoLine(px.data(), width, lines, &line, x0, y0, set_.set) != 1) return "refused";
        std::string s;
        char t[4];
        for (LONG l = 0; l < lines; ++l)
            for (LONG i = 0; i < (width + 7) / 8; ++i) {
                std::snprintf(t, sizeof t, "%02X ", out_[l * 8 + i]);
                s += t;
            }
        // Drops the space after the last byte, so the expected strings need none.
        s.pop_back();
        return s;
    }

    Bytes cells_;
    HalftoneSet source_{};
    SetHolder set_{nullptr};
    Bytes out_;
};

TEST_F(OneBitKernelTest, ExactBits)
{
    // A pixel prints when its value is at least the threshold. Level 100 passes 1, 32, 64 and 96
    // in row 0, giving F0, and only the last four cells of row 1, giving 0F. In the ramp only the
    // first pixel fails, 0 against 1, hence 7F.
    const struct {
        const char* name;
        Bytes pixels;
        LONG x0, y0, lines;
        const char* expected;
    } cases[] = {
        {"13 pixels: the second byte holds 5 in its high bits", Bytes(13, 100), 0, 0, 1, "F0 F0"},
        {"full black always prints", Bytes(13, 255), 0, 0, 1, "FF F8"},
        {"white never prints", Bytes(16, 0), 0, 0, 1, "00 00"},
        {"x0 beyond the matrix width wraps", Bytes(13, 100), 16, 0, 1, "F0 F0"},
        {"row from y0 modulo the height", Bytes(8, 100), 0, 3, 1, "0F"},
        {"ramp", {0, 40, 70, 100, 130, 170, 200, 230}, 0, 0, 1, "7F"},
        {"two lines advance the matrix row and the output", Bytes(16, 100), 0, 0, 2, "F0 0F"},
        {"x0 not a multiple of 8", Bytes(8, 100), 4, 0, 1, "refused"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dither(c.pixels, c.x0, c.y0, c.lines), c.expected) << c.name;
}

TEST_F(OneBitKernelTest, RefusalsLeaveTheOutputAlone)
{
    Bytes px(8, 100), out(8, 0xEE);
    HalftoneLine line{8, 1, 8, 1, 1, {nullptr, nullptr, nullptr, out.data()}};
    HalftoneLine noPlane{8, 1, 8, 1, 1, {out.data(), nullptr, nullptr, nullptr}};  // mono writes only the fourth
    HalftoneLine threeBits = line;
    threeBits.bitsPerPixel = 3;
    EXPECT_EQ(HT_DitherMonoLine(px.data(), 8, 1, &noPlane, 0, 0, set_.set), 0);
    EXPECT_EQ(HT_DitherMonoLine(px.data(), 8, 1, &threeBits, 0, 0, set_.set), 0);
    EXPECT_EQ(HT_DitherMonoLine(nullptr, 8, 1, &line, 0, 0, set_.set), 0);
    EXPECT_EQ(HT_DitherMonoLine(px.data(), 0, 1, &line, 0, 0, set_.set), 0);
    EXPECT_EQ(HT_DitherMonoLine(px.data(), 8, 0, &line, 0, 0, set_.set), 0);
    EXPECT_EQ(HT_DitherMonoLine(px.data(), 8, 1, &line, 0, 0, nullptr), 0);
    // Although -8 is a multiple of 8, a negative start is refused.
    EXPECT_EQ(HT_DitherMonoLine(px.data(), 8, 1, &line, -8, 0, set_.set), 0);
    // Every refused call above that had an output was given this same buffer, so one comparison at
    // the end covers them.
    EXPECT_EQ(out, Bytes(8, 0xEE));
}

TEST(HalftoneTest, ColourKernelDithersByteKOfEachPixelIntoPlaneK)
{
    Bytes cells(64, 128);  // 8 x 8 of threshold 128
    HalftoneSet source{};
    for (auto& p : source.planes) p = Matrix(cells, 8, 8);
    // A colour set needs tone curves even when they change nothing, so identity curves keep the
    // threshold at 128.
    const Bytes curves = IdentityCurves();
    SetHolder set{HT_CreateHalftoneFromSource(kHalftoneColor, 1, source, curves.data())};
    ASSERT_NE(set.set, nullptr);

    // Pixel x: cyan on even pixels, magenta never, yellow from pixel 4, black always.
    Bytes px;
    for (int x = 0; x < 8; ++x) {
        px.push_back(x % 2 == 0 ? 200 : 0);
        // 127 lies just below the threshold and the 128 in the next byte lies exactly on it, which
        // pins the comparison to "at least" and not "above".
        px.push_back(127);
        px.push_back(x >= 4 ? 128 : 0);
        px.push_back(255);
    }
    Bytes c(1, 0xEE), m(1, 0xEE), y(1, 0xEE), k(1, 0xEE);
    HalftoneLine all{8, 1, 1, 4, 1, {c.data(), m.data(), y.data(), k.data()}};
    ASSERT_EQ(HT_DitherColorLine(px.data(), 8, 1, &all, 0, 0, set.set), 1);
    // The leftmost pixel goes to the highest bit, so even pixels give 10101010, and pixels 4 to 7
    // give 00001111.
    EXPECT_EQ(c[0], 0xAA);
    EXPECT_EQ(m[0], 0x00);
    EXPECT_EQ(y[0], 0x0F);
    EXPECT_EQ(k[0], 0xFF);

    // Only the planes with an output take part.
    Bytes m2(1, 0xEE), k2(1, 0xEE);
    // A null output skips its plane, but the planes that remain still read their own byte of each
    // four-byte pixel.
    HalftoneLine some{8, 1, 1, 4, 1, {nullptr, m2.data(), nullptr, k2.data()}};
    ASSERT_EQ(HT_DitherColorLine(px.data(), 8, 1, &some, 0, 0, set.set), 1);
    EXPECT_EQ(m2[0], 0x00);
    EXPECT_EQ(k2[0], 0xFF);

    HalftoneLine negative = all;
    negative.widthBits = -1;
    EXPECT_EQ(HT_DitherColorLine(px.data(), 8, 1, &negative, 0, 0, set.set), 0);
}

// The 1-bit kernels against the rule pixel by pixel (bit set when the pixel
// reaches the built threshold at column x0 + x modulo W), for matrix widths
// below, at and above the sixteen pixels the kernel may take at once, rows
// that end at every place in a byte, and starting columns that wrap.
TEST(HalftoneTest, OneBitKernelsAgreeWithThePixelRuleAtEveryWidthAndStart)
{
    const Bytes curves = IdentityCurves();
    // The fixed seed makes each run use the same cells and pixels, so a failure can be repeated.
    unsigned seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<BYTE>(seed >> 16);
    };
    for (const DWORD w : {1u, 5u, 8u, 9u, 16u, 17u, 23u, 64u}) {
        // Three rows against a y0 of 0 to 6 make the row index wrap as well.
        const DWORD h = 3;
        Bytes cells(static_cast<size_t>(w) * h);
        for (BYTE& c : cells) c = next();
        HalftoneSet source{};
        for (auto& p : source.planes) p = Matrix(cells, w, h);
        SetHolder color{HT_CreateHalftoneFromSource(kHalftoneColor, 1, source, curves.data())};
        SetHolder mono{HT_CreateHalftoneFromSource(kHalftoneMono, 1, source, curves.data())};
        ASSERT_NE(color.set, nullptr);
        ASSERT_NE(mono.set, nullptr);
        for (const LONG width : {1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47, 63, 64, 65, 130}) {
            for (const LONG x0 : {0, 8, 16, 40, 128}) {
                SCOPED_TRACE(testing::Message() << "W " << w << ", width " << width << ", x0 " << x0);
                const LONG y0 = static_cast<LONG>(next() % 7);
                // Exactly the row's bytes, so that a read past it shows under the sanitizers.
                Bytes px4(static_cast<size_t>(width) * 4), px1(static_cast<size_t>(width));
                for (size_t i = 0; i < px4.size(); ++i) {
                    // Dark, light and mid values, with thresholds hit exactly.
                    const BYTE r = next();
                    // Values of r from 40 to 79 take a level from the matrix itself, which makes
                    // equality with a threshold likely. Purely random bytes would seldom test that
                    // edge.
                    px4[i] = r < 40 ? 0 : r > 215 ? 255 : r < 80 ? cells[i % cells.size()] : next();
                }
                // The mono row is byte 2 of every colour pixel, so both kernels run over related
                // data.
                for (size_t i = 0; i < px1.size(); ++i) px1[i] = px4[4 * i + 2];
                const LONG bytes = (width + 7) / 8;
                // The extra byte after each row must still hold 0xEE afterwards, which catches a
                // kernel that writes past the end.
                std::vector<Bytes> planes(4, Bytes(static_cast<size_t>(bytes) + 1, 0xEE));
                HalftoneLine all{width, 1, bytes, 4, 1, {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()}};
                ASSERT_EQ(HT_DitherColorLine(px4.data(), width, 1, &all, x0, y0, color.set), 1);
                Bytes black(static_cast<size_t>(bytes) + 1, 0xEE);
                HalftoneLine one{width, 1, bytes, 1, 1, {nullptr, nullptr, nullptr, black.data()}};
                ASSERT_EQ(HT_DitherMonoLine(px1.data(), width, 1, &one, x0, y0, mono.set), 1);
                // Reads the thresholds from the built plane and not from the source cells, so this
                // checks the kernel alone and leaves the build to its own tests.
                const auto expect = [&](const HalftonePlane& plane, const BYTE* px, int step) {
                    Bytes out(static_cast<size_t>(bytes), 0);
                    const BYTE* row = plane.matrix + static_cast<size_t>(y0 % static_cast<LONG>(plane.height)) * plane.stride;
                    // The column wraps at the true width and not at the longer stride: with width
                    // 5 and x0 8, pixel 0 uses column 3.
                    for (LONG x = 0; x < width; ++x)
                        if (px[static_cast<size_t>(x) * step] >= row[static_cast<size_t>(x0 + x) % plane.width])
                            out[static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
                    out.push_back(0xEE);  // the byte after the row stays
                    return out;
                };
                // Starting at byte k and stepping by four picks out the channel that belongs to
                // plane k.
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(planes[static_cast<size_t>(k)], expect(color.set->planes[k], px4.data() + k, 4)) << "plane " << k;
                EXPECT_EQ(black, expect(mono.set->planes[0], px1.data(), 1)) << "mono";
            }
        }
    }
}

TEST(HalftoneTest, TwoBitKernelTakesLevelsFromTheTableByCell)
{
    // Row r of the level table: entry i = ((r >> 6) + i) & 3. Cells 0 1 2 3.
    std::vector<Bytes> rows(256);
    // Each entry depends on both the level and the cell, so a wrong row or a wrong column changes
    // the result.
    for (int r = 0; r < 256; ++r)
        for (int i = 0; i < 4; ++i) rows[r].push_back(static_cast<BYTE>(((r >> 6) + i) & 3));
    Bytes packed = Pack2(rows);
    ASSERT_EQ(packed.size(), 256u);
    Bytes cells = {0, 1, 2, 3};
    HalftoneSet source{};
    for (auto& p : source.planes) p = TwoBitPlane(cells, 4, 1, packed, 4);

    // Plane 1's curve sends every level to source row 0.
    Bytes curves = IdentityCurves();
    // Curve 1 maps every level to 0, so plane 1 must give the same output for level 200 as plane 2
    // gives for level 0.
    for (int v = 0; v < 256; ++v) curves[256 + v] = 0;
    SetHolder set{HT_CreateHalftoneFromSource(kHalftoneColor, 2, source, curves.data())};
    ASSERT_NE(set.set, nullptr);
    // As in the one-bit build, the four cells are followed by seven repeated ones.
    EXPECT_EQ(set.set->planes[0].stride, 11u);
    EXPECT_EQ(set.set->planes[0].lutHeight, 256u);

    Bytes px;
    for (int x = 0; x < 6; ++x) px.insert(px.end(), {200, 200, 0, 64});
    Bytes p0(2, 0xEE), p1(2, 0xEE), p2(2, 0xEE), p3(2, 0xEE);
    // The width is counted in bits, so six pixels at two bits each make 12, which fit in two
    // bytes.
    HalftoneLine line{12, 1, 2, 4, 2, {p0.data(), p1.data(), p2.data(), p3.data()}};
    ASSERT_EQ(HT_DitherColorLine(px.data(), 6, 1, &line, 0, 0, set.set), 1);
    EXPECT_EQ(p0, (Bytes{0xC6, 0xC0}));  // levels 3 0 1 2 | 3 0, two pixels short
    EXPECT_EQ(p1, (Bytes{0x1B, 0x10}));  // source row 0: 0 1 2 3 | 0 1
    EXPECT_EQ(p2, (Bytes{0x1B, 0x10}));
    EXPECT_EQ(p3, (Bytes{0x6C, 0x60}));  // 64 >> 6 = 1: 1 2 3 0 | 1 2

    // x0 moves the cell column; it must be a multiple of 4.
    ASSERT_EQ(HT_DitherColorLine(px.data(), 4, 1, &line, 4, 0, set.set), 1);
    EXPECT_EQ(p0[0], 0xC6);
    EXPECT_EQ(HT_DitherColorLine(px.data(), 4, 1, &line, 2, 0, set.set), 0);

    // Mono 2-bit: plane 3 of the source, identity curve, into the fourth output.
    SetHolder mono{HT_CreateHalftoneFromSource(kHalftoneMono, 2, source, nullptr)};
    ASSERT_NE(mono.set, nullptr);
    Bytes gray = {255, 0, 128, 64, 200}, out(2, 0xEE);
    // Five pixels make 10 bits, so the second byte holds one level in its top two bits and zeros
    // below.
    HalftoneLine monoLine{10, 1, 2, 1, 2, {nullptr, nullptr, nullptr, out.data()}};
    ASSERT_EQ(HT_DitherMonoLine(gray.data(), 5, 1, &monoLine, 0, 0, mono.set), 1);
    // 255 at cell 0 gives 3; 0 at cell 1: 1; 128 at cell 2: 0; 64 at cell 3: 0; 200 at cell 0: 3.
    EXPECT_EQ(out, (Bytes{0xD0, 0xC0}));
}

TEST(HalftoneTest, TwoBitBuildUnpacksFourBitEntries)
{
    // Four-bit entries, two per byte: row r entry i = (r + i) & 3.
    Bytes packed;
    // The first entry of each pair goes to the high half of the byte. Row 5 holds 1, 2, 3, 0 and
    // is packed as 0x12, 0x30.
    for (int r = 0; r < 256; ++r)
        for (int i = 0; i < 4; i += 2) packed.push_back(static_cast<BYTE>(((r + i) & 3) << 4 | ((r + i + 1) & 3)));
    Bytes cells = {3, 2, 1, 0};
    HalftonePlane source = TwoBitPlane(cells, 4, 1, packed, 4, 4);
    HalftonePlane out{};
    Bytes identity(256);
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(HT_MakeDither().Build2Bit(source, identity.data(), &out));
    // The built table holds one entry per byte, so row 5 of a four-wide table starts at offset 20.
    EXPECT_EQ(Bytes(out.lut + 4 * 5, out.lut + 4 * 6), (Bytes{1, 2, 3, 0}));
    // Here the cells are copied as they are and extended to 11, because they select table columns
    // and are not moved through the curve.
    EXPECT_EQ(Bytes(out.matrix, out.matrix + 11), (Bytes{3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1}));
    // The plane keeps the source's entry size even though its table is now unpacked, so this field
    // does not describe the built layout.
    EXPECT_EQ(out.entryBits, 4u);
    delete[] out.lut;
    delete[] out.matrix;
}

TEST(HalftoneTest, SetsThatCannotBeMadeAreRefused)
{
    // Every level has the same valid row, so each refusal below comes from the one thing that was
    // changed.
    std::vector<Bytes> rows(256, Bytes{0, 1, 2, 3});
    Bytes packed = Pack2(rows);
    Bytes cells = {0, 1, 2, 3};
    Bytes badCells = {0, 1, 2, 4};  // cell 4 is outside a 4-wide table
    HalftoneSet good{}, badCell{}, fewLevels{}, empty{};
    for (auto& p : good.planes) p = TwoBitPlane(cells, 4, 1, packed, 4);
    for (auto& p : badCell.planes) p = TwoBitPlane(badCells, 4, 1, packed, 4);
    for (auto& p : fewLevels.planes) {
        p = TwoBitPlane(cells, 4, 1, packed, 4);
        // A table must cover all 256 levels, and one that stops at 128 is refused.
        p.lutHeight = 128;
    }
    const Bytes curves = IdentityCurves();
    EXPECT_EQ(HT_CreateHalftoneFromSource(kHalftoneColor, 2, good, nullptr), nullptr);  // no tone curves
    EXPECT_EQ(HT_CreateHalftoneFromSource(kHalftoneColor, 3, good, curves.data()), nullptr);
    // The first argument selects mono or colour, and 2 is neither.
    EXPECT_EQ(HT_CreateHalftoneFromSource(2, 2, good, curves.data()), nullptr);
    EXPECT_EQ(HT_CreateHalftoneFromSource(kHalftoneColor, 2, badCell, curves.data()), nullptr);
    EXPECT_EQ(HT_CreateHalftoneFromSource(kHalftoneColor, 2, fewLevels, curves.data()), nullptr);
    EXPECT_EQ(HT_CreateHalftoneFromSource(kHalftoneMono, 1, empty, nullptr), nullptr);
    // The same planes and curves succeed here, which shows that the refusals above are not caused
    // by the data they share.
    SetHolder ok{HT_CreateHalftoneFromSource(kHalftoneColor, 2, good, curves.data())};
    EXPECT_NE(ok.set, nullptr);
    HT_FreeHalftone(nullptr);

    // The module is non-null but is no loaded library, so the missing curves have to be noticed
    // before it is used.
    EXPECT_EQ(HT_CreateHalftone(kHalftoneColor, 1, 600, 600, nullptr, reinterpret_cast<HMODULE>(1)), nullptr);
    EXPECT_EQ(HT_CreateHalftone(kHalftoneMono, 1, 600, 600, nullptr, nullptr), nullptr);
    BYTE info[5];
    // One call lacks the module and the other the output buffer, and either is enough for a result
    // of 0.
    EXPECT_EQ(HT_GetDitherInfo(600, 600, 1, info, nullptr), 0);
    EXPECT_EQ(HT_GetDitherInfo(600, 600, 1, nullptr, reinterpret_cast<HMODULE>(1)), 0);
}

}  // namespace
