/*
 * Makes TIFF bytes for tests and runs the decoder over them. Fixtures come either from WriteTiff,
 * which lets libtiff encode into a temporary file and reads it back, or from TiffBuilder, which
 * lays out header, data and directory by hand. DecodeTiff and ReadInfo feed such bytes to
 * TiffDecoder, while LibTiff opens the same bytes with libtiff so that both results can be
 * compared. Sample and Ink compute pixels from coordinates alone, so a test can work out the
 * expected image again without storing it.
 */
#pragma once
// TIFF fixtures written with libtiff (the test oracle) from known images,
// and our decoder run over them into flat sinks.

#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/image/tiff_decoder.h"

namespace tiff_test {

using Bytes = std::vector<uint8_t>;

// Writes a TIFF through libtiff into memory. `setup` sets the tags; `rows`
// supplies the stored row y (or block row for subsampled YCbCr).
inline Bytes WriteTiff(bool littleEndian, const std::function<void(TIFF*)>& setup, uint32_t rowCount,
                       const std::function<Bytes(uint32_t)>& rows, bool rawStrips = false)
{
    // mkstemp writes the chosen name over the X's, so the path must be a writable array.
    char path[] = "/tmp/tiff-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    TIFF* tif = TIFFOpen(path, littleEndian ? "wl" : "wb");
    if (tif == nullptr) return {};
    // Tags must be set before the first row is written, since libtiff fixes the layout and sets up
    // the codec then.
    setup(tif);
    bool ok = true;
    for (uint32_t y = 0; y < rowCount && ok; ++y) {
        Bytes row = rows(y);
        // In raw mode y is a strip number and the bytes are stored as given, already encoded;
        // otherwise y is a row that libtiff encodes.
        ok = rawStrips ? TIFFWriteRawStrip(tif, y, row.data(), static_cast<tmsize_t>(row.size())) >= 0
                       : TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    // Closing flushes the last strip and writes the directory, so the file can be read back only
    // after this.
    TIFFClose(tif);
    Bytes out;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(path);
    // A failed row yields an empty result instead of a partly written file.
    return ok ? out : Bytes{};
}

// Opens TIFF bytes with libtiff (from a temporary file).
class LibTiff {
public:
    // On failure get() answers null, so callers check it before use. The file has to outlive the
    // constructor because libtiff reads from it on demand.
    explicit LibTiff(const Bytes& file)
    {
        char path[] = "/tmp/tiff-read-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return;
        if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
            close(fd);
            return;
        }
        close(fd);
        path_ = path;
        tif_ = TIFFOpen(path, "r");
    }
    ~LibTiff()
    {
        // The handle is closed before its file is removed.
        if (tif_ != nullptr) TIFFClose(tif_);
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TIFF* get() const { return tif_; }

private:
    TIFF* tif_ = nullptr;
    std::string path_;
};

// What one decode produced: the decoder's result code, the bytes both sinks received, the number
// of colour writes and the owned image information, which may be null.
struct Decoded {
    int result = 0;
    Bytes colour;
    Bytes alpha;
    int colourWrites = 0;
    std::unique_ptr<IDecodedImageInformation> info;
};

// The sinks are locals, so their contents are copied into the result before they go out of scope.
// The caller gives the sizes of the expected output; alpha defaults to none.
inline Decoded DecodeTiff(const Bytes& file, uint32_t colourBytes, uint32_t colourLine, uint32_t alphaBytes = 0,
                          uint32_t alphaLine = 0)
{
    ImageStreamReader reader(file.data(), static_cast<DWORD>(file.size()));
    ImageFlatLineSink colour(colourBytes, colourLine);
    ImageFlatLineSink alpha(alphaBytes, alphaLine);
    TiffDecoder decoder;
    decoder.SetSource(&reader, 1);
    decoder.SetLineSink(&colour);
    decoder.SetAlphaSink(&alpha);
    IDecodedImageInformation* info = nullptr;
    Decoded d;
    d.result = decoder.Decode(&info);
    d.info.reset(info);
    d.colour = colour.Data();
    d.alpha = alpha.Data();
    d.colourWrites = colour.Writes();
    return d;
}

// Reads the image information without decoding pixels, so no sinks are set. The caller owns the
// returned object, and the code goes to `result`.
inline std::unique_ptr<IDecodedImageInformation> ReadInfo(const Bytes& file, int* result)
{
    ImageStreamReader reader(file.data(), static_cast<DWORD>(file.size()));
    TiffDecoder decoder;
    decoder.SetSource(&reader, 1);
    IDecodedImageInformation* info = nullptr;
    *result = decoder.ReadInformation(&info);
    return std::unique_ptr<IDecodedImageInformation>(info);
}

// A deterministic image: smooth gradients with some noise and hard edges,
// so that every coder meets runs, repeats and changes.
inline uint8_t Sample(uint32_t x, uint32_t y, uint32_t c)
{
    uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (c * 83492791u);
    h ^= h >> 13;
    // For example (13, 0, 0) gives 39, while (65, 0, 0) lies in an inverted cell and gives 255 -
    // 195 = 60.
    int v = static_cast<int>((x * (c + 1) * 3 + y * 2) & 255);
    if (((x / 13) + (y / 7)) % 5 == 0) v = 255 - v;
    // About one pixel in eight is disturbed, in its low five bits only, so the value stays within
    // 0 to 255.
    if ((h & 7) == 0) v ^= static_cast<int>(h >> 24) & 31;
    if (x > 40 && x < 60) v = 200;  // a flat run
    return static_cast<uint8_t>(v);
}

// A bilevel page: bars, a diagonal and speckles (1 = set bit).
inline bool Ink(uint32_t x, uint32_t y)
{
    // Cells of 9 by 5 pixels, every fourth one solid; the last line of the function adds a solid
    // band from x = 201 to 229.
    if ((x / 9 + y / 5) % 4 == 0) return true;
    if (x == y || x == y + 1) return true;
    if (((x * 2654435761u) ^ (y * 40503u)) % 97 == 0) return true;
    return x > 200 && x < 230;
}

}  // namespace tiff_test

namespace tiff_test {

// Hand-made TIFF files for the cases libtiff will not write: entries are
// written in the order given, values that do not fit in 4 bytes go after
// the directory, and `data` blocks (strips, JPEG streams) before it.
class TiffBuilder {
public:
    explicit TiffBuilder(bool little) : little_(little)
    {
        file_ = {static_cast<uint8_t>(little ? 'I' : 'M'), static_cast<uint8_t>(little ? 'I' : 'M')};
        Put16(file_, 42);
        Put32(file_, 0);  // directory offset, set by Build
    }

