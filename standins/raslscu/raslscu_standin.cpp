// Stand-in of the PCL driver's image module ZRASLSCU: its one entry, with an
// identity filter. The call hands over the source's 52-byte image header
// (a 40-byte BITMAPINFOHEADER and three colour masks), its bits and a
// rectangle of source pixels (left, top, right, bottom, rows counted from
// the first row in memory); the rectangle's pixels are copied unchanged
// into the output buffer, top-down with rows padded to 32 bits, and the
// output header says so (a negative height). The ZE_RASLSCU_OVERSIZE build
// claims one row more than it wrote, for the caller's checks.

#include <cstdint>
#include <cstring>

#include "platform/base/types.h"


#ifndef ZE_RASLSCU_WITHOUT_ENTRY
namespace {

struct Rect {  // as RECTL
  LONG left, top, right, bottom;
};

int32_t Get32(const BYTE* b, int at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
void Put32(BYTE* b, int at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI KVT_img_proc_ex_2(const BYTE* inHeader, const BYTE* in, const Rect* rect,
                                                   BYTE* outHeader, BYTE* out) {
  if (!inHeader || !in || !rect || !outHeader || !out || Get32(inHeader, 0) != 40) return FALSE;
  const int32_t width = Get32(inHeader, 4), height = Get32(inHeader, 8);
  const int bits = inHeader[14] | inHeader[15] << 8;
  if ((bits != 24 && bits != 32) || width <= 0 || height == 0) return FALSE;
  const int32_t rows = height < 0 ? -height : height;
  if (rect->left < 0 || rect->top < 0 || rect->right > width || rect->bottom > rows || rect->left >= rect->right ||
      rect->top >= rect->bottom)
    return FALSE;
  const size_t bytes = static_cast<size_t>(bits / 8), inStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t w = static_cast<size_t>(rect->right - rect->left), outStride = (w * bytes + 3) / 4 * 4;
  const int32_t h = rect->bottom - rect->top;
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(out + r * outStride, in + (rect->top + r) * inStride + rect->left * bytes, w * bytes);
  std::memcpy(outHeader, inHeader, 52);
  Put32(outHeader, 4, static_cast<int32_t>(w));
#ifdef ZE_RASLSCU_OVERSIZE
  Put32(outHeader, 8, -(h + 1));
#else
  Put32(outHeader, 8, -h);
#endif
  Put32(outHeader, 20, static_cast<int32_t>(outStride * h));
  return TRUE;
}
#else
extern "C" ZE_EXPORT BOOL WINAPI KVT_img_proc_other(void*) { return TRUE; }
#endif
