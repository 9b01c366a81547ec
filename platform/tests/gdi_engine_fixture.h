/*
 * Backs a SURFOBJ with zeroed bytes held in a vector, so tests can hand the engine a bitmap and
 * then inspect its pixels. Set, Get and Fill find a pixel through row(), which steps from pvScan0
 * by the signed lDelta, so they work alike for top-down and bottom-up storage. The SURFOBJ points
 * into the vector, so bytes() may be changed in place but not resized.
 */
#pragma once
// Bitmaps of every engine format and orientation over test memory, with
// pixels set by their logical row (0 = top) whatever the orientation.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/engine.h"

namespace ze::testing {

class TestBitmap {
 public:
  TestBitmap(ULONG format, LONG width, LONG height, bool topDown = true) {
    static const ULONG bits[] = {0, 1, 4, 8, 16, 24, 32};
    bpp_ = bits[format];
    // Rows are padded to whole 32-bit words: 16 pixels at 1 bpp are 16 bits, (16 + 31) / 32 = 1
    // word, 4 bytes.
    stride_ = (width * bpp_ + 31) / 32 * 4;
    bytes_.assign(static_cast<size_t>(stride_) * height, 0);
    so_.sizlBitmap = {width, height};
    so_.iBitmapFormat = format;
    so_.iType = STYPE_BITMAP;
    so_.cjBits = static_cast<ULONG>(bytes_.size());
    so_.pvBits = bytes_.data();
    so_.lDelta = topDown ? stride_ : -stride_;
    // Logical row 0 of a bottom-up bitmap is the last one in memory: 8 rows of 4 bytes put pvScan0
    // at byte 28, with lDelta -4.
    so_.pvScan0 = topDown ? bytes_.data() : bytes_.data() + static_cast<size_t>(stride_) * (height - 1);
    so_.fjBitmap = topDown ? BMF_TOPDOWN : 0;
  }
  SURFOBJ* so() { return &so_; }
  BYTE* row(LONG y) { return static_cast<BYTE*>(so_.pvScan0) + static_cast<int64_t>(y) * so_.lDelta; }
  std::vector<BYTE>& bytes() { return bytes_; }

  // The raw value: an index for 1, 4, 8 bpp (first pixel in the high bits),
  // little-endian words otherwise.
  void Set(LONG x, LONG y, ULONG v) {
    BYTE* r = row(y);
    switch (bpp_) {
      case 1:
        r[x / 8] = static_cast<BYTE>((r[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8)));
        break;
      case 4:
        r[x / 2] = static_cast<BYTE>(x % 2 ? (r[x / 2] & 0xF0) | (v & 15) : (r[x / 2] & 0x0F) | ((v & 15) << 4));
        break;
      default:
        for (ULONG i = 0; i < bpp_ / 8; ++i) r[x * (bpp_ / 8) + i] = static_cast<BYTE>(v >> (8 * i));
    }
  }
  ULONG Get(LONG x, LONG y) {
    const BYTE* r = row(y);
    if (bpp_ == 1) return (r[x / 8] >> (7 - x % 8)) & 1;
    if (bpp_ == 4) return x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4;
    ULONG v = 0;
    for (ULONG i = 0; i < bpp_ / 8; ++i) v |= static_cast<ULONG>(r[x * (bpp_ / 8) + i]) << (8 * i);
    return v;
  }
  void Fill(ULONG v) {
    for (LONG y = 0; y < so_.sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so_.sizlBitmap.cx; ++x) Set(x, y, v);
  }

 private:
  ULONG bpp_;
  LONG stride_;
  std::vector<BYTE> bytes_;
  SURFOBJ so_{};
};

}  // namespace ze::testing
