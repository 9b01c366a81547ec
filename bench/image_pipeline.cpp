// The image pipeline on a 4000 x 3000 RGB PNG: decode, format conversion,
// ICM and the device colour conversion (the layout-only and complementary
// ink stand-ins), then scaling to an 8 x 6 inch placement at 600 dpi
// (4800 x 3600), with every processor and with one; against libpng's plain
// decode of the same file to 8-bit RGB rows in the same run.

#include <png.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_decode_driver.h"
#include "xpsripfilter/image/image_scaling.h"

namespace {

using Bytes = std::vector<BYTE>;
constexpr int kWidth = 4000, kHeight = 3000;

// Builds the test picture in memory from a fixed seed, so each run of the benchmark decodes the
// same pixels. The write callback appends whatever libpng hands over to out.
Bytes MakePng()
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes row(kWidth * 3);
    uint32_t s = 7;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                s = s * 1664525u + 1013904223u;
                // The gradient gives 0 to 95 and the noise 0 to 6, so v runs from 128 - 48 - 3 =
                // 77 to 128 + 95 - 48 + 6 - 3 = 178. The noise comes from the top bits of s, as
                // the low bits of such a generator repeat quickly.
                int v = 128 + (x * (c + 1) / 7 + y / 5) % 96 - 48 + static_cast<int>((s >> 27) % 7) - 3;
                // Inverts every third 97 x 61 block along the diagonals, which puts hard edges
                // into the smooth picture. 255 - v maps 77..178 onto itself, so the range does not
                // change.
                if (((x / 97) + (y / 61)) % 3 == 0) v = 255 - v;
                row[x * 3 + c] = static_cast<BYTE>(std::clamp(v, 0, 255));
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The time covers libpng's set-up and the allocation of the image as well as the decoding. No
// transformations are requested because the file already holds 8-bit RGB: 12000 bytes a row, 36
// million in all.
double LibpngDecode(const Bytes& file, unsigned* checksum)
{
    const auto t0 = std::chrono::steady_clock::now();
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
    const size_t rowBytes = png_get_rowbytes(png, info);
    Bytes image(rowBytes * kHeight);
    std::vector<png_bytep> rows;
    // The row pointers lead into one contiguous buffer, so image must not be resized once they are
    // taken.
    for (int y = 0; y < kHeight; ++y) rows.push_back(image.data() + y * rowBytes);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    *checksum += image[image.size() / 2];
    return s;
}

// Creates nothing: it returns the object that Pipeline placed in factoryData, which lives on
// Pipeline's stack.
ImageMakerConversion* Complement(void* data) { return static_cast<ImageMakerConversion*>(data); }

struct Times {
    double decode = 0, scale = 0;
};

// Times one decode and one scaling separately. A failure in either ends the program, so no figure
// is ever printed for a partial run.
Times Pipeline(const Bytes& file, unsigned* checksum)
{
    ComplementInkConversion complement;
    LayoutOnlyProfileServices profiles;
    ImageConversionContext conversion;
    conversion.create = Complement;
    conversion.factoryData = &complement;
    // The request only points to profiles and conversion, and conversion to complement, so all
    // three must outlive the decode call.
    ImageDecodeRequest request;
    request.imageUri = u"/Resources/Images/photo.png";
    request.contentKind = kImageKindPng;
    request.colorParams.color = 1;
    request.profiles = &profiles;
    request.conversion = &conversion;
    ComPtr<IStream> stream;
    ZeCreateMemoryStream(file.data(), file.size(), stream.ReleaseAndGetAddressOf());
    Times t;
    // The stream and the request are ready by now, and clean-up comes after t2, so neither is
    // counted.
    const auto t0 = std::chrono::steady_clock::now();
    ImageBuffer* image = nullptr;
    const HRESULT hr = DecodeImagePart(request, stream.Get(), &image);
    const auto t1 = std::chrono::steady_clock::now();
    if (FAILED(hr) || image == nullptr) {
        std::printf("decode failed: %08x\n", static_cast<unsigned>(hr));
        std::exit(1);
    }
    // 8 x 6 inches at 600 dpi is 4800 x 3600, an enlargement by 1.2 in both directions.
    ImageBuffer* placed = ScaleImage(image, 4800, 3600, 0);
    const auto t2 = std::chrono::steady_clock::now();
    if (placed == nullptr) {
        std::printf("scaling failed\n");
        std::exit(1);
    }
    *checksum += placed->colorPlane->data[4800 * 1800 * 4 + 1];
    ImageBuffer::Delete(&placed);
    ImageBuffer::Delete(&image);
    DestroyAllMemPools();
    t.decode = std::chrono::duration<double>(t1 - t0).count();
    t.scale = std::chrono::duration<double>(t2 - t1).count();
    return t;
}

void Report(const char* label, const Bytes& file, unsigned* checksum)
{
    double png = 1e9;
    Times best{1e9, 1e9};
    for (int i = 0; i < 3; ++i) {
        png = std::min(png, LibpngDecode(file, checksum));
        const Times t = Pipeline(file, checksum);
        // The two stages keep their minima independently, so the printed total may match no single
        // round: rounds of 100 + 50 and 90 + 60 ms give 90 + 50 = 140 ms.
        best.decode = std::min(best.decode, t.decode);
        best.scale = std::min(best.scale, t.scale);
    }
    std::printf("%-14s libpng decode %7.1f ms | pipeline decode+colour %7.1f ms (%.2fx libpng) | scaling %7.1f ms | "
                "total %7.1f ms (%.2fx libpng)\n",
                label, png * 1e3, best.decode * 1e3, best.decode / png, best.scale * 1e3,
                (best.decode + best.scale) * 1e3, (best.decode + best.scale) / png);
}

}  // namespace

int main()
{
    const Bytes file = MakePng();
    std::printf("4000 x 3000 RGB PNG, %zu bytes; best of 3 runs\n", file.size());
    unsigned checksum = 0;
    cpu_set_t all;
    // Asks for the processors this process may use, which can be fewer than the machine has; the
    // label counts those.
    sched_getaffinity(0, sizeof all, &all);
    char label[32];
    std::snprintf(label, sizeof label, "%d processors", CPU_COUNT(&all));
    Report(label, file, &checksum);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first permitted processor instead of assuming number 0, which may lie outside the
    // allowed set.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    // The mask applies to the calling thread and is inherited by threads started later. It is not
    // restored, so the measurement with all processors has to come first.
    sched_setaffinity(0, sizeof one, &one);
    Report("1 processor", file, &checksum);
    // Printing the sum makes the sampled output bytes a visible result, so the work behind them
    // cannot be dropped as unused.
    std::printf("(checksum %u)\n", checksum);
    return 0;
}
