/*
 * Builds dither resources byte by byte and checks how CMS_ParseDitherResource turns them into the
 * four planes of a HalftoneSet, or refuses them. The builders write the stored layout, one leading
 * word followed by the planes, and Parse hands the bytes over with the mono and 2-bit choices made
 * by the test. A Record owns the parsed planes and may be reused, so a parse also has to replace
 * what an earlier one left there. The last tests hold the parser to exact sizes, with cut,
 * overflowing and randomly damaged input.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "xpsripfilter/devicecolour/colortable.h"

namespace {

using Bytes = std::vector<BYTE>;

void Word(Bytes& b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Thresholds count up from first in row order and wrap past 255, so a misplaced or reordered byte
// shows in the comparison.
void OneBitPlane(Bytes& b, DWORD w, DWORD h, BYTE first)
{
    Word(b, w);
    Word(b, h);
    for (DWORD i = 0; i < w * h; ++i) b.push_back(static_cast<BYTE>(first + i));
}

// The table's byte count follows from the code: 4 x 256 entries take 256 bytes at 2 bits and 512
// at 4 bits (code 16). Any other code is laid out as 2 bits. Matrix bytes are taken modulo a,
// which keeps them below the table's width.
void TwoBitPlane(Bytes& b, DWORD code, DWORD a, DWORD levels, DWORD w, DWORD h)
{
    Word(b, code);
    Word(b, a);
    Word(b, levels);
    const DWORD bits = code == 16 ? 4 : 2;
    for (DWORD i = 0; i < a * levels / (8 / bits); ++i) b.push_back(static_cast<BYTE>(i));
    Word(b, w);
    Word(b, h);
    Word(b, 0x5A5A);
    for (DWORD i = 0; i < w * h; ++i) b.push_back(static_cast<BYTE>(i % a));
}

// Clears the planes on destruction, so a test that stops early at an ASSERT still gives them up.
struct Record {
    HalftoneSet set{};
    ~Record() { ClearHalftonePlanes(&set); }
};

bool Parse(const Bytes& b, bool mono, bool twoBit, Record& r)
{
    return CMS_ParseDitherResource(b.data(), static_cast<DWORD>(b.size()), mono, twoBit, &r.set);
}

TEST(ColorTableDitherTest, ColourOneBitFillsFourPlanesInOrder)
{
    Bytes b;
    Word(b, 7);
    for (int p = 0; p < 4; ++p) OneBitPlane(b, 3, 2, static_cast<BYTE>(10 * p));
    Record r;
    ASSERT_TRUE(Parse(b, false, false, r));
    // The leading word of the resource ends up in built; 7 is used so that it cannot be mistaken
    // for a size or a default.
    EXPECT_EQ(r.set.built, 7u);
    for (int p = 0; p < 4; ++p) {
        const HalftonePlane& plane = r.set.planes[p];
        EXPECT_EQ(plane.width, 3u);
        EXPECT_EQ(plane.height, 2u);
        EXPECT_EQ(plane.stride, 3u);
        EXPECT_EQ(plane.entryBits, 0u);
        EXPECT_EQ(plane.lut, nullptr);
        EXPECT_EQ(Bytes(plane.matrix, plane.matrix + 6), (Bytes{BYTE(10 * p), BYTE(10 * p + 1), BYTE(10 * p + 2),
                                                                 BYTE(10 * p + 3), BYTE(10 * p + 4), BYTE(10 * p + 5)}));
    }
}

// A mono resource stores one plane, yet it lands at index 3, the place of black in a colour set;
// the other planes stay null.
TEST(ColorTableDitherTest, MonoFillsThePlaneThreeOnly)
{
    Bytes one;
    Word(one, 1);
    OneBitPlane(one, 4, 4, 0);
    ASSERT_EQ(one.size(), 12u + 16u);
    Record r1;
    ASSERT_TRUE(Parse(one, true, false, r1));
    EXPECT_EQ(r1.set.planes[0].matrix, nullptr);
    EXPECT_EQ(r1.set.planes[3].width, 4u);

    Bytes two;
    Word(two, 1);
    TwoBitPlane(two, 4, 4, 256, 2, 2);
    Record r2;
    ASSERT_TRUE(Parse(two, true, true, r2));
    const HalftonePlane& p = r2.set.planes[3];
    EXPECT_EQ(p.entryBits, 2u);
    EXPECT_EQ(p.lutWidth, 4u);
    EXPECT_EQ(p.lutHeight, 256u);
    EXPECT_EQ(p.spare, 0x5A5Au);
    EXPECT_EQ(p.lut[255], 255);  // 4 x 256 entries of 2 bits: 256 bytes, copied as stored
    EXPECT_EQ(r2.set.planes[2].lut, nullptr);
}

TEST(ColorTableDitherTest, TwoBitEntryCodes)
{
    const struct {
        DWORD code;
        bool ok;
        DWORD bits;
    } cases[] = {{4, true, 2}, {16, true, 4}, {8, false, 0}, {2, false, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        Bytes b;
        Word(b, 1);
        for (int p = 0; p < 4; ++p) TwoBitPlane(b, c.code == 16 ? 16 : 4, 4, 256, 2, 2);
        // The code under test goes into the last plane.
        Bytes last;
        TwoBitPlane(last, c.code, 4, 256, 2, 2);
        Bytes full;
        Word(full, 1);
        for (int p = 0; p < 3; ++p) TwoBitPlane(full, 4, 4, 256, 2, 2);
        full.insert(full.end(), last.begin(), last.end());
        Record r;
        EXPECT_EQ(Parse(full, false, true, r), c.ok) << c.code;
        if (c.ok) { EXPECT_EQ(r.set.planes[3].entryBits, c.bits); }
        // Planes 0 to 2 were valid and came before the bad code, so a null plane 0 shows that a
        // failed parse drops what it had already read.
        if (!c.ok) { EXPECT_EQ(r.set.planes[0].matrix, nullptr) << "cleared on failure"; }
    }
}

TEST(ColorTableDitherTest, SizeMustBeExactlyWhatTheFieldsAddUpTo)
{
    Bytes good;
    Word(good, 1);
    for (int p = 0; p < 4; ++p) OneBitPlane(good, 2, 2, 0);
    Record r;
    ASSERT_TRUE(Parse(good, false, false, r));

    Bytes longer = good;
    longer.push_back(0);
    // The Record still holds the planes of the successful parse, so the null matrix below also
    // proves that a refusal leaves no old result behind.
    EXPECT_FALSE(Parse(longer, false, false, r));
    EXPECT_EQ(r.set.planes[0].matrix, nullptr);

    // Covers each length from 0 to 51 of the 52-byte resource, so the cut falls inside the leading
    // word, the dimensions and the thresholds in turn.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Bytes shorter(good.begin(), good.begin() + cut);
        EXPECT_FALSE(Parse(shorter, false, false, r)) << cut;
    }

    // Sizes that overflow 32 bits or tile nothing.
    Bytes huge;
    Word(huge, 1);
    // In 32 bits 0xFFFFFFFF x 0xFFFFFFFF wraps to 1, which would make the plane look tiny.
    Word(huge, 0xFFFFFFFF);
    Word(huge, 0xFFFFFFFF);
    EXPECT_FALSE(Parse(huge, true, false, r));
    Bytes zero;
    Word(zero, 1);
    // A plane of 0 x 5 needs no threshold bytes, so these 12 bytes add up exactly and the zero
    // width itself must be refused.
    Word(zero, 0);
    Word(zero, 5);
    EXPECT_FALSE(Parse(zero, true, false, r));
    Bytes hugeTable;
    Word(hugeTable, 1);
    Word(hugeTable, 4);
    Word(hugeTable, 0xFFFFFFFF);
    Word(hugeTable, 0xFFFFFFFF);
    EXPECT_FALSE(Parse(hugeTable, true, true, r));
}

TEST(ColorTableDitherTest, DamagedResourcesAreRefusedOrParsedConsistently)
{
    Bytes good;
    Word(good, 1);
    for (int p = 0; p < 4; ++p) TwoBitPlane(good, 4, 4, 256, 3, 2);
    // The fixed seed repeats the same damage in each run, so a failure can be reproduced.
    std::mt19937 rng(1);
    Record r;
    for (int i = 0; i < 3000; ++i) {
        Bytes b = good;
        for (int k = 0, n = 1 + rng() % 4; k < n; ++k) b[rng() % b.size()] = static_cast<BYTE>(rng());
        if (rng() % 4 == 0) b.resize(rng() % b.size());
        // The same bytes are parsed under both layouts, which also feeds 2-bit data to the 1-bit
        // reader.
        for (bool twoBit : {false, true}) {
            if (!Parse(b, false, twoBit, r)) {
                EXPECT_EQ(r.set.planes[0].matrix, nullptr);
                continue;
            }
            // Whatever was accepted adds up to the resource size.
            unsigned long long total = 4;
            for (const HalftonePlane& p : r.set.planes) {
                total += 8 + static_cast<unsigned long long>(p.width) * p.height;
                // Four more words (code, table width, levels and spare) plus the packed table. For
                // the undamaged input that gives 4 + 4 x (8 + 6 + 16 + 256) = 1148.
                if (twoBit) total += 16 + static_cast<unsigned long long>(p.lutWidth) * p.lutHeight / (8 / p.entryBits);
            }
            EXPECT_EQ(total, b.size());
        }
    }
}

}  // namespace