    // Appends bytes to the file and answers their offset.
    uint32_t Data(const Bytes& bytes)
    {
        const uint32_t at = static_cast<uint32_t>(file_.size());
        file_.insert(file_.end(), bytes.begin(), bytes.end());
        // Padding keeps the file length even, so the next block, or the directory, starts on an
        // even offset as TIFF asks.
        if (file_.size() & 1) file_.push_back(0);
        return at;
    }

    void Short(uint16_t tag, std::vector<uint32_t> values) { Add(tag, 3, values, 2); }
    void Long(uint16_t tag, std::vector<uint32_t> values) { Add(tag, 4, values, 4); }
    void Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) { Add(tag, 5, {numerator, denominator}, 4, 1); }
    // Takes type, count and bytes unchecked, so a test can write an entry whose count disagrees
    // with its data.
    void Raw(uint16_t tag, uint16_t type, uint32_t count, const Bytes& bytes)
    {
        entries_.push_back({tag, type, count, bytes});
    }

    // Works on a copy of the file bytes, so it can be called again after more entries are added. A
    // nonzero `nextIfd` chains another directory.
    Bytes Build(uint32_t nextIfd = 0) const
    {
        Bytes out = file_;
        const uint32_t ifd = static_cast<uint32_t>(out.size());
        Set32(out, 4, ifd);
        Put16(out, static_cast<uint16_t>(entries_.size()));
        // Long values start right after the directory: 2 bytes of entry count, 12 per entry and 4
        // for the next offset. With no data blocks and two entries that is 8 + 2 + 24 + 4 = 38.
        uint32_t extra = ifd + 2 + 12 * static_cast<uint32_t>(entries_.size()) + 4;
        Bytes tail;
        for (const Entry& e : entries_) {
            Put16(out, e.tag);
            Put16(out, e.type);
            Put32(out, e.count);
            if (e.bytes.size() <= 4) {
                // Short values sit at the front of the 4-byte field in either byte order: a
                // big-endian SHORT 3 becomes 00 03 00 00.
                Bytes field = e.bytes;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            } else {
                Put32(out, extra + static_cast<uint32_t>(tail.size()));
                tail.insert(tail.end(), e.bytes.begin(), e.bytes.end());
                if (tail.size() & 1) tail.push_back(0);
            }
        }
        Put32(out, nextIfd);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }

    bool little() const { return little_; }

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        Bytes bytes;
    };

    // A count of 0 means one per value. A rational passes 1, because its two 32-bit numbers form a
    // single value.
    void Add(uint16_t tag, uint16_t type, const std::vector<uint32_t>& values, int width, uint32_t count = 0)
    {
        Bytes bytes;
        for (uint32_t v : values) width == 2 ? Put16(bytes, static_cast<uint16_t>(v)) : Put32(bytes, v);
        entries_.push_back({tag, type, count != 0 ? count : static_cast<uint32_t>(values.size()), bytes});
    }
    void Put16(Bytes& b, uint16_t v) const
    {
        if (little_) b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        else b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    void Put32(Bytes& b, uint32_t v) const
    {
        // Written as two halves in file order: 0x12345678 becomes 78 56 34 12 in a little-endian
        // file and 12 34 56 78 in a big-endian one.
        Bytes t;
        Put16(t, static_cast<uint16_t>(little_ ? v : v >> 16));
        Put16(t, static_cast<uint16_t>(little_ ? v >> 16 : v));
        b.insert(b.end(), t.begin(), t.end());
    }
    // Overwrites four bytes that must already exist; Build uses it to fill in the directory offset
    // left as 0 by the constructor.
    void Set32(Bytes& b, size_t at, uint32_t v) const
    {
        Bytes t;
        Put32(t, v);
        std::copy(t.begin(), t.end(), b.begin() + static_cast<long>(at));
    }

    bool little_;
    Bytes file_;
    std::vector<Entry> entries_;
};

}  // namespace tiff_test
