// TIFF decoding: our decoder against libtiff, both from memory, on a
// 4000 x 3000 LZW RGB photo-like image (horizontal predictor) and a
// 600 dpi letter page in CCITT T.6 (G4). Best of several runs each.

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "xpsripfilter/image/tiff_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps a byte count and a checksum instead of the pixels, so storing the image adds nothing to
// the measured time. DecodeOurs returns the count, which Report compares with zero.
class CountingSink final : public ImageLineSink {
public:
    CountingSink() : ImageLineSink(0xFFFFFFFFu, 1) {}
    int WriteLines(const BYTE* bytes, int n) override
    {
        // Reads the first and last byte of the block, so n must be at least 1.
        checksum += bytes[0] + bytes[n - 1];
        total += static_cast<uint64_t>(n);
        return n;
    }
    uint64_t total = 0;
    unsigned checksum = 0;
};

// Lets libtiff encode into a temporary file, reads that back into memory and removes it. setup
// must set the tags other than width and height, since it runs before the first scanline. rowBytes
// has to match the scanline size those tags imply: 4000 RGB pixels take 12000 bytes, 5100 one-bit
// pixels take (5100 + 7) / 8 = 638.
Bytes WriteTiff(uint32_t width, uint32_t height, const std::function<void(TIFF*)>& setup,
                const std::function<void(uint32_t, Bytes&)>& row, size_t rowBytes)
{
    // mkstemp replaces the X characters in place, so this must be a writable array.
    char path[] = "/tmp/bench-tiff-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    TIFF* t = TIFFOpen(path, "wl");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    setup(t);
    Bytes r(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        // The same buffer goes to each call and still holds the previous row, so the callback must
        // overwrite or clear all of it.
        row(y, r);
        TIFFWriteScanline(t, r.data(), y, 0);
    }
    // Closing flushes the last strip and writes the directory, so it has to come before the file
    // is read back.
    TIFFClose(t);
    Bytes out;
    FILE* f = std::fopen(path, "rb");
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    std::remove(path);
    return out;
}

// libtiff over memory, with the file mapped so strips are read in place.
struct Memory {
    // Borrowed: the vector must outlive the TIFF handle and keep its storage meanwhile.
    const Bytes* data;
    toff_t at = 0;
};
// Returns a short count at the end of the data: with 100 bytes and the position at 90, a request
// for 16 copies 10. The inner min keeps the unsigned subtraction from wrapping when a seek has
// gone past the end.
tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* m = static_cast<Memory*>(h);
    const toff_t left = m->data->size() - std::min<toff_t>(m->at, m->data->size());
    const tsize_t k = static_cast<tsize_t>(std::min<toff_t>(left, static_cast<toff_t>(n)));
    std::memcpy(buf, m->data->data() + m->at, static_cast<size_t>(k));
    m->at += static_cast<toff_t>(k);
    return k;
}
tsize_t MemWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<Memory*>(h);
    // toff_t is unsigned, so a negative offset arrives as a huge value and the addition wraps to
    // the right place: size 100 with -10 from the end gives 90. The position is not clamped here;
    // MemRead deals with one past the end.
    m->at = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->at + off : m->data->size() + off;
    return m->at;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<Memory*>(h)->data->size(); }
int MemMap(thandle_t h, tdata_t* base, toff_t* size)
{
    auto* m = static_cast<Memory*>(h);
    *base = const_cast<uint8_t*>(m->data->data());
    *size = m->data->size();
    return 1;
}
void MemUnmap(thandle_t, tdata_t, toff_t) {}

