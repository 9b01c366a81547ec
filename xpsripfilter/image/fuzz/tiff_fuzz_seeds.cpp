// Writes the seed corpus of the TIFF fuzz target: small files written by
// libtiff in every compression the decoder serves, both byte orders.
// Built and run by scripts/fuzz.sh: tiff_fuzz_seeds DIR

#include <tiffio.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    struct Seed {
        const char* name;
        uint16_t compression, photometric, bits, spp, predictor;
        uint32_t group3;
    };
    const Seed seeds[] = {
        {"none_rgb", COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 3, 1, 0},
        {"lzw_rgb", COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3, 2, 0},
        {"lzw_gray16", COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 16, 1, 2, 0},
        {"packbits_palette", COMPRESSION_PACKBITS, PHOTOMETRIC_PALETTE, 8, 1, 1, 0},
        {"mh", COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 1, 1, 1, 0},
        {"g3_1d", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, 1, 0},
        {"g3_2d", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, 1, GROUP3OPT_2DENCODING},
        {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, 1, 0},
        {"jpeg_ycbcr", COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, 1, 0},
        {"jpeg_gray", COMPRESSION_JPEG, PHOTOMETRIC_MINISBLACK, 8, 1, 1, 0},
    };
    int n = 0;
    for (const Seed& s : seeds) {
        // The second letter selects the byte order, l for little-endian and b for big-endian, so
        // ten seeds give up to twenty files.
        for (const char* mode : {"wl", "wb"}) {
            const std::string path = std::string(argv[1]) + "/" + s.name + "_" + mode + ".tif";
            TIFF* t = TIFFOpen(path.c_str(), mode);
            if (t == nullptr) continue;
            const uint32_t width = 37, height = 19;
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.spp);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
            // Compression has to be set before the predictor, Group 3 and JPEG colour mode tags,
            // since libtiff knows those only once the matching codec is active.
            TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
            // Nineteen rows make two strips, of 16 and 3 rows, so a short last strip is covered.
            // Sixteen also suits JPEG with 2x2 subsampled chroma, which needs strip heights in
            // multiples of 16.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
            if (s.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, s.predictor);
            if (s.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, s.group3);
            // Lets the rows be handed over as RGB, with libtiff converting them to YCbCr.
            if (s.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            std::vector<uint16_t> map(256);
            // Multiplying by 257 spreads 0..255 over the full 16-bit range, 255 becoming 65535.
            // The same map serves red, green and blue, so the palette is a grey ramp.
            for (int i = 0; i < 256; ++i) map[i] = static_cast<uint16_t>(i * 257);
            if (s.photometric == PHOTOMETRIC_PALETTE) TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
            const uint32_t inSpp = s.photometric == PHOTOMETRIC_YCBCR ? 3 : s.spp;
            // Rounds up to whole bytes: 37 one-bit pixels take (37 + 7) / 8 = 5 bytes, 37 RGB
            // pixels take 111.
            std::vector<uint8_t> row((width * inSpp * s.bits + 7) / 8);
            for (uint32_t y = 0; y < height; ++y) {
                for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i * 13 + y * 7) ^ (i / 5));
                TIFFWriteScanline(t, row.data(), y, 0);
            }
            TIFFClose(t);
            ++n;
        }
    }
    std::printf("%d seeds\n", n);
    return 0;
}
