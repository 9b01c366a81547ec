// JPEG-compressed TIFF: new-style strips written by libtiff (with and
// without shared JPEGTables, RGB, YCbCr, gray, RGBA) and a whole-image
// interchange stream, against libtiff's and libjpeg's own decodes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "xpsripfilter/image/tests/jpeg_test_support.h"
#include "xpsripfilter/image/tests/tiff_test_support.h"

namespace {

using tiff_test::Bytes;

// One parameter set for the libtiff round trip. spp counts the alpha sample too, so the RGBA case
// has spp 4 with alpha set, and the test takes the last sample of a pixel as alpha.
struct JpegCase {
    const char* name;
    bool little;
    uint16_t photometric;
    uint16_t spp;
    bool alpha;
    uint32_t rowsPerStrip;
    uint32_t width, height;
    int tablesMode;  // JPEGTABLESMODE: 0 complete strips, 3 shared tables
};

// Largest and average absolute difference per byte. The maximum catches a single badly wrong
// sample, the mean a small error spread over the image.
struct Difference {
    int max = 0;
    double mean = 0;
};

// A size mismatch or empty input returns 999 for both figures, above any possible byte difference
// of 255, so the callers' limits fail instead of passing on nothing compared.
Difference Compare(const Bytes& a, const Bytes& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty()) return {999, 999};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int e = std::abs(int(a[i]) - int(b[i]));
        d.max = std::max(d.max, e);
        sum += e;
    }
    d.mean = sum / static_cast<double>(a.size());
    return d;
}

class TiffJpegAgainstLibtiff : public testing::TestWithParam<JpegCase> {};

