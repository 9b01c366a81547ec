// Rendered petit pages played into fresh planes.
#include <cstring>
#include <memory>

#include "pdl_test_util.h"
#include "xpsripfilter/pdl/petit_rasterise.h"

namespace {

using namespace pdltest;

using PetitRasteriseTest = PdlTest;

// Owns the raster that Rasterize hands back. FreePdlRaster must run before the delete, since it
// still needs the struct to reach the planes.
struct Holder {
    PdlRasterHolder* p = nullptr;
    ~Holder()
    {
        FreePdlRaster(p);
        delete p;
    }
};

std::string Picture(const ImagePlane& plane)
{
    std::string s;
    for (INT y = 0; y < plane.height; ++y) {
        for (INT x = 0; x < plane.width; ++x) {
            // Rows are packed without padding, so the pixel index is y * width + x, scaled by the
            // pixel size.
            const BYTE* px = plane.data + (static_cast<size_t>(y) * plane.width + x) * plane.bytesPerPixel;
            bool set = false;
            for (INT k = 0; k < plane.bytesPerPixel; ++k) set = set || px[k] != 0;
            s += set ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

TEST_F(PetitRasteriseTest, ColourPlaneWithAlphaAcrossBands)
{
    Recorder rec(6, 4, 2);
    // Covers rows 1 and 2, one in each band of two rows, so the bands must join without a gap or
    // shift.
    rec.editor.FillRectangle(1, 1, 3, 2);
    ASSERT_TRUE(rec.editor.RenderPage());
    Holder h;
    ASSERT_EQ(PetitPage::RasterizeWithAlpha(rec.editor, 3, &h.p), 0);
    ASSERT_NE(h.p->alphaPlane, nullptr);
    EXPECT_EQ(h.p->colorPlane->bytesPerPixel, 4);
    EXPECT_EQ(Picture(*h.p->alphaPlane), "......\n.###..\n.###..\n......\n");
    EXPECT_EQ(Picture(*h.p->colorPlane), Picture(*h.p->alphaPlane));
    EXPECT_EQ(h.p->alphaPlane->data[6 + 1], 255);
    UINT w;
    // Pixel (3, 2) is the last painted one, at byte 15 * 4 = 60. Its bytes 11 22 33 80 read as
    // 0x80332211 on a little-endian machine.
    std::memcpy(&w, h.p->colorPlane->data + (6 * 2 + 3) * 4, 4);
    EXPECT_EQ(w, 0x80332211u);
}

TEST_F(PetitRasteriseTest, GreyPlaneWithoutAlpha)
{
    Recorder rec(4, 2);
    rec.editor.FillRectangle(0, 0, 2, 1);
    ASSERT_TRUE(rec.editor.RenderPage());
    Holder h;
    ASSERT_EQ(PetitPage::Rasterize(rec.editor, 1, &h.p), 0);
    EXPECT_EQ(h.p->alphaPlane, nullptr);
    EXPECT_EQ(h.p->colorPlane->bytesPerPixel, 1);
    EXPECT_EQ(Picture(*h.p->colorPlane), "##..\n....\n");
    EXPECT_EQ(h.p->colorPlane->data[0], 0x80);  // the grey value is the colour's top byte
}

TEST_F(PetitRasteriseTest, RefusedWithoutRenderedPageOrColourMode)
{
    Recorder rec(4, 2);
    Holder h;
    // Rendering succeeds first, so the refusal below can only come from the mode -1. The second
    // editor has the opposite fault: mode 3 is accepted elsewhere, but no page was rendered.
    ASSERT_TRUE(rec.editor.RenderPage());
    EXPECT_EQ(PetitPage::Rasterize(rec.editor, -1, &h.p), -1);
    EXPECT_EQ(h.p, nullptr);
    PetitPageEditor empty;
    EXPECT_EQ(PetitPage::Rasterize(empty, 3, &h.p), -1);
}

}  // namespace
