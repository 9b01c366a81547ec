// PNG decoding against libpng: files written by libpng over every colour
// type, bit depth, interlace method and row filter, decoded by libpng and by
// ours, compared line by line.
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include "xpsripfilter/image/tests/png_test_support.h"

namespace {

using pngtest::Bytes;

// The layout of trns depends on colorType: two big-endian bytes for grey, six for RGB, one alpha
// byte per entry for a palette. An empty trns means that no tRNS chunk is written.
struct Image {
    int width, height, colorType, depth;
    std::vector<Bytes> rows;  // raw PNG rows, without filter bytes
    Bytes palette;            // 3 bytes per entry
    Bytes trns;               // tRNS data as in the chunk
};

// The packed size of one row without its filter byte, so 37 grey pixels of 2 bits (74 bits) take
// 10 bytes.
DWORD RawRowBytes(const Image& im)
{
    DWORD n = 0;
    PngRowBytes(static_cast<DWORD>(im.width), im.depth, im.colorType, &n);
    return n;
}

// The same arguments give the same image, so a failing combination can be repeated from its seed.
// Width and height must be at least 1, because the code reads row.back() and the first pixel of
// rows[0].
Image MakeImage(int w, int h, int colorType, int depth, bool withTrns, uint32_t seed)
{
    std::mt19937 rng(seed);
    Image im{w, h, colorType, depth, {}, {}, {}};
    const DWORD rowBytes = RawRowBytes(im);
    for (int y = 0; y < h; ++y) {
        Bytes row(rowBytes);
        // About one byte in four is random and the others follow a ramp, so the row filters meet
        // both predictable and unpredictable neighbours.
        for (DWORD i = 0; i < rowBytes; ++i)
            row[i] = static_cast<BYTE>(rng() % 4 == 0 ? rng() : (i * 7 + static_cast<DWORD>(y) * 13) & 0xFF);
        // Lower depths need no such limit, since their palettes hold 1 << depth entries and so
        // cover every index the bits can express.
        if (colorType == 3 && depth == 8)
            for (auto& b : row) b = static_cast<BYTE>(b % 200);  // stay inside a 200-entry palette
        // Fill bits after the last sample are zero in files (libpng clears them).
        const int used = (w * depth * PngSamplesPerPixel(colorType)) % 8;
        // With 37 one-bit pixels, used is 5 and the mask is 0xF8, which clears the low three bits.
        // When used is 0 the last byte is full and must stay as it is.
        if (used != 0) row.back() &= static_cast<BYTE>(0xFF << (8 - used));
        im.rows.push_back(row);
    }
    if (colorType == 3) {
        const int entries = depth == 8 ? 200 : 1 << depth;
        for (int i = 0; i < entries * 3; ++i) im.palette.push_back(static_cast<BYTE>(rng()));
    }
    if (withTrns) {
        // The key comes from the image itself, so at least one pixel is transparent. Below 8 bits
        // the leftmost pixel sits in the top bits of the byte: depth 2 shifts by 6. The key is
        // stored as two bytes at every depth.
        if (colorType == 0) {
            // A value that occurs: the first sample of the first row.
            const unsigned v = depth == 16 ? (im.rows[0][0] << 8 | im.rows[0][1]) : im.rows[0][0] >> (8 - (depth < 8 ? depth : 8));
            im.trns = {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)};
        } else if (colorType == 2) {
            // tRNS holds 16 bits per sample, so an 8-bit sample gets a zero high byte, while the
            // first 16-bit pixel already has the six bytes in chunk order.
            const Bytes& r = im.rows[0];
            if (depth == 8) im.trns = {0, r[0], 0, r[1], 0, r[2]};
            else im.trns = Bytes(r.begin(), r.begin() + 6);
        } else {
            // Shorter than the palette: later indices get alpha 255.
            const size_t n = im.palette.size() / 3 / 2 + 1;
            // 200 entries give 101 alpha values and 4 entries give 3. A 2-entry palette gets both
            // of its values, so the 255 default is not reached there.
            for (size_t i = 0; i < n; ++i) im.trns.push_back(static_cast<BYTE>(rng()));
        }
    }
    return im;
}

