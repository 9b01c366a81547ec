// Gradient, image and translucent sources painted by the pattern creator
// through band playback: the pixels against their own computation.
#include <cstring>

#include "pdl_test_util.h"
#include "xpsripfilter/pdl/pdl_source_objects.h"
#include "xpsripfilter/pdl/petit_rasterise.h"

namespace {

using namespace pdltest;

using PatternCreatorTest = PdlTest;

// Copies through memcpy, so p needs no alignment. The low byte of the result is p[0] on a
// little-endian machine: bytes 11 22 33 44 read as 0x44332211, the order the expected words below
// are written in.
UINT Word(const BYTE* p)
{
    UINT w;
    std::memcpy(&w, p, 4);
    return w;
}

// Byte k of a two-stop device gradient at table entry i.
BYTE Mix(BYTE a, BYTE b, int i) { return static_cast<BYTE>(a * (1.0 - i / 256.0) + b * (i / 256.0)); }

// Horizontal ramp under an identity scale; the fields not set here stay zero. object is the index
// that BandList::Object returned, looked up in the table given to PaintBand.
dl::LinearSourceRecord LinearRecord(double x0, double x1, uint32_t object, int32_t spread = 0)
{
    dl::LinearSourceRecord r{};
    r.words[0] = spread;
    r.matrix[0] = r.matrix[3] = 1.0;
    r.startX = x0;
    r.endX = x1;
    r.object = object;
    return r;
}

// Holds three of the four colour bytes. The first byte travels as the last argument of
// BandList::Add, so a caller that leaves it out paints 0 there.
dl::SolidAlphaSourceRecord Translucent(BYTE c1, BYTE c2, BYTE c3, BYTE alpha)
{
    return dl::SolidAlphaSourceRecord{{}, c1, c2, c3, 0, alpha, {}};
}

TEST_F(PatternCreatorTest, LinearGradientPaintsItsTableEntries)
{
    const PdlGradientStop stops[2] = {{{0x00, 0x10, 0x80, 0xFF}, 255, 0.0}, {{0xFF, 0x30, 0x00, 0x01}, 255, 1.0}};
    for (INT bpp : {4, 1}) {
        BandList list;
        // Object registers the gradient in the page's table and its index goes into the record;
        // that same table has to reach PaintBand for the index to resolve.
        list.Add(LinearRecord(0, 16, list.Object(PdlGradientObject::Create(stops, 2))), dl::kPaintLinear);
        list.Rect(0, 2, 0, 16);
        Raster raster(16, 2, bpp);
        ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects)) << bpp;
        for (INT y = 0; y < 2; ++y) {
            for (INT x = 0; x < 16; ++x) {
                // The ramp is sampled at the pixel's left edge, not its centre. At x = 8 the entry
                // is 128 and byte 0 is 0 * 0.5 + 255 * 0.5, cut to 127; the last pixel reaches
                // only entry 240.
                const int i = 16 * x;  // t = x / 16
                if (bpp == 4) {
                    for (int k = 0; k < 4; ++k) {
                        EXPECT_EQ(raster.At(x, y)[k], Mix(stops[0].colour[k], stops[1].colour[k], i)) << x << " " << k;
                    }
                } else {
                    // Grey playback: the ink is the colour's last byte.
                    EXPECT_EQ(*raster.At(x, y), Mix(0xFF, 0x01, i)) << x;
                }
            }
        }
    }
}

TEST_F(PatternCreatorTest, RadialGradientAndReflectSpread)
{
    const PdlGradientStop stops[2] = {{{0, 0, 0, 0}, 255, 0.0}, {{200, 0, 0, 0}, 255, 1.0}};
    BandList list;
    dl::RadialSourceRecord r{};
    r.matrix[0] = r.matrix[3] = 1.0;
    // Origin and centre coincide and the painted row passes through them, so a pixel's distance is
    // simply |x - 4|.
    r.centreX = r.originX = 4;
    r.centreY = r.originY = 0;
    r.radiusX = r.radiusY = 4;
    r.words[0] = 1;  // reflect
    r.object = list.Object(PdlGradientObject::Create(stops, 2));
    list.Add(r, dl::kPaintRadial);
    list.Rect(0, 1, 0, 16);
    Raster raster(16, 1, 4);
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    // Distance d from the centre: t = d / 4, reflected every radius.
    const int entries[16] = {256, 192, 128, 64, 0, 64, 128, 192, 256, 192, 128, 64, 0, 64, 128, 192};
    // Entry 256 is a real table entry and gives the end colour exactly. At x = 15 the distance is
    // 11, t = 2.75 folds back to 0.75, so entry 192 and byte 150.
    for (INT x = 0; x < 16; ++x) EXPECT_EQ(raster.At(x, 0)[0], Mix(0, 200, entries[x])) << x;
}

