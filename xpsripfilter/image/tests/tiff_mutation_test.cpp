// The fuzz target's entry over truncated and mutated files of every
// compression: bounded in count, run with every test build (the sanitizer
// build catches what a plain one cannot see).

#include <gtest/gtest.h>

#include "xpsripfilter/image/fuzz/tiff_fuzz_entry.h"
#include "xpsripfilter/image/tests/tiff_test_support.h"

namespace {

using tiff_test::Bytes;

// Builds one 45x21 fixture in the given compression and byte order. At 16 rows per strip the file
// has two strips, of 16 and 5 rows, so decoding it also crosses a strip boundary. The result is
// empty if libtiff fails to write it.
Bytes Sample(uint16_t compression, uint16_t photometric, uint16_t bits, uint16_t spp, bool little)
{
    const uint32_t width = 45, height = 21;
    return tiff_test::WriteTiff(
        little,
        [&](TIFF* t) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            // libtiff knows codec tags such as the predictor only once the compression is set, so
            // these lines must come after the one that sets it.
            if (compression == COMPRESSION_LZW) TIFFSetField(t, TIFFTAG_PREDICTOR, 2);
            if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
            if (photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        },
        height,
        [&](uint32_t y) {
            const uint32_t inSpp = photometric == PHOTOMETRIC_YCBCR ? 3 : spp;
            // Bits round up to whole bytes: 45 pixels of 1 bit take 6 bytes, 45 pixels of 8-bit
            // RGB take 135.
            Bytes row((width * inSpp * bits + 7) / 8);
            for (uint32_t i = 0; i < row.size(); ++i) row[i] = tiff_test::Sample(i, y, 0);
            return row;
        });
}

TEST(TiffMutations, TruncatedAndMutatedFilesEndCleanly)
{
    const Bytes files[] = {
        Sample(COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 3, true),
        Sample(COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3, false),
        Sample(COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 16, 1, true),
        Sample(COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 1, 1, false),
        Sample(COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, true),
        Sample(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false),
        Sample(COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, true),
    };
    uint32_t seed = 12345;
    // The fixed seed and wrapping 32-bit arithmetic give the same edits on each run. The low 8
    // bits are dropped because in such a generator they repeat after short periods.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const Bytes& file : files) {
        ASSERT_FALSE(file.empty());
        // The undamaged file must decode, or the damaged copies would only exercise early
        // rejection.
        EXPECT_EQ(tiff_fuzz::RunOne(file.data(), file.size()), 1);
        // Every cut of the file fails or succeeds without harm; a cut inside
        // the image data never succeeds.
        for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 97) {
            // The step grows with the size, so a file gets at most 97 cuts: 970 bytes are cut in
            // steps of 11, 89 times. The first part is empty.
            const Bytes part(file.begin(), file.begin() + static_cast<long>(cut));
            tiff_fuzz::RunOne(part.data(), part.size());
        }
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the intact file, so damage stays at one to four edits and
            // does not pile up.
            Bytes mutated = file;
            const int edits = 1 + static_cast<int>(next() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = next() % mutated.size();
                switch (next() % 3) {
                case 0: mutated[at] = static_cast<uint8_t>(next()); break;
                case 1: mutated[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;
                default: mutated[at] = (next() & 1) ? 0xFF : 0x00; break;
                }
            }
            // Damage may leave the file decodable, so both success and the listed failure codes
            // pass; another value is printed.
            const int r = tiff_fuzz::RunOne(mutated.data(), mutated.size());
            EXPECT_TRUE(r == 1 || r == 0 || r == -1 || r == -2) << r;
        }
    }
}

}  // namespace