// Returns the decoded byte count, or 0 when the file does not open or a strip fails, which Report
// takes as failure.
uint64_t DecodeLibtiff(const Bytes& file)
{
    Memory m{&file};
    TIFF* t = TIFFClientOpen("mem", "rm", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
    if (t == nullptr) return 0;
    // One buffer of full strip size serves all strips. With 16 rows of 12000 bytes it holds
    // 192000; 3000 rows make 188 strips, the last with 8 rows, so the sum uses the count returned
    // per strip.
    Bytes strip(static_cast<size_t>(TIFFStripSize(t)));
    uint64_t total = 0;
    const tstrip_t strips = TIFFNumberOfStrips(t);
    for (tstrip_t s = 0; s < strips; ++s) {
        const tmsize_t n = TIFFReadEncodedStrip(t, s, strip.data(), static_cast<tmsize_t>(strip.size()));
        if (n < 0) {
            TIFFClose(t);
            return 0;
        }
        total += static_cast<uint64_t>(n);
    }
    TIFFClose(t);
    return total;
}

uint64_t DecodeOurs(const Bytes& file)
{
    ImageStreamReader reader(file.data(), static_cast<DWORD>(file.size()));
    CountingSink sink;
    TiffDecoder decoder;
    // The source and the line sink are both attached before Decode runs. They are declared before
    // the decoder and so are destroyed after it.
    decoder.SetSource(&reader, 1);
    decoder.SetLineSink(&sink);
    IDecodedImageInformation* info = nullptr;
    const int r = decoder.Decode(&info);
    delete info;
    return r == 1 ? sink.total : 0;
}

// Takes the shortest run, because interference from the rest of the system only adds time. *bytes
// keeps the result of the last run; with runs at 0 it is not written and 1e30 comes back.
double BestSeconds(int runs, const std::function<uint64_t()>& f, uint64_t* bytes)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        *bytes = f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

void Report(const char* name, const Bytes& file, int runs)
{
    uint64_t ours = 0, theirs = 0;
    const double a = BestSeconds(runs, [&] { return DecodeOurs(file); }, &ours);
    const double b = BestSeconds(runs, [&] { return DecodeLibtiff(file); }, &theirs);
    std::printf("%-22s file %8zu bytes  ours %8.2f ms (%llu bytes out)  libtiff %8.2f ms (%llu bytes out)  ratio ours/libtiff %.2f\n",
                name, file.size(), a * 1e3, static_cast<unsigned long long>(ours), b * 1e3,
                static_cast<unsigned long long>(theirs), a / b);
    if (ours == 0 || theirs == 0) std::printf("  DECODE FAILED\n");
}

}  // namespace

int main()
{
    TIFFSetWarningHandler(nullptr);
    const uint32_t w = 4000, h = 3000;
    const Bytes lzw = WriteTiff(
        w, h,
        [](TIFF* t) {
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            TIFFSetField(t, TIFFTAG_PREDICTOR, 2);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
        },
        [&](uint32_t y, Bytes& row) {
            // Seeding from the row number makes the noise repeatable, so each run of the program
            // encodes the same image. The unsigned overflow is defined and wanted.
            uint32_t s = y * 2654435761u;
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < 3; ++c) {
                    s = s * 1664525u + 1013904223u;
                    // A gradient of 0 to 95 plus noise of 0 to 4 gives values from 78 to 177. The
                    // inversion below maps that range onto itself, so the clamp does not alter
                    // these values.
                    int v = 128 + static_cast<int>((x * (c + 1) / 9 + y / 7) % 96) - 48 + static_cast<int>((s >> 28) % 5) - 2;
                    if (((x / 211) + (y / 157)) % 3 == 0) v = 255 - v;
                    row[x * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
        },
        size_t{w} * 3);

    const uint32_t pw = 5100, ph = 6600;  // letter at 600 dpi
    const Bytes g4 = WriteTiff(
        pw, ph,
        [](TIFF* t) {
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            // Equal to the page height, so the whole page is a single strip.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 6600);
        },
        [&](uint32_t y, Bytes& row) {
            // Text-like lines: glyph-sized blobs on a baseline grid, margins.
            std::fill(row.begin(), row.end(), 0);
            const uint32_t line = y % 100;
            // The row has already been cleared to 0, which is white under MINISWHITE, so returning
            // here leaves a margin or a gap between text lines.
            if (y < 600 || y > 6000 || line > 70) return;
            for (uint32_t x = 600; x < 4500; ++x) {
                const uint32_t glyph = x / 42, gx = x % 42;
                // Hashes the glyph column and the text line but not the pixel row, so all rows of
                // one glyph agree on its shape.
                const uint32_t h2 = (glyph * 2654435761u + (y / 100) * 40503u) >> 24;
                if ((h2 & 7) == 0 || gx > 34) continue;  // spaces
                const bool stem = gx < 6 || (gx > 26 && gx < 32 && (h2 & 1));
                const bool bar = (line > 30 && line < 36) || line < 5 || (line > 64 && (h2 & 2));
                // The leftmost pixel is the high bit: x = 605 sets 0x80 >> 5 = 0x04 in byte 75.
                if (stem || (bar && gx < 30)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        },
        (pw + 7) / 8);

    Report("LZW RGB 4000x3000", lzw, 5);
    Report("G4 600 dpi letter", g4, 5);
    return 0;
}