TEST_F(PatternCreatorTest, AMaskGradientSetAfterASolidPaintKeepsItsColour)
{
    const PdlGradientStop stops[2] = {{{0, 0, 0, 0}, 255, 0.0}, {{0, 0, 0, 0}, 255, 1.0}};
    BandList list;
    list.Add(dl::SolidSourceRecord{{}, 0x22, 0x33, 0x44, 1}, dl::kPaintSolid, 0x11);
    // The mask comes after the paint here, the reverse of the order in
    // GradientMaskShapesASolidPaint. Both stops are black and fully opaque: the solid must come
    // through unchanged, and a mask that replaced the stored paint colour would turn the pixel to
    // 0.
    list.Add(LinearRecord(0, 4, list.Object(PdlGradientObject::Create(stops, 2))), dl::kMaskLinear);
    list.Rect(0, 1, 0, 2);
    Raster raster(2, 1, 4);
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    EXPECT_EQ(Word(raster.At(1, 0)), 0x44332211u);
}

TEST_F(PatternCreatorTest, DegenerateGradientBecomesASolidSource)
{
    const PdlGradientStop stops[2] = {{{1, 2, 3, 4}, 255, 0.0}, {{0x11, 0x22, 0x33, 0x44}, 255, 1.0}};
    for (INT bpp : {4, 1}) {
        BandList list;
        // Start and end are equal, so t cannot be computed by division. The last stop's colour is
        // expected even at pixels 1 and 2, which lie before the start at 5.
        list.Add(LinearRecord(5, 5, list.Object(PdlGradientObject::Create(stops, 2))), dl::kPaintLinear);
        list.Rect(0, 1, 1, 2);
        Raster raster(4, 1, bpp);
        ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
        // Pad: the colour at 1 everywhere.
        if (bpp == 4) {
            EXPECT_EQ(Word(raster.At(1, 0)), 0x44332211u);
            EXPECT_EQ(Word(raster.At(2, 0)), 0x44332211u);
            // The rectangle begins at column 1 and is 2 wide, so column 3 keeps the raster's
            // initial zero.
            EXPECT_EQ(Word(raster.At(3, 0)), 0u);
        } else {
            EXPECT_EQ(*raster.At(1, 0), 0x44);
        }
    }
}

TEST_F(PatternCreatorTest, GradientMaskShapesASolidPaint)
{
    // The stops differ only in alpha, so the falling values can come only from the mask's alpha,
    // not from its colour.
    const PdlGradientStop stops[2] = {{{0, 0, 0, 0}, 255, 0.0}, {{0, 0, 0, 0}, 0, 1.0}};
    BandList list;
    list.Add(LinearRecord(0, 8, list.Object(PdlGradientObject::Create(stops, 2))), dl::kMaskLinear);
    list.Add(dl::SolidSourceRecord{{}, 0x80, 0x80, 0x80, 1}, dl::kPaintSolid, 0x80);
    list.Rect(0, 1, 0, 8);
    Raster raster(8, 1, 4);
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    for (INT x = 0; x < 8; ++x) {
        const BYTE a = Mix(255, 0, 32 * x);
        // Adding 1 to the alpha lets 255 leave the colour whole: 0x80 * 256 >> 8 = 0x80. At x = 4
        // the mask alpha is 127 and the result is 0x80 * 128 >> 8 = 0x40.
        const BYTE want = static_cast<BYTE>((0x80 * (a + 1u)) >> 8);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(raster.At(x, 0)[k], want) << x;
    }
}

