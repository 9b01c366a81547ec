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
    char path[] = "/tmp/tiff-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    TIFF* tif = TIFFOpen(path, littleEndian ? "wl" : "wb");
    if (tif == nullptr) return {};
    setup(tif);
    bool ok = true;
    for (uint32_t y = 0; y < rowCount && ok; ++y) {
        Bytes row = rows(y);
        ok = rawStrips ? TIFFWriteRawStrip(tif, y, row.data(), static_cast<tmsize_t>(row.size())) >= 0
                       : TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    TIFFClose(tif);
    Bytes out;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    std::remove(path);
    return ok ? out : Bytes{};
}

// Opens TIFF bytes with libtiff (from a temporary file).
class LibTiff {
public:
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
        if (tif_ != nullptr) TIFFClose(tif_);
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TIFF* get() const { return tif_; }

private:
    TIFF* tif_ = nullptr;
    std::string path_;
};

struct Decoded {
    int result = 0;
    Bytes colour;
    Bytes alpha;
    int colourWrites = 0;
    std::unique_ptr<IDecodedImageInformation> info;
};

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
    int v = static_cast<int>((x * (c + 1) * 3 + y * 2) & 255);
    if (((x / 13) + (y / 7)) % 5 == 0) v = 255 - v;
    if ((h & 7) == 0) v ^= static_cast<int>(h >> 24) & 31;
    if (x > 40 && x < 60) v = 200;  // a flat run
    return static_cast<uint8_t>(v);
}

// A bilevel page: bars, a diagonal and speckles (1 = set bit).
inline bool Ink(uint32_t x, uint32_t y)
{
    if ((x / 9 + y / 5) % 4 == 0) return true;
    if (x == y || x == y + 1) return true;
    if (((x * 2654435761u) ^ (y * 40503u)) % 97 == 0) return true;
    return x > 200 && x < 230;
}

}  // namespace tiff_test