// libpng hands over the file in pieces. Each is appended to the Bytes object that was registered
// with png_set_write_fn and comes back through png_get_io_ptr.
void WriteToVector(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// filters is a mask of PNG_FILTER_ flags, not a filter type number. On a libpng error the test is
// marked as failed and an empty file is returned.
Bytes WriteWithLibpng(const Image& im, int interlace, int filters, int level = 6)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, so this point must be set
    // before the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng write failed";
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(im.width), static_cast<png_uint_32>(im.height), im.depth,
                 im.colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A single flag fixes the filter for the image, while PNG_ALL_FILTERS lets libpng choose one
    // for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_compression_level(png, level);
    if (!im.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(im.palette.data()),
                     static_cast<int>(im.palette.size() / 3));
    if (!im.trns.empty()) {
        // libpng takes palette alpha as a byte table but a grey or RGB key as numbers, so the
        // big-endian pairs are put together again: {0, 200} becomes 200.
        if (im.colorType == 3) {
            png_set_tRNS(png, info, im.trns.data(), static_cast<int>(im.trns.size()), nullptr);
        } else {
            png_color_16 c{};
            if (im.colorType == 0) c.gray = static_cast<png_uint_16>(im.trns[0] << 8 | im.trns[1]);
            else {
                c.red = static_cast<png_uint_16>(im.trns[0] << 8 | im.trns[1]);
                c.green = static_cast<png_uint_16>(im.trns[2] << 8 | im.trns[3]);
                c.blue = static_cast<png_uint_16>(im.trns[4] << 8 | im.trns[5]);
            }
            png_set_tRNS(png, info, nullptr, 0, &c);
        }
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // The row type of png_write_image is not const, but libpng only reads the rows here.
    for (const Bytes& r : im.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    // Full rows are passed for interlaced images too, since png_write_image makes the seven passes
    // itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The state points at the file bytes without owning them, and pos is the next unread byte. Both
// must outlive the libpng calls that use them.
struct ReadState {
    const Bytes* data;
    size_t pos;
};

void ReadFromVector(png_structp png, png_bytep to, png_size_t n)
{
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in ReadWithLibpng, so the copy below never
    // runs past the end of the file.
    if (s->pos + n > s->data->size()) png_error(png, "short");
    std::memcpy(to, s->data->data() + s->pos, n);
    s->pos += n;
}

// libpng's rows, no transforms but de-interlacing.
std::vector<Bytes> ReadWithLibpng(const Bytes& file)
{
    std::vector<Bytes> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadState state{&file, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng read failed";
        return {};
    }
    png_set_read_fn(png, &state, ReadFromVector);
    png_read_info(png, info);
    // Interlace handling is requested before png_read_update_info settles the output layout.
    // png_read_image then merges the passes into full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    rows.assign(h, Bytes(rowBytes));
    std::vector<png_bytep> pointers;
    // The pointers stay valid only while rows and its elements are not resized, so all the storage
    // is allocated first.
    for (Bytes& r : rows) pointers.push_back(r.data());
    png_read_image(png, pointers.data());
    // Reading on to IEND makes libpng check the end of the file as well, not just the pixels.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return rows;
}

// The colour and alpha lines the decoder must give for libpng's rows.
void ExpectedLines(const Image& im, const std::vector<Bytes>& rows, Bytes* color, Bytes* alpha)
{
    // This is the width of an output sample that has its own bytes. Grey below 8 bits is the
    // exception: its colour line stays packed and is copied unchanged.
    const int bps = im.depth == 16 ? 2 : 1;
    const bool trns = !im.trns.empty();
    for (const Bytes& row : rows) {
        // Samples are packed from the high bit down. At depth 2, x = 5 starts at bit 10, so byte 1
        // is shifted right by 4 and masked with 3.
        auto sample = [&](int x) -> unsigned {  // grey or palette index
            if (im.depth == 16) return row[2 * x] << 8 | row[2 * x + 1];
            if (im.depth == 8) return row[x];
            const int bit = x * im.depth;
            return (row[bit / 8] >> (8 - im.depth - bit % 8)) & ((1u << im.depth) - 1);
        };
        switch (im.colorType) {
        case 0:
            color->insert(color->end(), row.begin(), row.end());
            if (trns) {
                const unsigned key = im.trns[0] << 8 | im.trns[1];
                // Sub-byte gray: one alpha byte per pixel.
                const size_t alphaRow = im.depth < 8 ? static_cast<size_t>(im.width) : row.size();
                // At 2 bits, 37 pixels give a colour line of 10 bytes but an alpha line of 37. At
                // 16 bits both lines have the same size.
                Bytes a(alphaRow, 0);
                for (int x = 0; x < im.width; ++x) {
                    // A pixel equal to the key is fully transparent (0) and any other is opaque
                    // (255). Up to 8 bits only the low byte of the key is compared.
                    const BYTE v = sample(x) == (im.depth == 16 ? key : (key & 0xFF)) ? 0 : 255;
                    if (im.depth == 16) a[2 * x] = a[2 * x + 1] = v;
                    else a[static_cast<size_t>(x)] = v;
                }
                alpha->insert(alpha->end(), a.begin(), a.end());
            }
            break;
        case 2:
            color->insert(color->end(), row.begin(), row.end());
            if (trns)
                for (int x = 0; x < im.width; ++x) {
                    // All three samples must match the key. 8-bit samples are compared with the
                    // low bytes at 1, 3 and 5, 16-bit ones with all six bytes. The alpha value is
                    // then repeated to the width of one sample.
                    bool clear;
                    if (bps == 1)
                        clear = row[3 * x] == im.trns[1] && row[3 * x + 1] == im.trns[3] && row[3 * x + 2] == im.trns[5];
                    else clear = std::equal(im.trns.begin(), im.trns.end(), row.begin() + 6 * x);
                    for (int k = 0; k < bps; ++k) alpha->push_back(clear ? 0 : 255);
                }
            break;
        // Indices are expanded to RGB here, so a colour line is three bytes per pixel at every
        // palette depth. An index past the end of trns is opaque.
        case 3:
            for (int x = 0; x < im.width; ++x) {
                const unsigned i = sample(x);
                for (int k = 0; k < 3; ++k) color->push_back(im.palette[3 * i + static_cast<unsigned>(k)]);
                if (trns) alpha->push_back(i < im.trns.size() ? im.trns[i] : 255);
            }
            break;
        // Types 4 and 6 carry alpha in each pixel. For 16-bit RGBA a pixel is 8 bytes, of which 6
        // go to the colour line and 2 to the alpha line.
        default: {
            const int colourSamples = im.colorType == 6 ? 3 : 1;
            const int pixel = (colourSamples + 1) * bps;
            for (int x = 0; x < im.width; ++x) {
                color->insert(color->end(), row.begin() + x * pixel, row.begin() + x * pixel + colourSamples * bps);
                alpha->insert(alpha->end(), row.begin() + x * pixel + colourSamples * bps,
                              row.begin() + (x + 1) * pixel);
            }
        }
        }
    }
}

struct Format {
    int colorType, depth;
};

// These are the fifteen pairs of colour type and bit depth that PNG allows.
const Format kFormats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                           {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

const int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                        PNG_ALL_FILTERS};

// The ASSERT leaves only this helper, so the caller's loops go on to the next combination, and
// what tells the failures apart.
void CheckAgainstLibpng(const Image& im, const Bytes& file, const std::string& what)
{
    const std::vector<Bytes> rows = ReadWithLibpng(file);
    Bytes color, alpha;
    ExpectedLines(im, rows, &color, &alpha);
    const pngtest::Decoded d = pngtest::Decode(file, true);
    ASSERT_EQ(d.result, 1) << what;
    EXPECT_EQ(d.color, color) << what;
    EXPECT_EQ(d.alpha, alpha) << what;
    const bool alphaExpected = !alpha.empty();
    EXPECT_EQ(d.info->hasAlpha, alphaExpected ? 1 : 0) << what;
}

TEST(PngDecodeTest, MatchesLibpngForEveryFormatInterlaceAndFilter)
{
    uint32_t seed = 1;
    for (const Format& f : kFormats) {
        for (int withTrns = 0; withTrns < 2; ++withTrns) {
            // PNG forbids tRNS for the types that already have an alpha channel. That leaves 26
            // format and transparency pairs, or 312 images over both interlace settings and six
            // filter choices.
            if (withTrns && (f.colorType == 4 || f.colorType == 6)) continue;
            for (int interlace = 0; interlace < 2; ++interlace) {
                for (int filters : kFilters) {
                    // A width of 37 leaves a partly used last byte at depths 1, 2 and 4, with 5, 2
                    // and 4 bits in use.
                    const Image im = MakeImage(37, 23, f.colorType, f.depth, withTrns != 0, seed++);
                    const Bytes file = WriteWithLibpng(im, interlace, filters);
                    CheckAgainstLibpng(im, file,
                                       "type " + std::to_string(f.colorType) + " depth " + std::to_string(f.depth) +
                                           " trns " + std::to_string(withTrns) + " interlace " +
                                           std::to_string(interlace) + " filters " + std::to_string(filters));
                }
            }
        }
    }
}

TEST(PngDecodeTest, InterlacedSmallSizesMatchNonInterlaced)
{
    const Format formats[] = {{0, 1}, {0, 2}, {3, 4}, {2, 8}, {6, 16}};
    for (const Format& f : formats) {
        // Sizes from 1 to 16 cover up to two 8-pixel Adam7 tiles each way. Small ones leave passes
        // empty: below a width of 5 the second pass, which starts at column 4, has no pixels and
        // no filter bytes.
        for (int w = 1; w <= 16; ++w) {
            for (int h = 1; h <= 16; ++h) {
                const Image im = MakeImage(w, h, f.colorType, f.depth, false, static_cast<uint32_t>(w * 31 + h));
                const pngtest::Decoded plain = pngtest::Decode(WriteWithLibpng(im, 0, PNG_ALL_FILTERS));
                const pngtest::Decoded adam7 = pngtest::Decode(WriteWithLibpng(im, 1, PNG_ALL_FILTERS));
                ASSERT_EQ(plain.result, 1);
                ASSERT_EQ(adam7.result, 1) << w << "x" << h;
                ASSERT_EQ(adam7.color, plain.color) << f.colorType << "/" << f.depth << " " << w << "x" << h;
                // Fill bits of each row's last byte stay zero.
                const DWORD rowBytes = RawRowBytes(im);
                const int used = (w * f.depth) % 8;
                // Only grey lines keep packed samples on output, so only they can have fill bits.
                // For five 1-bit pixels the mask tests the low three bits.
                for (int y = 0; y < h && f.colorType == 0 && used != 0; ++y) {
                    EXPECT_EQ(adam7.color[static_cast<size_t>(y + 1) * rowBytes - 1] & ((1 << (8 - used)) - 1), 0);
                }
            }
        }
    }
}

TEST(PngDecodeTest, LargeImagesGoOutInBatchesWithAShortLastOne)
{
    struct Case {
        Format format;
        bool trns;
        int width, height;
    };
    const Case cases[] = {
        {{6, 8}, false, 300, 200},   // 1200-byte rows: 109 + 91
        {{0, 2}, true, 1000, 700},   // alpha rows of their own size and batches
        {{3, 8}, true, 500, 300},
        {{2, 16}, true, 120, 400},
        {{4, 16}, false, 9000, 5},   // a row above the batch size goes alone
    };
    for (const Case& c : cases) {
        for (int interlace = 0; interlace < 2; ++interlace) {
            const Image im = MakeImage(c.width, c.height, c.format.colorType, c.format.depth, c.trns, 77);
            const Bytes file = WriteWithLibpng(im, interlace, PNG_ALL_FILTERS);
            CheckAgainstLibpng(im, file, "large type " + std::to_string(c.format.colorType));
            // CheckAgainstLibpng keeps its result to itself, so the file is decoded again to count
            // the writes.
            const pngtest::Decoded d = pngtest::Decode(file);
            DWORD colorLine = 0, alphaLine = 0;
            pngtest::LineBytes(*d.info, &colorLine, &alphaLine);
            // Batches are measured in output bytes, so a palette row counts as three bytes per
            // pixel, not as its packed size.
            const DWORD source = c.format.colorType == 3 ? static_cast<DWORD>(c.width) * 3 : RawRowBytes(im);
            const uint64_t total = static_cast<uint64_t>(source) * static_cast<uint64_t>(c.height);
            // An image that fits goes out in one write. Otherwise a batch holds as many whole rows
            // as fit, and at least one.
            const DWORD perBatch = total <= kPngBatchBytes ? static_cast<DWORD>(c.height)
                                                           : std::max<DWORD>(1, kPngBatchBytes / source);
            // The division rounds up to count the short last batch: 200 rows at 109 per batch give
            // (200 + 108) / 109 = 2 writes.
            EXPECT_EQ(d.colorWrites, static_cast<int>((static_cast<DWORD>(c.height) + perBatch - 1) / perBatch));
        }
    }
}

TEST(PngDecodeTest, SixteenBitGreyTransparencyGivesTwoByteAlpha)
{
    // MakeImage takes the key from the first sample, which is why the first two alpha bytes must
    // be 0.
    const Image im = MakeImage(20, 6, 0, 16, true, 5);
    const pngtest::Decoded d = pngtest::Decode(WriteWithLibpng(im, 0, PNG_FILTER_NONE));
    ASSERT_EQ(d.result, 1);
    ASSERT_EQ(d.alpha.size(), 20u * 6 * 2);
    EXPECT_EQ(d.alpha[0], 0);
    EXPECT_EQ(d.alpha[1], 0);
    for (size_t i = 0; i < d.alpha.size(); i += 2) EXPECT_EQ(d.alpha[i], d.alpha[i + 1]);
    EXPECT_EQ(d.info->channels, 2);
}

TEST(PngDecodeTest, GreyBelowEightBitsWithTransparencyReportsByteAlpha)
{
    // The colour keeps its 4 bits per sample while the alpha has 8, so the two depths must be
    // reported separately.
    const Image im = MakeImage(9, 4, 0, 4, true, 6);
    const pngtest::Decoded d = pngtest::Decode(WriteWithLibpng(im, 0, PNG_FILTER_NONE));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.info->hasAlpha, 1);
    EXPECT_EQ(d.info->channels, 2);
    EXPECT_EQ(d.info->alphaBits, 8);
    EXPECT_EQ(d.info->alphaSampleType, 1);
    EXPECT_EQ(d.info->bitsPerSample, 4);
}

}  // namespace
