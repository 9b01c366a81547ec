// Method-5 adaptive compression of a 600 dpi A4 page of three 1-bit planes
// (a photograph's dither in the upper half, text-like runs and white below):
// EncodeColorRow over every row against libtiff's PackBits coder on the same
// rows and a memory copy of them (the machine's bound for touching the data
// once). Prints MB/s of each and both ratios: PackBits alone against
// libtiff, the whole adaptive coder against the copy.
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "driver/pcl/gdi/compression.h"
#include "platform/memory/memory.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016, kRowBytes = kWidth / 8, kPlanes = 3;

std::vector<BYTE> MakePage() {
  std::mt19937 rng(5);
  std::vector<BYTE> page(static_cast<size_t>(kRowBytes) * kHeight * kPlanes, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int p = 0; p < kPlanes; ++p) {
      BYTE* row = page.data() + (static_cast<size_t>(y) * kPlanes + p) * kRowBytes;
      for (int x = 40; x < kRowBytes - 40; ++x) {
        if (y < kHeight / 2) {
          const int tone = (x * 3 + y + p * 50) % 256;  // a smooth image, dithered
          BYTE b = 0;
          for (int k = 0; k < 8; ++k) b = static_cast<BYTE>(b << 1 | ((rng() & 255) < static_cast<unsigned>(tone)));
          row[x] = b;
        } else if ((y / 60) % 2 == 0 && (y % 60) < 40 && (x / 7) % 5 < 3) {
          row[x] = static_cast<BYTE>(((x * 13 + y * 7) % 5) ? 0x3C : 0xFF);  // glyph strokes
        }
      }
    }
  return page;
}

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main() {
  const std::vector<BYTE> page = MakePage();
  const double mb = page.size() / 1e6;
  const int rounds = 5;

  // memcpy of the rows.
  std::vector<BYTE> copy(page.size());
  auto t = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < page.size(); i += kRowBytes) std::memcpy(copy.data() + i, page.data() + i, kRowBytes);
    asm volatile("" ::"r"(copy.data()) : "memory");
  }
  const double copyRate = mb * rounds / Seconds(t);

  // Our PackBits rows.
  std::vector<BYTE> out(kRowBytes);
  size_t sink = 0;
  t = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (size_t i = 0; i < page.size(); i += kRowBytes) sink += PackBitsRow(kRowBytes, page.data() + i, out.data());
  const double ourPackBits = mb * rounds / Seconds(t);

  // libtiff's PackBits over the same rows (strips of 64 rows to /dev/null).
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);  // /dev/null cannot be read back for the directory
  t = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    TIFF* tif = TIFFOpen("/dev/null", "w");
    const uint32_t rows = kHeight * kPlanes;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    for (uint32_t s = 0; s * 64 < rows; ++s) {
      const uint32_t n = std::min<uint32_t>(64, rows - s * 64);
      TIFFWriteEncodedStrip(tif, s, const_cast<BYTE*>(page.data()) + static_cast<size_t>(s) * 64 * kRowBytes,
                            static_cast<tmsize_t>(n) * kRowBytes);
    }
    TIFFClose(tif);
  }
  const double tiffPackBits = mb * rounds / Seconds(t);

  // The adaptive coder (block transfers counted as sent: the seed rule of a
  // flush kept, the spool left out).
  auto* pdev = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
  PclAllocAdaptiveBlock(pdev, kRowBytes);
  std::vector<BYTE> seeds(static_cast<size_t>(kRowBytes) * kPlanes);
  size_t blockBytes = 0;
  t = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    std::fill(seeds.begin(), seeds.end(), 0);
    for (int y = 0; y < kHeight; ++y)
      for (int p = 0; p < kPlanes; ++p) {
        if (pdev->block.count > kBlockFlushAt) {
          blockBytes += pdev->block.count;
          pdev->block.count = 0;
          std::fill(seeds.begin(), seeds.end(), 0);
        }
        const BYTE* row = page.data() + (static_cast<size_t>(y) * kPlanes + p) * kRowBytes;
        BYTE* seed = seeds.data() + static_cast<size_t>(p) * kRowBytes;
        EncodeColorRow(row, kRowBytes, seed, pdev, 1);
        std::memcpy(seed, row, kRowBytes);
      }
  }
  const double coderRate = mb * rounds / Seconds(t);
  blockBytes += pdev->block.count;
  PclFreeAdaptiveBlock(pdev);
  GlobalFree(pdev);

  std::printf("page %.1f MB (%d x %d, %d planes), compressed to %.1f%% by the adaptive coder\n", mb, kWidth, kHeight,
              kPlanes, 100.0 * blockBytes / rounds / page.size());
  std::printf("PackBitsRow         %8.1f MB/s\n", ourPackBits);
  std::printf("libtiff PackBits    %8.1f MB/s   ratio ours/libtiff %.2f (goal >= 1)\n", tiffPackBits,
              ourPackBits / tiffPackBits);
  std::printf("EncodeColorRow      %8.1f MB/s\n", coderRate);
  std::printf("memcpy of the rows  %8.1f MB/s   ratio coder/memcpy %.3f (goal >= 0.1)\n", copyRate,
              coderRate / copyRate);
  return sink ? 0 : 0;
}
