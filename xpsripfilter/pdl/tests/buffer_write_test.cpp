// The innermost pixel writers.
#include <gtest/gtest.h>

#include <cstring>

#include "xpsripfilter/pdl/buffer_write.h"

namespace {

TEST(BufferWriteTest, GreyAndColourBlendsRoundAsSpecified)
{
    const MonoBufferWrite mono;
    BYTE d = 255;
    mono.WritePixel(255, &d, 254, nullptr);
    EXPECT_EQ(d, 255);
    d = 200;
    mono.WritePixel(0, &d, 1, nullptr);
    EXPECT_EQ(d, 198);
    d = 3;
    mono.WritePixel(0x1234, &d, 255, nullptr);
    EXPECT_EQ(d, 0x34);

    const ColorBufferWrite colour;
    BYTE px[4] = {255, 255, 0, 10};
    colour.WritePixel(0x00FF0000u, px, 1, nullptr);  // bytes 00 00 FF 00
    EXPECT_EQ(px[0], 253);
    EXPECT_EQ(px[1], 253);
    EXPECT_EQ(px[2], 1);  // (255 * 2 + 0 * 254) >> 8
    EXPECT_EQ(px[3], 9);
    colour.WritePixel(0x11223344u, px, 255, nullptr);
    UINT w;
    std::memcpy(&w, px, 4);
    EXPECT_EQ(w, 0x11223344u);
}

TEST(BufferWriteTest, OrWritersIgnoreCoverageAndPetitOnesMarkOpaque)
{
    BYTE d = 0x0F, a = 3;
    ORMonoBufferWrite().WritePixel(0x1F0, &d, 1, nullptr);
    EXPECT_EQ(d, 0xFF);
    ORPetitPageMonoBufferWrite().WritePixel(0x00, &d, 1, &a);
    EXPECT_EQ(a, 255);
    BYTE px[4] = {1, 2, 4, 8};
    a = 0;
    ORPetitPageColorBufferWrite().WritePixel(0x80808080u, px, 7, &a);
    EXPECT_EQ(px[0], 0x81);
    EXPECT_EQ(px[3], 0x88);
    EXPECT_EQ(a, 255);
    ORColorBufferWrite().WritePixel(0x01000000u, px, 0, nullptr);
    EXPECT_EQ(px[3], 0x89);
}

TEST(BufferWriteTest, PetitPageOverRuleUsesTheDestinationAlpha)
{
    const PetitPageColorBufferWrite colour;
    BYTE px[4] = {0, 0, 0, 0}, a = 0;
    colour.WritePixel(0x40302010u, px, 128, &a);  // untouched: value and coverage stored
    EXPECT_EQ(px[0], 0x10);
    EXPECT_EQ(px[3], 0x40);
    EXPECT_EQ(a, 128);
    colour.WritePixel(0x80808080u, px, 128, &a);
    EXPECT_EQ(a, 191);  // (128 * 255 + 127 * 128) / 255
    // f = 32640, g = 16256, h = 48896: channel (v f + d g) / h.
    EXPECT_EQ(px[0], (0x80 * 32640 + 0x10 * 16256) / 48896);
    EXPECT_EQ(px[3], (0x80 * 32640 + 0x40 * 16256) / 48896);
    colour.WritePixel(0x01020304u, px, 255, &a);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(px[0], 4);

    const PetitPageMonoBufferWrite mono;
    BYTE d = 0;
    a = 0;
    mono.WritePixel(90, &d, 100, &a);
    EXPECT_EQ(d, 90);
    EXPECT_EQ(a, 100);
    mono.WritePixel(200, &d, 50, &a);
    // f = 12750, g = 205 * 100 = 20500, h = 33250.
    EXPECT_EQ(a, 33250 / 255);
    EXPECT_EQ(d, (200 * 12750 + 90 * 20500) / 33250);
    // A pixel with value 0 but some alpha is touched: the over rule applies.
    d = 0;
    a = 255;
    mono.WritePixel(255, &d, 1, &a);
    EXPECT_EQ(a, (255 + 254 * 255) / 255);
    EXPECT_EQ(d, 255 * 255 / (255 + 254 * 255));
}

}  // namespace
