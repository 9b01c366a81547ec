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
  const DWORD bytes = width / 8;
  for (int c = 0; c < 3; ++c) {
    if (!planes[c]) return FALSE;
    std::memset(planes[c], 0, bytes);
  }
  for (DWORD x = 0; x < bytes * 8; ++x) {
    const BYTE threshold = static_cast<BYTE>(4 * kBayer[w->row % 8][x % 8] + 2);
    for (int c = 0; c < 3; ++c) {
      const BYTE ink = static_cast<BYTE>(255 - row[3 * x + 2 - c]);
      if (ink > threshold) planes[c][x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  ++w->row;
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI MakeDitherPatternTable(void*) { return TRUE; }

#ifndef ZE_PCOLOR_WITHOUT_BLACK_PLANE
extern "C" ZE_EXPORT BOOL WINAPI ExtractBlackPlane(void*) { return TRUE; }
#endif