// A 3 x 2 colour image whose pixel (x, y) is 0xA0 + 3y + x in every byte
// but the last.
UINT ImagePixel(INT x, INT y) { return 0xFF000000u | (0xA0u + 3 * y + x) * 0x010101u; }

// Both buffers come from PdlAlloc and are handed to the image, so callers deal only with the
// returned object. The six pixels run from 0xA0 to 0xA5, all different, so a wrong row or column
// shows up in the comparison.
PdlImageSource* ColourImage(bool withAlpha, BYTE alphaValue = 255)
{
    auto* colour = static_cast<BYTE*>(PdlAlloc(3 * 2 * 4, 0));
    for (INT y = 0; y < 2; ++y) {
        for (INT x = 0; x < 3; ++x) {
            const UINT w = ImagePixel(x, y);
            std::memcpy(colour + 4 * (3 * y + x), &w, 4);
        }
    }
    // A null alpha pointer makes an image without an alpha layer; its pixels are expected to paint
    // as fully opaque.
    BYTE* alpha = nullptr;
    if (withAlpha) {
        alpha = static_cast<BYTE*>(PdlAlloc(6, 0));
        std::memset(alpha, alphaValue, 6);
    }
    return PdlImageSource::Create(3, 2, false, colour, alpha, 1.0);
}

// The image shown once, stretched twice across, at (2, 1).
dl::ImageSourceRecord ImageRecord(uint32_t object)
{
    dl::ImageSourceRecord r{};
    // values[0] and values[1] are the corner of the source region, zero here, and values[2] and
    // values[3] its size. values2 is the painted size, so 3 columns onto 6 give each source column
    // two pixels.
    r.values[2] = 3;
    r.values[3] = 2;
    r.positionX = 2;
    r.positionY = 1;
    r.values2[0] = 6;
    r.values2[1] = 2;
    r.matrix[0] = r.matrix[3] = 1.0;
    r.object = object;
    return r;
}

TEST_F(PatternCreatorTest, ImagesAreCopiedDirectlyOrPaintedByTheBrush)
{
    for (bool alphaLayer : {false, true}) {
        BandList list;
        list.Add(ImageRecord(list.Object(ColourImage(false))), dl::kPaintImage);
        list.Rect(0, 4, 0, 10);
        Raster raster(10, 4, 4);
        std::vector<BYTE> alpha(40, 0);
        // Attaching an alpha plane must not change the colours. It adds the coverage check below:
        // 255 under the image and 0 where nothing was painted.
        if (alphaLayer) raster.band.alpha = alpha.data();
        ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects)) << alphaLayer;
        for (INT y = 0; y < 4; ++y) {
            for (INT x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x < 8 && y >= 1 && y < 3;
                // Pixels 2 and 3 show source column 0, and 6 and 7 show column 2. Target rows map
                // one to one, shifted by the image's top row.
                EXPECT_EQ(Word(raster.At(x, y)), inside ? ImagePixel((x - 2) / 2, y - 1) : 0u) << x << "," << y;
                if (alphaLayer) { EXPECT_EQ(alpha[y * 10 + x], inside ? 255 : 0) << x << "," << y; }
            }
        }
    }
}

TEST_F(PatternCreatorTest, UntiledImagesLeaveWhatLiesOutsideThem)
{
    // A viewbox that does not start at the origin is painted by the brush,
    // also on a plane without alpha; around the image the span keeps what
    // was painted before.
    BandList list;
    list.Add(dl::SolidSourceRecord{{}, 0x55, 0x55, 0x55, 1}, dl::kPaintSolid, 0x55);
    list.Rect(0, 4, 0, 10);
    // Ends the grey paint before the image is set. The value is 1 here, where only a paint was
    // active, and 3 further down, where a mask and a paint were.
    list.Add(dl::ShortRecord{}, dl::kEndSources, 1);
    dl::ImageSourceRecord r = ImageRecord(list.Object(ColourImage(false)));
    // The source region is now columns 1 and 2, and a painted width of 4 keeps two pixels per
    // column: x = 2 and 3 show column 1, x = 4 and 5 show column 2.
    r.values[0] = 1;
    r.values[2] = 2;
    r.values2[0] = 4;
    list.Add(r, dl::kPaintImage);
    list.Rect(0, 4, 0, 10);
    Raster raster(10, 4, 4);
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    for (INT y = 0; y < 4; ++y) {
        for (INT x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
            const INT column = 1 + (x - 2) / 2;
            EXPECT_EQ(Word(raster.At(x, y)), inside ? ImagePixel(column, y - 1) : 0x55555555u) << x << "," << y;
        }
    }
}

