// Stand-in of the PCL driver's colour module ZEPCOLOR: the four entries the
// graphics module binds, with our own plane rule.
//
// MakeDDBitmap turns one row of a 24-bit band (blue, green, red per pixel)
// into three 1-bit planes of width / 8 bytes, cyan, magenta and yellow: the
// bit of pixel x in plane c is set when the ink 255 - (red, green, blue)[c]
// exceeds the threshold of an 8 x 8 ordered-dither matrix at (x mod 8, row
// mod 8) scaled to 0..255 (4 x index + 2); the row counts the calls since
// InitDitherMode prepared the work buffer. Most significant bit first;
// pixels past width / 8 x 8 are not written.

#include <cstring>

#include "platform/base/types.h"

namespace {

struct Work {
  DWORD magic;
  DWORD row;
  WORD params[14];
};
constexpr DWORD kMagic = 0x4C4F4350;

const BYTE kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                           {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                           {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                           {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

}  // namespace

// With no buffer: the work size. With one (zeroed, of that size): prepares it.
extern "C" ZE_EXPORT BOOL WINAPI InitDitherMode(void* work, const WORD* params, DWORD* workSize) {
  if (!work) {
    if (workSize) *workSize = sizeof(Work);
    return TRUE;
  }
  Work* w = static_cast<Work*>(work);
  w->magic = kMagic;
  w->row = 0;
  if (params) std::memcpy(w->params, params, sizeof w->params);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI MakeDDBitmap(void* work, const BYTE* row, DWORD width, BYTE* planes[3]) {
  Work* w = static_cast<Work*>(work);
  if (!w || w->magic != kMagic || !row || !planes) return FALSE;
  for (int c = 0; c < 3; ++c)
    if (!planes[c]) return FALSE;
  // ink > threshold is value < 255 - threshold: one limit a column of the
  // row's matrix line.
  BYTE limit[8];
  for (int k = 0; k < 8; ++k) limit[k] = static_cast<BYTE>(255 - (4 * kBayer[w->row % 8][k] + 2));
  // Pages are mostly white and flat: a group of eight pixels equal to the
  // one before it gives the same three bytes.
  static constexpr BYTE kWhite[24] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const BYTE* last = kWhite;
  BYTE lastBits[3] = {0, 0, 0};
  const DWORD bytes = width / 8;
  for (DWORD b = 0; b < bytes; ++b) {
    const BYTE* px = row + 24 * b;
    if (std::memcmp(px, last, 24) != 0) {
      BYTE bits[3] = {0, 0, 0};
      for (int k = 0; k < 8; ++k)
        for (int c = 0; c < 3; ++c)
          if (px[3 * k + 2 - c] < limit[k]) bits[c] |= static_cast<BYTE>(0x80 >> k);
      std::memcpy(lastBits, bits, 3);
      last = px;
    }
    for (int c = 0; c < 3; ++c) planes[c][b] = lastBits[c];
  }
  ++w->row;
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI MakeDitherPatternTable(void*) { return TRUE; }

#ifndef ZE_PCOLOR_WITHOUT_BLACK_PLANE
extern "C" ZE_EXPORT BOOL WINAPI ExtractBlackPlane(void*) { return TRUE; }
#endif
