// The engine's own drawing on a 24-bpp band of a 600 dpi A4 page (4960 x
// 1024 pixels), as raster pages draw through it: a plain copy of a 24-bpp
// image, the same with the byte order reversed (a DIB onto the RGB device),
// an 8-bpp image through its palette, an XOR of an image (the general ROP
// loop) and a solid fill. Each against memcpy or memset of the same bytes in
// the same run; prints MB/s of band bytes and the ratios.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gdi/engine.h"

namespace {

constexpr LONG kWidth = 4960, kHeight = 1024;

SURFOBJ Bitmap(std::vector<BYTE>* bits, ULONG format, LONG bytesPerPixel) {
  const LONG stride = (kWidth * bytesPerPixel + 3) / 4 * 4;
  bits->assign(static_cast<size_t>(stride) * kHeight, 0);
  for (size_t i = 0; i < bits->size(); ++i) (*bits)[i] = static_cast<BYTE>(i * 7 + (i >> 11));
  SURFOBJ so{};
  so.sizlBitmap = {kWidth, kHeight};
  so.iBitmapFormat = format;
  so.iType = STYPE_BITMAP;
  so.pvBits = so.pvScan0 = bits->data();
  so.lDelta = stride;
  so.cjBits = static_cast<ULONG>(bits->size());
  so.fjBitmap = BMF_TOPDOWN;
  return so;
}

template <typename F>
double Rate(double mb, int rounds, F f) {
  const auto t = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) f();
  return mb * rounds / std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  std::vector<BYTE> bandBits, imageBits, indexedBits;
  SURFOBJ band = Bitmap(&bandBits, BMF_24BPP, 3);
  SURFOBJ image = Bitmap(&imageBits, BMF_24BPP, 3);
  SURFOBJ indexed = Bitmap(&indexedBits, BMF_8BPP, 1);
  const double mb = bandBits.size() / 1e6;
  const int rounds = 10;
  RECTL all = {0, 0, kWidth, kHeight};
  POINTL zero = {0, 0};
  ULONG palette[256];
  for (ULONG i = 0; i < 256; ++i) palette[i] = i * 0x010203u & 0xFFFFFF;
  XLATEOBJ* reverse = ze::gdi::MakeXlate({PAL_BGR, nullptr, 0, {}}, PAL_RGB);
  XLATEOBJ* table = ze::gdi::MakeXlate({PAL_INDEXED, palette, 256, {}}, PAL_RGB);
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0x336699);

  const double copyRate = Rate(mb, rounds, [&] {
    std::memcpy(bandBits.data(), imageBits.data(), bandBits.size());
    asm volatile("" ::"r"(bandBits.data()) : "memory");
  });
  const double setRate = Rate(mb, rounds, [&] {
    std::memset(bandBits.data(), 0x66, bandBits.size());
    asm volatile("" ::"r"(bandBits.data()) : "memory");
  });
  const double plain = Rate(mb, rounds, [&] { EngCopyBits(&band, &image, nullptr, nullptr, &all, &zero); });
  const double reversed = Rate(mb, rounds, [&] { EngCopyBits(&band, &image, nullptr, reverse, &all, &zero); });
  const double paletted = Rate(mb, rounds, [&] { EngCopyBits(&band, &indexed, nullptr, table, &all, &zero); });
  const double xored = Rate(mb, rounds, [&] {
    EngBitBlt(&band, &image, nullptr, nullptr, nullptr, &all, &zero, nullptr, nullptr, nullptr, 0x6666);
  });
  const double fill = Rate(mb, rounds, [&] {
    EngBitBlt(&band, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, brush, &zero, 0xF0F0);
  });
  ze::gdi::ClearEngineCalls();

  std::printf("band %ld x %ld, 24 bpp, %.1f MB\n", static_cast<long>(kWidth), static_cast<long>(kHeight), mb);
  std::printf("memcpy                 %8.0f MB/s\n", copyRate);
  std::printf("memset                 %8.0f MB/s\n", setRate);
  std::printf("copy 24 bpp            %8.0f MB/s  ratio to memcpy %.2f\n", plain, plain / copyRate);
  std::printf("copy 24 bpp reversed   %8.0f MB/s  ratio to memcpy %.2f\n", reversed, reversed / copyRate);
  std::printf("copy 8 bpp, palette    %8.0f MB/s  ratio to memcpy %.2f\n", paletted, paletted / copyRate);
  std::printf("XOR of 24 bpp          %8.0f MB/s  ratio to memcpy %.2f\n", xored, xored / copyRate);
  std::printf("solid fill             %8.0f MB/s  ratio to memset %.2f\n", fill, fill / setRate);
  ze::gdi::DeleteBrush(brush);
  ze::gdi::DeleteXlate(table);
  ze::gdi::DeleteXlate(reverse);
  return 0;
}