TEST_F(PatternCreatorTest, DirectCopyRepeatsPixelsByTheStepTables)
{
    // Three source columns onto eight: runs of 2, 3 and 3; a span that
    // starts inside a run paints the rest of it first.
    BandList list;
    dl::ImageSourceRecord r = ImageRecord(list.Object(ColourImage(false)));
    r.positionX = 0;
    r.positionY = 0;
    r.values2[0] = 8;
    r.values2[1] = 2;
    list.Add(r, dl::kPaintImage);
    list.Rect(0, 1, 3, 5);
    Raster raster(8, 1, 4);
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    // The runs end at 8k/3 rounded down: 2, 5 and 8. The span starts at x = 3, inside column 1's
    // run of 2 to 4, so only two of its three pixels are painted; -1 marks pixels before the span.
    const int column[8] = {-1, -1, -1, 1, 1, 2, 2, 2};
    for (INT x = 0; x < 8; ++x) EXPECT_EQ(Word(raster.At(x, 0)), column[x] < 0 ? 0u : ImagePixel(column[x], 0)) << x;
}

TEST_F(PatternCreatorTest, ImageMasksAndTranslucentImages)
{
    BandList list;
    // An alpha-only mask image of 2 x 1 over a solid paint.
    auto* maskAlpha = static_cast<BYTE*>(PdlAlloc(2, 0));
    maskAlpha[0] = 255;
    maskAlpha[1] = 64;
    dl::ImageSourceRecord m{};
    m.values[2] = 2;
    m.values[3] = 1;
    m.values2[0] = 2;
    m.values2[1] = 1;
    m.matrix[0] = m.matrix[3] = 1.0;
    // The null colour buffer goes with the true flag, which the colour images pass as false; only
    // the alpha bytes shape the paint.
    m.object = list.Object(PdlImageSource::Create(2, 1, true, nullptr, maskAlpha, 1.0));
    list.Add(m, dl::kMaskImage);
    list.Add(dl::SolidSourceRecord{{}, 0x40, 0x40, 0x40, 1}, dl::kPaintSolid, 0x40);
    // One pixel wider than the mask, so that the last one tests what a mask does past its edge.
    list.Rect(0, 1, 0, 3);
    list.Add(dl::ShortRecord{}, dl::kEndSources, 3);
    // A colour image with alpha 128 throughout.
    dl::ImageSourceRecord r = ImageRecord(list.Object(ColourImage(true, 128)));
    r.positionY = 0;
    list.Add(r, dl::kPaintImage);
    list.Rect(0, 1, 4, 1);
    Raster raster(6, 1, 4);
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    EXPECT_EQ(raster.At(0, 0)[0], 0x40);
    // 0x40 * 65 is 4160, and the shift by 8 leaves 16.
    EXPECT_EQ(raster.At(1, 0)[0], static_cast<BYTE>((0x40 * 65u) >> 8));
    EXPECT_EQ(raster.At(2, 0)[0], 0);  // beyond the mask image: transparent
    const BYTE img = static_cast<BYTE>(ImagePixel(1, 0));
    // Target column 4 is source column (4 - 2) / 2 = 1, whose byte is 0xA1; 161 * 129 >> 8 gives
    // 81.
    EXPECT_EQ(raster.At(4, 0)[0], static_cast<BYTE>((img * 129u) >> 8));
}

