// Test support of the image pipeline: PNG fixtures written and read by
// libpng, streams over memory and over a pipeline read stream, and a decode
// through the whole pipeline into an ImageBuffer.
#pragma once

#include <png.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_decode_driver.h"
#include "xpsripfilter/image/image_pixel_convert.h"

namespace imgtest {

using Bytes = std::vector<BYTE>;

// trns adds a tRNS chunk: one alpha per palette entry for palette files, one transparent colour
// for the others. It belongs with types that have no alpha channel, since PNG allows no tRNS
// beside one.
struct PngSpec {
    int width = 37, height = 29, depth = 8, colorType = PNG_COLOR_TYPE_RGB;
    bool interlace = false;
    bool trns = false;
    int compression = 6;
};

// A PNG written by libpng from pseudo-random samples.
inline Bytes WritePng(const PngSpec& s, uint32_t seed = 7)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The callback appends each piece libpng produces to out, so out must outlive the write
    // struct.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    // The header goes in first: the palette, the transparency and the channel count below all
    // depend on its colour type.
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colorType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, s.compression);
    // One generator feeds the palette and then the samples, so a seed and a spec fix the whole
    // file. A palette file takes 48 draws for its 16 colours before the first sample.
    std::mt19937 rng(seed);
    std::vector<png_color> palette(16);
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (auto& c : palette) c = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()), static_cast<png_byte>(rng())};
        png_set_PLTE(png, info, palette.data(), 16);
    }
    if (s.trns) {
        if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_byte alpha[16];
            // Alpha climbs from 0 for entry 0 to 15 * 17 = 255 for entry 15, so the palette covers
            // transparent, partial and opaque.
            for (int i = 0; i < 16; ++i) alpha[i] = static_cast<png_byte>(i * 17);
            png_set_tRNS(png, info, alpha, 16, nullptr);
        } else {
            // libpng takes gray for greyscale files and red, green and blue for RGB files, so both
            // forms are filled in.
            png_color_16 key{};
            key.gray = 1;
            key.red = 1, key.green = 2, key.blue = 3;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    // This writes the chunks that stand before the image data, so palette and transparency must be
    // set by now.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Samples are packed and a row is rounded up to whole bytes: 37 palette pixels of 4 bits are
    // 148 bits, hence 19 bytes.
    const size_t rowBytes = (static_cast<size_t>(s.width) * channels * s.depth + 7) / 8;
    std::vector<Bytes> rows(s.height, Bytes(rowBytes));
    const int maxIndex = s.colorType == PNG_COLOR_TYPE_PALETTE ? 15 : 255;
    for (int y = 0; y < s.height; ++y)
        for (size_t i = 0; i < rowBytes; ++i) {
            // A slope in both directions with noise of 0 to 4: row 1, byte 2 gives 7 + 26 = 33 up
            // to 37.
            BYTE v = static_cast<BYTE>((y * 7 + i * 13 + (rng() % 5)) & 0xFF);
            // At 8 bits a whole byte is one index and must stay below the 16 palette entries: 33
            // becomes 1. A 4-bit index cannot exceed 15, so those bytes need no reduction.
            if (s.colorType == PNG_COLOR_TYPE_PALETTE && s.depth == 8) v = static_cast<BYTE>(v % (maxIndex + 1));
            if (s.colorType == PNG_COLOR_TYPE_PALETTE && s.depth == 4) v &= 0xFF;
            // A few pixels hit the transparent key.
            if (s.trns && s.colorType != PNG_COLOR_TYPE_PALETTE && (y + i) % 11 == 0) v = 0;
            rows[y][i] = v;
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // Takes all rows at once because an Adam7 file goes over the image in several passes.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's decode as R, G, B, A samples of 16 bits (8-bit files widened by
// v * 257 only where the file has 16-bit samples: others keep 8 bits).
struct Reference {
    int width = 0, height = 0;
    bool sixteen = false, alpha = false;
    std::vector<uint16_t> rgba;  // 4 samples per pixel
};

// Whatever the file's type, the transforms below lead to four channels in R, G, B, A order, which
// the sample count at the end relies on.
inline Reference ReadPngWithLibpng(const Bytes& file)
{
    Reference ref;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Src {
        const Bytes* b;
        size_t at;
    } src{&file, 0};
    png_set_read_fn(png, &src, [](png_structp p, png_bytep d, png_size_t n) {
        auto* s = static_cast<Src*>(png_get_io_ptr(p));
        std::memcpy(d, s->b->data() + s->at, n);
        s->at += n;
    });
    png_read_info(png, info);
    ref.width = static_cast<int>(png_get_image_width(png, info));
    ref.height = static_cast<int>(png_get_image_height(png, info));
    ref.sixteen = png_get_bit_depth(png, info) == 16;
    const int type = png_get_color_type(png, info);
    // A tRNS chunk counts as alpha because png_set_expand turns it into an alpha channel. Only
    // files with neither get the opaque filler, so no pixel ends up with three or five channels.
    ref.alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    if (!ref.alpha) png_set_add_alpha(png, ref.sixteen ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    // PNG stores 16-bit samples high byte first. After the swap the low byte leads, as the loop at
    // the end expects: bytes 0x34, 0x12 give 0x1234 on any host.
    if (ref.sixteen) png_set_swap(png);
    png_set_interlace_handling(png);
    // Must follow all transforms and precede png_get_rowbytes, which then gives the size of the
    // transformed row and not that of the file's row.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    Bytes image(rowBytes * ref.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < ref.height; ++y) rows.push_back(image.data() + y * rowBytes);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    const size_t n = static_cast<size_t>(ref.width) * ref.height * 4;
    ref.rgba.resize(n);
    for (size_t i = 0; i < n; ++i)
        ref.rgba[i] = ref.sixteen ? static_cast<uint16_t>(image[2 * i] | image[2 * i + 1] << 8) : image[i];
    return ref;
}

// Samples of 8-bit files are already at most 255, so the plain cast loses nothing.
inline BYTE ToByte(const Reference& r, uint16_t v) { return r.sixteen ? Uint16SampleToByte(v) : static_cast<BYTE>(v); }

// A pipeline read stream over memory that hands out at most `chunk` bytes
// per read, as a part arriving through the pipeline does.
class MemoryReadStream final : public IPrintReadStream {
public:
    MemoryReadStream(Bytes data, ULONG chunk = 1000) : data_(std::move(data)), chunk_(chunk) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintReadStream::iid)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count is kept in a local because the members are gone after the delete. It is not
    // atomic, so references must not be changed from several threads at once.
    ULONG Release() override
    {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override
    {
        // Origin 0 counts from the start, 1 from the current position and any other value from the
        // end: with 100 bytes, a move of -10 from the end gives 90. A target before the start
        // fails and leaves the position alone; one past the end is accepted.
        const LONGLONG base = origin == 0 ? 0 : origin == 1 ? static_cast<LONGLONG>(pos_) : static_cast<LONGLONG>(data_.size());
        if (base + move < 0) return E_FAIL;
        pos_ = static_cast<ULONGLONG>(base + move);
        if (position != nullptr) *position = pos_;
        return S_OK;
    }
    HRESULT ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* end) override
    {
        // The end flag comes with the last bytes, not with a later empty read: 2500 bytes in
        // chunks of 1000 arrive as 1000, 1000 and 500, the last with end set.
        const ULONGLONG left = pos_ < data_.size() ? data_.size() - pos_ : 0;
        const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>({left, requested, chunk_}));
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        *read = n;
        *end = pos_ >= data_.size();
        return S_OK;
    }

private:
    // Private, so the object must live on the heap and go through Release. It starts with one
    // reference, which belongs to whoever created it.
    ~MemoryReadStream() = default;
    Bytes data_;
    ULONG chunk_;
    ULONGLONG pos_ = 0;
    ULONG refs_ = 1;
};

inline ComPtr<IStream> MemoryStream(const Bytes& b)
{
    ComPtr<IStream> s;
    ZeCreateMemoryStream(b.data(), b.size(), s.ReleaseAndGetAddressOf());
    return s;
}

inline ImageMakerConversion* MakeComplement(void* data) { return static_cast<ImageMakerConversion*>(data); }

// Owns the image and frees it on destruction. Pass it by pointer as Decode does: a copy would free
// the same image again.
struct PipelineRun {
    HRESULT hr = E_FAIL;
    ImageBuffer* image = nullptr;
    std::u16string key;
    ~PipelineRun() { ImageBuffer::Delete(&image); }
};

struct PageOptions {
    bool color = true;
    bool srgbDestination = false;
    bool blackFinish = false;
    bool os6 = false;
};

inline void Decode(IStream* stream, INT contentKind, const PageOptions& page, PipelineRun* run)
{
    // Shared by all calls, as MakeComplement hands back this same object instead of making one.
    // The other objects here live just for the call, so the profile key is copied into run before
    // profiles goes away.
    static ComplementInkConversion complement;
    LayoutOnlyProfileServices profiles;
    ImageConversionContext conversion;
    conversion.create = MakeComplement;
    conversion.factoryData = &complement;
    ImageDecodeRequest request;
    request.imageUri = u"/Resources/Images/a.png";
    request.contentKind = contentKind;
    request.colorParams.color = page.color;
    request.colorParams.color_adjust_active = page.srgbDestination;
    request.colorParams.black_finish_a = page.blackFinish;
    request.colorParams.os_flag = page.os6;
    request.profiles = &profiles;
    request.conversion = &conversion;
    run->hr = DecodeImagePart(request, stream, &run->image);
    run->key = profiles.lastKey;
}

}  // namespace imgtest