TEST_P(TiffJpegAgainstLibtiff, DecodesStrips)
{
    const JpegCase& c = GetParam();
    const Bytes file = tiff_test::WriteTiff(
        c.little,
        [&](TIFF* t) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, c.width);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, c.height);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.spp);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
            // Must come before the JPEG quality, tables mode and colour mode fields: libtiff knows
            // those pseudo-tags only once the JPEG codec has been selected.
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(t, TIFFTAG_JPEGTABLESMODE, c.tablesMode);
            if (c.alpha) {
                uint16_t v = EXTRASAMPLE_UNASSALPHA;
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &v);
            }
            // Lets the row callback hand over plain RGB; libtiff then converts to YCbCr and
            // subsamples the chroma itself.
            if (c.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        },
        c.height,
        [&](uint32_t y) {
            const uint32_t inSpp = c.photometric == PHOTOMETRIC_YCBCR ? 3 : c.spp;
            Bytes row(c.width * inSpp);
            // Each sample has its own slope, and the mask wraps it. In row 0 with s = 1, x = 85
            // gives 255 and x = 86 gives 258 & 255 = 2, a hard edge that JPEG can't reproduce
            // exactly, hence the tolerances below.
            for (uint32_t x = 0; x < c.width; ++x)
                for (uint32_t s = 0; s < inSpp; ++s) row[x * inSpp + s] = static_cast<uint8_t>((x * (s + 2) + y * 3) & 255);
            return row;
        });
    ASSERT_FALSE(file.empty());

    // libtiff's decode, colour and alpha apart.
    Bytes colour, alpha;
    {
        tiff_test::LibTiff lib(file);
        ASSERT_NE(lib.get(), nullptr);
        // The colour mode is a setting of the open handle, not stored in the file, so it is set
        // again for reading. It has to precede TIFFScanlineSize, whose result depends on whether
        // libtiff upsamples to RGB.
        if (c.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(lib.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const uint32_t outSpp = c.photometric == PHOTOMETRIC_YCBCR ? 3 : c.spp;
        Bytes raw(static_cast<size_t>(TIFFScanlineSize(lib.get())));
        for (uint32_t y = 0; y < c.height; ++y) {
            ASSERT_EQ(TIFFReadScanline(lib.get(), raw.data(), y, 0), 1);
            for (uint32_t x = 0; x < c.width; ++x) {
                // Alpha is the last sample of the pixel. For RGBA, outSpp is 4, so samples 0 to 2
                // go to colour and raw[x * 4 + 3] goes to alpha.
                const uint32_t colourSamples = c.alpha ? outSpp - 1 : outSpp;
                for (uint32_t s = 0; s < colourSamples; ++s) colour.push_back(raw[x * outSpp + s]);
                if (c.alpha) alpha.push_back(raw[x * outSpp + colourSamples]);
            }
        }
    }
    // Bytes in one colour row with alpha already taken out: 40 pixels of RGBA give 120, 77 pixels
    // of YCbCr read as RGB give 231.
    const uint32_t line = static_cast<uint32_t>(colour.size() / c.height);
    tiff_test::Decoded d = tiff_test::DecodeTiff(file, line * c.height, line, c.alpha ? c.width * c.height : 0, c.width);
    ASSERT_EQ(d.result, 1);
    const Difference dc = Compare(d.colour, colour);
    // Both use integer inverse DCTs; chroma upsampling may differ slightly.
    EXPECT_LE(dc.max, c.photometric == PHOTOMETRIC_YCBCR ? 24 : 4);
    EXPECT_LT(dc.mean, 1.5);
    if (c.alpha) {
        const Difference da = Compare(d.alpha, alpha);
        EXPECT_LE(da.max, 4);
    }
}

// Several heights leave a short last strip: 40 rows in strips of 16 end with 8, 45 in strips of 32
// end with 13. Width 77 also leaves partial blocks at the right edge. Keep rowsPerStrip a multiple
// of 8, or of 16 for YCbCr with libtiff's default 2x2 subsampling, because libtiff refuses other
// strip heights.
const JpegCase kJpegCases[] = {
    {"Rgb_SharedTables_II", true, PHOTOMETRIC_RGB, 3, false, 16, 100, 40, 3},
    {"Rgb_CompleteStrips_MM", false, PHOTOMETRIC_RGB, 3, false, 8, 64, 20, 0},
    {"YCbCr_SharedTables_II", true, PHOTOMETRIC_YCBCR, 3, false, 16, 96, 48, 3},
    {"YCbCr_OddSize_MM", false, PHOTOMETRIC_YCBCR, 3, false, 32, 77, 45, 3},
    {"Gray_SharedTables_MM", false, PHOTOMETRIC_MINISBLACK, 1, false, 8, 50, 30, 3},
    {"Rgba_SharedTables_II", true, PHOTOMETRIC_RGB, 4, true, 16, 40, 32, 3},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, TiffJpegAgainstLibtiff, testing::ValuesIn(kJpegCases),
                         [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// Compression 6 with JPEGInterchangeFormat: one JFIF stream for the image.
TEST(TiffJpegInterchange, DecodesTheWholeStream)
{
    EncodeOptions o;
    o.width = 64;
    o.height = 24;
    o.components = 3;
    const std::vector<uint8_t> pixels = PhotoLike(o.width, o.height, 3);
    const std::vector<uint8_t> jpeg = EncodeWithLibjpeg(pixels, o);
    const std::vector<uint8_t> expected = DecodeWithLibjpeg(jpeg);

    for (bool little : {true, false}) {
        tiff_test::TiffBuilder b(little);
        // The stream goes in first because its offset is needed by both the strip tag 273 and the
        // interchange tag 513 below, which point at the same bytes.
        const uint32_t at = b.Data(jpeg);
        b.Short(256, {64});
        b.Short(257, {24});
        b.Short(258, {8, 8, 8});
        b.Short(259, {6});
        b.Short(262, {6});
        b.Long(273, {at});
        b.Short(277, {3});
        b.Long(278, {24});
        b.Long(279, {static_cast<uint32_t>(jpeg.size())});
        b.Long(513, {at});
        b.Long(514, {static_cast<uint32_t>(jpeg.size())});
        const Bytes file = b.Build();
        tiff_test::Decoded d = tiff_test::DecodeTiff(file, 64 * 3 * 24, 64 * 3);
        ASSERT_EQ(d.result, 1) << little;
        const Difference diff = Compare(d.colour, Bytes(expected.begin(), expected.end()));
        EXPECT_LE(diff.max, 24);
        EXPECT_LT(diff.mean, 1.5);
    }
}

}  // namespace

namespace {

// The parts of a baseline JPEG that an old-style JPEG TIFF keeps apart: the
// tables (in the tags) and the entropy-coded data (the strip).
struct JpegParts {
    // Tables are indexed by the id in the JPEG segment, 0 to 3. A quantisation table is 64 bytes
    // without its id byte; a Huffman table is 16 counts followed by its values.
    Bytes quant[4];
    Bytes dc[4], ac[4];
    Bytes entropy;
};

// Walks the marker segments from just after SOI up to the first scan. It expects a well-formed
// single-scan stream with 8-bit quantisation tables. Other segments, such as the frame header, are
// stepped over, so size and sampling must reach OldStyleFile separately.
JpegParts Split(const std::vector<uint8_t>& jpeg)
{
    JpegParts parts;
    size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        const uint8_t marker = jpeg[i + 1];
        // The big-endian length counts its own two bytes but not the marker. A segment with one
        // quantisation table has length 67, so end lies 65 bytes past p: the id byte and 64
        // entries.
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        const uint8_t* p = &jpeg[i + 4];
        const uint8_t* end = &jpeg[i + 2] + length;
        if (marker == 0xDB) {
            // One segment may carry several tables, so the loop continues to the segment's end
            // rather than stopping after the first.
            while (p < end) {
                parts.quant[*p & 15].assign(p + 1, p + 65);
                p += 65;
            }
        } else if (marker == 0xC4) {
            while (p < end) {
                const int cls = *p >> 4, id = *p & 15;
                size_t total = 0;
                // The 16 counts add up to the number of values that follow. With 12 values the
                // table takes 1 + 16 + 12 = 29 bytes, which is the step to the next one.
                for (int k = 1; k <= 16; ++k) total += p[k];
                Bytes& t = cls == 0 ? parts.dc[id] : parts.ac[id];
                t.assign(p + 1, p + 17 + total);
                p += 17 + total;
            }
        } else if (marker == 0xDA) {
            size_t e = i + 2 + length;
            // The scan data runs to the final two bytes, keeping stuffed zeros and restart markers
            // in place.
            size_t stop = jpeg.size() - 2;  // before EOI
            parts.entropy.assign(jpeg.begin() + static_cast<long>(e), jpeg.begin() + static_cast<long>(stop));
            break;
        }
        i += 2 + length;
    }
    return parts;
}

// Builds a one-strip file whose strip is bare entropy-coded data, with the tables reached through
// offsets in tags 519 to 521. The data blocks are added before the tags since the tags hold their
// offsets.
Bytes OldStyleFile(const JpegParts& parts, uint32_t width, uint32_t height, int components, bool little,
                   uint16_t restart, uint32_t sampling)
{
    tiff_test::TiffBuilder b(little);
    const uint32_t strip = b.Data(parts.entropy);
    std::vector<uint32_t> q, dc, ac;
    for (int c = 0; c < components; ++c) {
        // Relies on the usual libjpeg layout: table 0 for luma, table 1 for both chroma
        // components. The chroma tables are written once per component, so three components give
        // nine blocks and three offsets in each tag.
        const int t = c == 0 ? 0 : 1;
        q.push_back(b.Data(parts.quant[t]));
        dc.push_back(b.Data(parts.dc[t]));
        ac.push_back(b.Data(parts.ac[t]));
    }
    b.Long(256, {width});
    b.Long(257, {height});
    b.Short(258, std::vector<uint32_t>(components, 8));
    b.Short(259, {6});
    b.Short(262, {components == 3 ? 6u : 1u});
    b.Long(273, {strip});
    b.Short(277, {static_cast<uint32_t>(components)});
    b.Long(278, {height});
    b.Long(279, {static_cast<uint32_t>(parts.entropy.size())});
    b.Short(512, {1});
    // Left out when there are no restarts; otherwise it carries the interval that the encoder
    // used, since the DRI segment didn't survive Split.
    if (restart) b.Short(515, {restart});
    if (components == 1) {
        b.Long(519, q);
        b.Long(520, dc);
        b.Long(521, ac);
    } else {
        tiff_test::TiffBuilder& r = b;
        r.Long(519, q);
        r.Long(520, dc);
        r.Long(521, ac);
        r.Short(530, {sampling, sampling});
    }
    return b.Build();
}

// libjpeg's decode with its accurate inverse DCT and box upsampling of
// chroma (each chroma sample over its whole block), as old-style data takes it.
Bytes DecodeBoxUpsampled(const std::vector<uint8_t>& jpeg)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard handler ends the process on a fatal error, so a stream libjpeg can't read stops
    // the whole test program rather than failing one test.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Both settings belong between these calls: jpeg_read_header fills in defaults that would
    // overwrite earlier values, and jpeg_start_decompress acts on them.
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    Bytes out(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * cinfo.output_components);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the next
    // row's address.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * cinfo.output_components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

TEST(TiffJpegOldStyle, BaselineStripsAgainstLibjpeg)
{
    struct Row {
        const char* name;
        int components;
        int restart;
        bool little;
        int sampling;
    };
    // At 72x40, 4:2:0 data has 5 by 3 MCUs, so an interval of 3 puts restarts in the middle of MCU
    // rows. The size is also no multiple of 16, leaving partly used MCUs at the right and bottom.
    for (const Row& r : {Row{"Gray", 1, 0, true, 1}, Row{"GrayRestart4", 1, 4, false, 1}, Row{"YCbCr444", 3, 0, true, 1},
                         Row{"YCbCr420", 3, 0, false, 2}, Row{"YCbCr420Restart3", 3, 3, true, 2}}) {
        EncodeOptions o;
        o.width = 72;
        o.height = 40;
        o.components = r.components;
        o.inSpace = r.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        o.jpegSpace = r.components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
        // Luma sampling factors; the same number goes into tag 530, and the two must agree for the
        // decoder to read the blocks in the right order.
        o.h0 = o.v0 = r.sampling;
        o.restartInterval = r.restart;
        o.writeJfif = false;
        const std::vector<uint8_t> jpeg = EncodeWithLibjpeg(PhotoLike(o.width, o.height, r.components), o);
        const Bytes expected = DecodeBoxUpsampled(jpeg);
        const Bytes file = OldStyleFile(Split(jpeg), o.width, o.height, r.components, r.little, static_cast<uint16_t>(r.restart),
                                         static_cast<uint32_t>(r.sampling));
        const uint32_t line = o.width * (r.components == 1 ? 1 : 3);
        tiff_test::Decoded d = tiff_test::DecodeTiff(file, line * o.height, line);
        ASSERT_EQ(d.result, 1) << r.name;
        const Difference diff = Compare(d.colour, expected);
        // A fast inverse DCT against libjpeg's accurate one.
        EXPECT_LE(diff.max, 6) << r.name;
        EXPECT_LT(diff.mean, 1.0) << r.name;
    }
}

}  // namespace

namespace {

// A small lossless encoder after ITU-T T.81 annex H (the Debian libjpeg has
// none): one component, 8 bits, the standard DC luminance table.
struct LosslessStream {
    Bytes table;  // 16 counts, then the values
    Bytes data;
};

// Returns the Huffman table and one entropy-coded scan. Only predictors 1 and 6 are implemented,
// with any value other than 1 treated as 6, and restart must be 0 or a multiple of width.
LosslessStream EncodeLossless(const Bytes& image, uint32_t width, uint32_t height, int selection, uint32_t restart)
{
    const uint8_t counts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    LosslessStream out;
    out.table.assign(counts, counts + 16);
    // The values are 0 to 11 in order, so a difference category can index codes and lengths
    // directly.
    for (int v = 0; v < 12; ++v) out.table.push_back(static_cast<uint8_t>(v));
    uint32_t codes[12], lengths[12];
    // Canonical code assignment: count up within a length, then shift left for the next. Category
    // 0 gets 00, categories 1 to 5 get 010 to 110, category 6 gets 1110, and so on.
    uint32_t code = 0, k = 0;
    for (uint32_t len = 1; len <= 16; ++len) {
        for (int i = 0; i < counts[len - 1]; ++i, ++k) {
            codes[k] = code++;
            lengths[k] = len;
        }
        code <<= 1;
    }
    uint32_t acc = 0, bits = 0;
    auto put = [&](uint32_t value, uint32_t n) {
        for (uint32_t i = n; i > 0; --i) {
            acc = (acc << 1) | ((value >> (i - 1)) & 1);
            if (++bits == 8) {
                out.data.push_back(static_cast<uint8_t>(acc));
                // A zero after 0xFF keeps data from being read as a marker. Restart markers bypass
                // put for the same reason: they must stay unstuffed.
                if ((acc & 0xFF) == 0xFF) out.data.push_back(0);
                acc = bits = 0;
            }
        }
    };
    // Pads the last byte with 1 bits. put clears bits when a byte completes, which ends the loop;
    // on a byte boundary nothing is written.
    auto flush = [&] {
        while (bits != 0) put(1, 1);
    };
    uint32_t sinceRestart = 0, marker = 0;
    bool firstRow = true;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Tested before a sample is coded, so no marker follows the last one. With 207 samples
            // and an interval of 69, markers D0 and D1 appear before samples 69 and 138.
            if (restart != 0 && sinceRestart == restart) {
                flush();
                out.data.push_back(0xFF);
                out.data.push_back(static_cast<uint8_t>(0xD0 + (marker++ & 7)));
                sinceRestart = 0;
                firstRow = true;
            }
            const int ra = x > 0 ? image[y * width + x - 1] : 0;
            const int rb = y > 0 ? image[(y - 1) * width + x] : 0;
            const int rc = x > 0 && y > 0 ? image[(y - 1) * width + x - 1] : 0;
            // The first row of the scan or of a restart interval starts from 128, half the 8-bit
            // range, and then predicts from the left. Later rows start from the sample above. For
            // predictor 6 the shift rounds down: ra 10, rb 20, rc 13 give 20 + (-3 >> 1) = 18.
            int p;
            if (firstRow) p = x == 0 ? 128 : ra;
            else if (x == 0) p = rb;
            else if (selection == 1) p = ra;
            else p = rb + ((ra - rc) >> 1);  // selection 6
            const int diff = image[y * width + x] - p;
            const uint32_t magnitude = static_cast<uint32_t>(diff < 0 ? -diff : diff);
            // The category is the bit length of the magnitude. A difference of 5 gives category 3,
            // sent as code 100 and bits 101; -5 sends 100 and then -5 + 8 - 1 = 2, bits 010. Zero
            // sends just its code. Predictor 6 can be off by up to 383, category 9, still within
            // the 12 codes.
            uint32_t category = 0;
            while ((1u << category) <= magnitude) ++category;
            put(codes[category], lengths[category]);
            if (category) put(static_cast<uint32_t>(diff < 0 ? diff + (1 << category) - 1 : diff), category);
            ++sinceRestart;
        }
        firstRow = false;  // restarts here fall on row starts
    }
    flush();
    return out;
}