TEST_F(PatternCreatorTest, TranslucentSolidsCarryTheirAlpha)
{
    BandList list;
    list.Add(Translucent(0x22, 0x33, 0x44, 128), dl::kPaintSolid, 0x11);
    list.Rect(0, 1, 0, 2);
    list.Add(dl::ShortRecord{}, dl::kEndSources, 1);
    // A translucent mask over an opaque paint: the mask's 64 becomes the pixel's alpha, and its
    // black does not reach the colour.
    list.Add(Translucent(0, 0, 0, 64), dl::kMaskSolid);
    list.Add(dl::SolidSourceRecord{{}, 0, 0, 0x99, 1}, dl::kPaintSolid);
    list.Rect(0, 1, 2, 1);
    Raster raster(4, 1, 4);
    std::vector<BYTE> alpha(4, 0);
    raster.band.alpha = alpha.data();
    ASSERT_TRUE(PaintBand(list.band(), raster.band, &list.page->objects));
    EXPECT_EQ(alpha, (std::vector<BYTE>{128, 128, 64, 0}));
    // With an alpha plane attached, the colour is stored unscaled and the translucency goes to the
    // plane alone. Without one, as in the image mask test, the colour itself is scaled.
    EXPECT_EQ(Word(raster.At(0, 0)), 0x44332211u);
    EXPECT_EQ(Word(raster.At(2, 0)), 0x99000000u);
}

TEST_F(PatternCreatorTest, ImageSourcesRecordedAcrossBands)
{
    // An image source set in an editor of bands of 2 rows and played into
    // planes: each band places the image by its own first row.
    for (bool withAlpha : {false, true}) {
        PetitPageEditor e;
        ASSERT_TRUE(e.StartPage());
        ASSERT_TRUE(e.SetPageSize(10, 4));
        // The image covers rows 1 and 2, so it straddles the border between the two bands: its
        // first row is the last of one band and its second the first of the next.
        e.SetBandRows(2);
        ASSERT_TRUE(e.BeginRecording(600, 600));
        ASSERT_TRUE(e.ResetSourcePattern());
        PdlSource s;
        s.kind = PdlSource::kImage;
        // Source rectangle first, then target rectangle, each as x, y, width, height: the same
        // placement that ImageRecord describes.
        const double values[8] = {0, 0, 3, 2, 2, 1, 6, 2};
        std::copy(values, values + 8, s.values);
        s.matrix[0] = s.matrix[3] = 1.0;
        PdlImageSource* image = ColourImage(false);
        s.object = image;
        ASSERT_TRUE(e.SetPaintSource(2, s));
        // Gives up the test's own use only after the source is set. The image still has to be
        // alive when the page is rasterised, so the recorded source must hold a use of its own.
        image->DropUse();
        ASSERT_TRUE(e.Execute(PdlCommand{2, {0, 0, 10, 4, 0, 0}, nullptr}));
        ASSERT_TRUE(e.Execute(PdlCommand{11, {1, 0, 0, 0, 0, 0}, nullptr}));
        ASSERT_TRUE(e.RenderPage());
        PdlRasterHolder* raster = nullptr;
        ASSERT_EQ(withAlpha ? PetitPage::RasterizeWithAlpha(e, 3, &raster) : PetitPage::Rasterize(e, 3, &raster), 0);
        for (INT y = 0; y < 4; ++y) {
            for (INT x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x < 8 && y >= 1 && y < 3;
                // Reads the plane as one run of 10 pixel rows, 40 bytes each, with the top row
                // first and no padding.
                EXPECT_EQ(Word(raster->colorPlane->data + 4 * (y * 10 + x)), inside ? ImagePixel((x - 2) / 2, y - 1) : 0u)
                    << x << "," << y << " " << withAlpha;
            }
        }
        // Releases what the holder refers to; the holder itself is deleted separately, and
        // afterwards.
        FreePdlRaster(raster);
        delete raster;
    }
}

TEST_F(PatternCreatorTest, MissingObjectsRefuseThePlayback)
{
    BandList list;
    // Nothing was registered in this list, so index 77 resolves to no object and playback has to
    // return false.
    list.Add(LinearRecord(0, 4, 77), dl::kPaintLinear);
    list.Rect(0, 1, 0, 4);
    Raster raster(4, 1, 4);
    EXPECT_FALSE(PaintBand(list.band(), raster.band, &list.page->objects));
    BandList images;
    // The index is valid here and the table is what is absent. The list holds no rectangle, so the
    // refusal must come from setting the source, not from painting with it.
    images.Add(ImageRecord(images.Object(ColourImage(false))), dl::kPaintImage);
    Raster other(4, 1, 4);
    EXPECT_FALSE(PaintBand(images.band(), other.band, nullptr));  // no object table
}

}  // namespace
