/*
 * Writes image planes to disk as little-endian TIFF pictures with deflate-compressed strips, using
 * its own small compressor and file writer. The public dump functions check their planes and hand
 * WriteDumpTiff a callback that supplies rows in the file's sample order. WriteDumpTiff checks
 * size, resolution and name, then drives TiffDumpFile in a fixed order: Create, WriteStrip from
 * the top row down, Commit. The strip offsets and sizes gathered on the way are needed for the
 * directory, so that is written at the end.
 */
#include "xpsripfilter/image/image_dump.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "xpsripfilter/image/png_zlib.h"

namespace {

// ---------------------------------------------------------------------------
// DEFLATE (RFC 1951) with the fixed Huffman codes and a greedy LZ77 matcher
// over one hash slot per 3-byte key: plane data is mostly long runs, which a
// single candidate at distance 1 already catches.

class DeflateBitWriter {
public:
    explicit DeflateBitWriter(std::vector<BYTE>& out) : out_(out) {}

    // Bits go out least significant first.
    void Put(uint32_t bits, int count) {
        // Bits above count must be zero, or they would spill into the next code. At most 7 bits
        // are pending between calls, so 64 bits are ample. With 3 bits pending, an 8-bit code
        // makes 11: one byte goes out and 3 bits stay.
        acc_ |= static_cast<uint64_t>(bits) << fill_;
        fill_ += count;
        while (fill_ >= 8) {
            out_.push_back(static_cast<BYTE>(acc_));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    // Pads the last partial byte with zero bits; must run before the checksum is appended, which
    // starts on a byte boundary.
    void Flush() {
        if (fill_ > 0) out_.push_back(static_cast<BYTE>(acc_));
        acc_ = 0;
        fill_ = 0;
    }

private:
    std::vector<BYTE>& out_;
    uint64_t acc_ = 0;
    int fill_ = 0;
};

struct HuffCode {
    uint16_t bits;  // already bit-reversed for the LSB-first stream
    uint8_t length;
};

// Huffman codes are defined from their top bit down while Put sends the lowest bit first, so they
// are mirrored once here. Literal 0 has the code 00110000 and is stored as 00001100.
uint32_t ReverseBits(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kWindow = 32768;
constexpr int kHashBits = 15;

// A match length is sent as symbol 257 + index, then the amount above the base in extra bits.
// Length 20 falls at index 12 (base 19, 2 extra bits): symbol 269, then the value 1.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances work the same way with 5-bit codes: distance 100 takes index 13 (base 97) and puts 3
// in 5 extra bits. The last entry reaches 24577 + 8191 = 32768, the whole window.
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct FixedDeflateTables {
    HuffCode litLen[288];
    HuffCode dist[30];
    uint8_t lengthCode[kMaxMatch + 1];  // length -> index into kLengthBase

    FixedDeflateTables() {
        for (int s = 0; s < 288; ++s) {
            uint32_t code;
            int length;
            if (s < 144) { code = 0x30 + s; length = 8; }
            else if (s < 256) { code = 0x190 + (s - 144); length = 9; }
            else if (s < 280) { code = s - 256; length = 7; }
            else { code = 0xC0 + (s - 280); length = 8; }
            litLen[s] = {static_cast<uint16_t>(ReverseBits(code, length)), static_cast<uint8_t>(length)};
        }
        for (int d = 0; d < 30; ++d) dist[d] = {static_cast<uint16_t>(ReverseBits(d, 5)), 5};
        for (int i = 0; i < 29; ++i) {
            const int top = i == 28 ? kMaxMatch : kLengthBase[i + 1] - 1;
            for (int len = kLengthBase[i]; len <= top; ++len) lengthCode[len] = static_cast<uint8_t>(i);
        }
        lengthCode[kMaxMatch] = 28;  // 258 has its own code, not 227 + 31
    }
};

const FixedDeflateTables& FixedTables() {
    static const FixedDeflateTables tables;
    return tables;
}

// Searches down for the largest base not above the distance. The distance must be at least 1,
// where index 0 stops the loop.
int DistanceCode(int distance) {
    int i = 29;
    while (kDistBase[i] > distance) --i;
    return i;
}

// One complete zlib stream (RFC 1950) holding `n` bytes: header, one final
// fixed-code block, Adler-32.
void ZlibCompress(const BYTE* data, size_t n, std::vector<BYTE>& out, std::vector<int32_t>& head) {
    const FixedDeflateTables& t = FixedTables();
    out.clear();
    out.push_back(0x78);  // deflate, 32K window
    out.push_back(0x01);  // fastest level, no dictionary; 0x7801 % 31 == 0
    DeflateBitWriter bw(out);
    bw.Put(1, 1);  // BFINAL
    bw.Put(1, 2);  // BTYPE 01: fixed codes

    // Each slot holds the latest position whose 3 bytes hash there, or -1 for none. It is reset on
    // every call because each strip is a stream of its own and cannot refer back to an earlier
    // one.
    head.assign(size_t{1} << kHashBits, -1);
    auto hashAt = [data](size_t i) {
        const uint32_t key = data[i] | data[i + 1] << 8 | data[i + 2] << 16;
        return (key * 2654435761u) >> (32 - kHashBits);
    };
    size_t i = 0;
    while (i < n) {
        int matchLen = 0;
        size_t matchDist = 0;
        // The hash reads three bytes, so the last one or two positions skip the lookup and go out
        // as literals.
        if (i + kMinMatch <= n) {
            const uint32_t h = hashAt(i);
            // The old candidate is read before the slot is overwritten; otherwise the position
            // would match itself at distance 0.
            const int32_t cand = head[h];
            head[h] = static_cast<int32_t>(i);
            if (cand >= 0 && i - cand <= kWindow) {
                // Bytes are compared, so a hash collision yields no wrong match. The source may
                // run into the bytes being matched: for ten equal bytes the first is a literal
                // and, at i = 1, candidate 0 gives length 9 at distance 1, which a decoder copies
                // byte by byte.
                const size_t limit = std::min<size_t>(kMaxMatch, n - i);
                size_t len = 0;
                while (len < limit && data[cand + len] == data[i + len]) ++len;
                if (len >= kMinMatch) {
                    matchLen = static_cast<int>(len);
                    matchDist = i - cand;
                }
            }
        }
        if (matchLen == 0) {
            const HuffCode& c = t.litLen[data[i]];
            bw.Put(c.bits, c.length);
            ++i;
            continue;
        }
        // The format fixes the order: length symbol, its extra bits, distance code, its extra
        // bits. A Put of 0 bits adds nothing.
        const int lc = t.lengthCode[matchLen];
        bw.Put(t.litLen[257 + lc].bits, t.litLen[257 + lc].length);
        bw.Put(matchLen - kLengthBase[lc], kLengthExtra[lc]);
        const int dc = DistanceCode(static_cast<int>(matchDist));
        bw.Put(t.dist[dc].bits, t.dist[dc].length);
        bw.Put(static_cast<uint32_t>(matchDist) - kDistBase[dc], kDistExtra[dc]);
        // Positions inside the match enter the table too, so later data can match from its middle;
        // i itself was entered above.
        for (size_t j = i + 1; j < i + matchLen && j + kMinMatch <= n; ++j) head[hashAt(j)] = static_cast<int32_t>(j);
        i += matchLen;
    }
    bw.Put(t.litLen[256].bits, t.litLen[256].length);
    bw.Flush();
    // The checksum covers the uncompressed bytes and goes out highest byte first, unlike the
    // little-endian TIFF fields around it.
    const uint32_t adler = PngAdler32Update(1, data, n);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(adler >> shift));
}

// ---------------------------------------------------------------------------
// Baseline little-endian TIFF (6.0) with one image, chunky samples and
// deflate-compressed strips (compression 8).

enum class DumpPixelFormat { Cmyk32, Gray8, Rgba32 };

struct DumpFormatInfo {
    uint16_t samples;
    uint16_t photometric;  // 1 BlackIsZero, 2 RGB, 5 separated (CMYK)
};

DumpFormatInfo FormatInfo(DumpPixelFormat f) {
    switch (f) {
        case DumpPixelFormat::Cmyk32: return {4, 5};
        case DumpPixelFormat::Gray8: return {1, 1};
        case DumpPixelFormat::Rgba32: return {4, 2};
    }
    return {0, 0};
}

namespace tiff {
constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;
constexpr uint16_t kCompressionDeflate = 8;
constexpr uint16_t kResolutionUnitInch = 2;
constexpr uint16_t kInkSetCmyk = 1;
constexpr uint16_t kExtraSampleUnassociatedAlpha = 2;
}  // namespace tiff

void PutLe16(std::vector<BYTE>& v, uint32_t x) {
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}
void PutLe32(std::vector<BYTE>& v, uint32_t x) {
    PutLe16(v, x & 0xFFFF);
    PutLe16(v, x >> 16);
}

// dpi as a rational with three decimals; false when it cannot be one.
bool DpiRational(double dpi, uint32_t& num, uint32_t& den) {
    // 72.5 becomes 72500/1000. The upper bound keeps the numerator within 32 bits, and a value
    // that rounds to 0, such as 0.0004, is refused.
    if (!std::isfinite(dpi) || dpi <= 0.0 || dpi * 1000.0 > 4294967295.0) return false;
    num = static_cast<uint32_t>(std::lround(dpi * 1000.0));
    den = 1000;
    return num != 0;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

class TiffDumpFile {
public:
    // The file is created here; a dump that does not commit removes it again.
    bool Create(const std::string& native) {
        path_ = native;
        file_.reset(std::fopen(native.c_str(), "wb"));
        if (!file_) return false;
        struct stat st;
        regularFile_ = fstat(fileno(file_.get()), &st) == 0 && S_ISREG(st.st_mode);
        const BYTE header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};  // IFD offset patched at commit
        return Write(header, sizeof header);
    }

    ~TiffDumpFile() {
        if (file_ && !committed_) {
            // Closed before removal, as some platforms refuse to delete an open file. Once Commit
            // has released the handle, file_ is null and nothing happens here.
            file_.reset();
            if (regularFile_) std::remove(path_.c_str());
        }
    }

    bool WriteStrip(const BYTE* raw, size_t n) {
        ZlibCompress(raw, n, packed_, hash_);
        // The position is noted before Write moves it. Offsets and counts share an index, as
        // Commit writes them as parallel arrays.
        stripOffsets_.push_back(pos_);
        stripCounts_.push_back(static_cast<uint32_t>(packed_.size()));
        return Write(packed_.data(), packed_.size());
    }

    bool Commit(INT width, INT height, INT rowsPerStrip, DumpPixelFormat format, uint32_t xNum,
                uint32_t yNum, uint32_t den) {
        const DumpFormatInfo info = FormatInfo(format);
        // TIFF wants the directory to start on an even offset.
        if (pos_ & 1) {
            const BYTE pad = 0;
            if (!Write(&pad, 1)) return false;
        }
        // count is the number of values, not bytes: a rational counts as 1 though it takes 8
        // bytes.
        struct Entry {
            uint16_t tag, type;
            uint32_t count;
            std::vector<BYTE> value;  // little-endian bytes of all values
        };
        auto shorts = [](std::initializer_list<uint32_t> xs) {
            std::vector<BYTE> v;
            for (uint32_t x : xs) PutLe16(v, x);
            return v;
        };
        auto longs = [](const std::vector<uint32_t>& xs) {
            std::vector<BYTE> v;
            for (uint32_t x : xs) PutLe32(v, x);
            return v;
        };
        const auto strips = static_cast<uint32_t>(stripOffsets_.size());
        std::vector<Entry> entries;
        // TIFF requires ascending tag order and nothing sorts the entries later, so a new tag must
        // be inserted at its place.
        entries.push_back({256, tiff::kLong, 1, longs({static_cast<uint32_t>(width)})});
        entries.push_back({257, tiff::kLong, 1, longs({static_cast<uint32_t>(height)})});
        std::vector<BYTE> bits;
        for (int s = 0; s < info.samples; ++s) PutLe16(bits, 8);
        entries.push_back({258, tiff::kShort, info.samples, bits});
        entries.push_back({259, tiff::kShort, 1, shorts({tiff::kCompressionDeflate})});
        entries.push_back({262, tiff::kShort, 1, shorts({info.photometric})});
        entries.push_back({273, tiff::kLong, strips, longs(stripOffsets_)});
        entries.push_back({277, tiff::kShort, 1, shorts({info.samples})});
        entries.push_back({278, tiff::kLong, 1, longs({static_cast<uint32_t>(rowsPerStrip)})});
        entries.push_back({279, tiff::kLong, strips, longs(stripCounts_)});
        entries.push_back({282, tiff::kRational, 1, longs({xNum, den})});
        entries.push_back({283, tiff::kRational, 1, longs({yNum, den})});
        entries.push_back({284, tiff::kShort, 1, shorts({1})});  // chunky
        entries.push_back({296, tiff::kShort, 1, shorts({tiff::kResolutionUnitInch})});
        if (format == DumpPixelFormat::Cmyk32) entries.push_back({332, tiff::kShort, 1, shorts({tiff::kInkSetCmyk})});
        if (format == DumpPixelFormat::Rgba32)
            entries.push_back({338, tiff::kShort, 1, shorts({tiff::kExtraSampleUnassociatedAlpha})});

        const uint64_t ifdOffset = pos_;
        // Values too long for their entry follow the directory, which takes 2 bytes, 12 per entry
        // and 4 more. With 14 entries that is 174 bytes, so a directory at 1000 puts them at 1174.
        uint64_t extraOffset = ifdOffset + 2 + 12 * entries.size() + 4;
        std::vector<BYTE> ifd, extra;
        PutLe16(ifd, static_cast<uint32_t>(entries.size()));
        for (const Entry& e : entries) {
            PutLe16(ifd, e.tag);
            PutLe16(ifd, e.type);
            PutLe32(ifd, e.count);
            // An entry has room for 4 value bytes. One strip offset fits in place; two take 8
            // bytes, so the field holds the file position of the values instead.
            if (e.value.size() <= 4) {
                std::vector<BYTE> inl = e.value;
                inl.resize(4, 0);  // values shorter than 4 bytes are left-justified
                ifd.insert(ifd.end(), inl.begin(), inl.end());
            } else {
                PutLe32(ifd, static_cast<uint32_t>(extraOffset + extra.size()));
                extra.insert(extra.end(), e.value.begin(), e.value.end());
                if (extra.size() & 1) extra.push_back(0);
            }
        }
        PutLe32(ifd, 0);  // no next IFD
        // Checked before the directory is written, since the offsets above were cut to 32 bits.
        if (extraOffset + extra.size() > UINT32_MAX) return false;
        if (!Write(ifd.data(), ifd.size()) || !Write(extra.data(), extra.size())) return false;

        BYTE offset[4];
        for (int b = 0; b < 4; ++b) offset[b] = static_cast<BYTE>(ifdOffset >> (8 * b));
        // Patched last, so that the header stays at offset 0 until the directory it points to has
        // been written.
        if (std::fseek(file_.get(), 4, SEEK_SET) != 0 || std::fwrite(offset, 1, 4, file_.get()) != 4) return false;
        // Closing flushes buffered bytes, so a full disk may show up only here. The handle is
        // released first so that file_ does not close it a second time.
        if (std::fclose(file_.release()) != 0) return false;
        committed_ = true;
        return true;
    }

private:
    // pos_ stands in for the file position and moves only after a complete write; strip and
    // directory offsets are taken from it.
    bool Write(const BYTE* p, size_t n) {
        if (n == 0) return true;
        // Strip offsets and counts are 32-bit.
        if (pos_ + n > UINT32_MAX || std::fwrite(p, 1, n, file_.get()) != n) return false;
        pos_ += n;
        return true;
    }

    std::string path_;
    std::unique_ptr<FILE, FileCloser> file_;
    bool committed_ = false;
    bool regularFile_ = false;  // never remove a device the name happened to point at
    uint64_t pos_ = 0;
    std::vector<uint32_t> stripOffsets_, stripCounts_;
    std::vector<BYTE> packed_;
    std::vector<int32_t> hash_;
};

constexpr size_t kStripBytes = 256 * 1024;

// Writes a width x height picture in `format`; fill(y0, rows, scratch) gives
// the file bytes of rows y0 .. y0 + rows - 1, in the scratch buffer or
// straight from the plane. Nothing is created unless size, resolution and
// file name are acceptable.
template <class FillRows>
bool WriteDumpTiff(const WCHAR* fileName, double dpiX, double dpiY, INT width, INT height,
                   DumpPixelFormat format, FillRows fill) {
    if (fileName == nullptr || width <= 0 || height <= 0) return false;
    uint32_t xNum, yNum, den;
    if (!DpiRational(dpiX, xNum, den) || !DpiRational(dpiY, yNum, den)) return false;
    std::string native;
    if (!ze::files::ToNativePath(std::u16string_view(fileName), native)) return false;

    const size_t rowBytes = static_cast<size_t>(width) * FormatInfo(format).samples;
    // A 1000-pixel CMYK row has 4000 bytes, giving 65 rows a strip. A row longer than kStripBytes
    // divides to 0, and the lower clamp makes it a strip of its own.
    const INT rowsPerStrip = static_cast<INT>(std::clamp<size_t>(kStripBytes / rowBytes, 1, height));
    std::vector<BYTE> scratch(rowBytes * rowsPerStrip);

    TiffDumpFile file;
    if (!file.Create(native)) return false;
    for (INT y = 0; y < height; y += rowsPerStrip) {
        // The last strip may be shorter: 150 rows at 65 a strip go out as 65, 65 and 20.
        const INT rows = std::min(rowsPerStrip, height - y);
        if (!file.WriteStrip(fill(y, rows, scratch.data()), rowBytes * rows)) return false;
    }
    return file.Commit(width, height, rowsPerStrip, format, xNum, yNum, den);
}

bool PlaneUsable(const ImagePlane* p) {
    return p != nullptr && p->data != nullptr && p->width > 0 && p->height > 0;
}

// Rows are taken to lie width * bytesPerPixel apart without padding, which lets the callbacks
// treat several rows as one block. The product is formed in size_t so that large planes do not
// overflow INT.
const BYTE* PlaneRow(const ImagePlane* p, INT y) {
    return p->data + static_cast<size_t>(y) * p->width * p->bytesPerPixel;
}

}  // namespace

// Black is laid over each ink as v = (1 - K) * ink + K, and the channel is 1 - v, cut down to a
// whole number. Ink 128 with K 51 gives v = 0.6016, then 101.6, stored as 101. Full cyan alone,
// 0xFF000000, gives 0xFF00FFFF.
DWORD ColorWordForDump(DWORD colorWord) {
    const double k = static_cast<double>(colorWord & 0xFF) / 255.0;
    auto toRgb = [k](DWORD ink) {
        double v = (1.0 - k) * (static_cast<double>(ink) / 255.0) + k;
        if (v > 1.0) v = 1.0;
        return static_cast<DWORD>((1.0 - v) * 255.0);
    };
    const DWORD r = toRgb(colorWord >> 24 & 0xFF);
    const DWORD g = toRgb(colorWord >> 16 & 0xFF);
    const DWORD b = toRgb(colorWord >> 8 & 0xFF);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

bool DumpPlaneTiff(const WCHAR* fileName, double dpiX, double dpiY, const ImagePlane* plane) {
    if (!PlaneUsable(plane)) return false;
    if (plane->bytesPerPixel == 4) {
        // The plane's C M Y K byte order is already the file's sample order.
        return WriteDumpTiff(fileName, dpiX, dpiY, plane->width, plane->height, DumpPixelFormat::Cmyk32,
                             [plane](INT y, INT, BYTE*) { return PlaneRow(plane, y); });
    }
    if (plane->bytesPerPixel == 1) {
        // Ink amounts become grey levels so that no ink shows white.
        return WriteDumpTiff(fileName, dpiX, dpiY, plane->width, plane->height, DumpPixelFormat::Gray8,
                             [plane](INT y, INT rows, BYTE* out) {
                                 const BYTE* src = PlaneRow(plane, y);
                                 const size_t n = static_cast<size_t>(rows) * plane->width;
                                 for (size_t i = 0; i < n; ++i) out[i] = static_cast<BYTE>(255 - src[i]);
                                 return static_cast<const BYTE*>(out);
                             });
    }
    return false;  // no pixel format for this sample size
}

bool DumpAlphaPlaneTiff(const WCHAR* fileName, double dpiX, double dpiY, const ImagePlane* alphaPlane) {
    if (!PlaneUsable(alphaPlane) || alphaPlane->bytesPerPixel != 1) return false;
    // Each alpha byte as the black ink of an otherwise empty CMYK pixel.
    return WriteDumpTiff(fileName, dpiX, dpiY, alphaPlane->width, alphaPlane->height, DumpPixelFormat::Cmyk32,
                         [alphaPlane](INT y, INT rows, BYTE* out) {
                             const BYTE* src = PlaneRow(alphaPlane, y);
                             const size_t n = static_cast<size_t>(rows) * alphaPlane->width;
                             for (size_t i = 0; i < n; ++i) {
                                 // The scratch buffer is sized from the output format, four bytes
                                 // a pixel, so the one-byte source can expand into it.
                                 out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = 0;
                                 out[4 * i + 3] = src[i];
                             }
                             return static_cast<const BYTE*>(out);
                         });
}

bool DumpColorBufferTiff(const ImagePlane* colorPlane, const ImagePlane* alphaPlane, const WCHAR* fileName,
                         double dpiX, double dpiY) {
    if (!PlaneUsable(colorPlane) || !PlaneUsable(alphaPlane)) return false;
    // One index runs over both planes, so differing sizes would pair the wrong pixels or read past
    // the smaller plane.
    if (colorPlane->width != alphaPlane->width || colorPlane->height != alphaPlane->height) return false;
    if (alphaPlane->bytesPerPixel != 1) return false;
    const INT bpp = colorPlane->bytesPerPixel;
    if (bpp != 4 && bpp != 1) return false;
    // Samples go to the file as R G B A: the B G R A word of the picture read
    // from its top byte down.
    return WriteDumpTiff(fileName, dpiX, dpiY, colorPlane->width, colorPlane->height, DumpPixelFormat::Rgba32,
                         [colorPlane, alphaPlane, bpp](INT y, INT rows, BYTE* out) {
                             const BYTE* src = PlaneRow(colorPlane, y);
                             const BYTE* alpha = PlaneRow(alphaPlane, y);
                             const size_t n = static_cast<size_t>(rows) * colorPlane->width;
                             for (size_t i = 0; i < n; ++i) {
                                 DWORD rgb;
                                 if (bpp == 4) {
                                     const BYTE* p = src + 4 * i;
                                     // Each byte is widened to DWORD before the shift; as an int,
                                     // a value of 128 or more shifted by 24 would reach the sign
                                     // bit.
                                     rgb = ColorWordForDump(DWORD{p[0]} << 24 | DWORD{p[1]} << 16 |
                                                            DWORD{p[2]} << 8 | p[3]);
                                 } else {
                                     // Inverts the ink and repeats it in three bytes: ink 55 gives
                                     // 200, 0xC8, hence 0xC8C8C8.
                                     rgb = (255u - src[i]) * 0x010101u;
                                 }
                                 // The opaque top byte from ColorWordForDump is dropped and the
                                 // alpha plane supplies the fourth sample. Colours are not
                                 // multiplied by it, in line with the unassociated-alpha tag.
                                 out[4 * i] = static_cast<BYTE>(rgb >> 16);
                                 out[4 * i + 1] = static_cast<BYTE>(rgb >> 8);
                                 out[4 * i + 2] = static_cast<BYTE>(rgb);
                                 out[4 * i + 3] = alpha[i];
                             }
                             return static_cast<const BYTE*>(out);
                         });
}