TEST(TiffJpegOldStyle, LosslessStripsRestoreEverySample)
{
    const uint32_t width = 23, height = 9;
    Bytes image(width * height);
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = tiff_test::Sample(i % width, i / width, 0);
    struct Row {
        int selection;
        uint32_t restart;
    };
    // The third case restarts after three full rows, keeping to the encoder's rule that intervals
    // end at a row end.
    for (Row r : {Row{1, 0}, Row{6, 0}, Row{1, width * 3}}) {
        const LosslessStream stream = EncodeLossless(image, width, height, r.selection, r.restart);
        // Byte order varies with the case: predictor 6 is written little-endian, predictor 1
        // big-endian.
        tiff_test::TiffBuilder b(r.selection == 6);
        const uint32_t strip = b.Data(stream.data);
        const uint32_t table = b.Data(stream.table);
        b.Long(256, {width});
        b.Long(257, {height});
        b.Short(258, {8});
        b.Short(259, {6});
        b.Short(262, {1});
        b.Long(273, {strip});
        b.Short(277, {1});
        b.Long(278, {height});
        b.Long(279, {static_cast<uint32_t>(stream.data.size())});
        // Process 14 selects lossless coding. Tag 517 then names the predictor, 518 gives a point
        // transform of 0, meaning samples weren't shifted, and 520 the one Huffman table; lossless
        // data has no quantisation or AC tables.
        b.Short(512, {14});
        if (r.restart) b.Short(515, {r.restart});
        b.Short(517, {static_cast<uint32_t>(r.selection)});
        b.Short(518, {0});
        b.Long(520, {table});
        tiff_test::Decoded d = tiff_test::DecodeTiff(b.Build(), width * height, width);
        ASSERT_EQ(d.result, 1) << r.selection << " " << r.restart;
        // Lossless coding has no rounding, so exact equality is required here instead of Compare's
        // tolerances.
        EXPECT_EQ(d.colour, image) << r.selection << " " << r.restart;
    }
}

}  // namespace
