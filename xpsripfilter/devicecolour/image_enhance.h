#pragma once
// Image enhancement of photographic RGB images before colour conversion: a
// fixed contrast curve and an adaptive sharpening of the luminance, chroma
// kept. Works on device-independent bitmaps.

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// A bitmap info header with its three bit-field masks (read only for
// BI_BITFIELDS). The layout is the system's; it only travels in memory.
struct EnhanceDibHeader {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive bottom-up, negative top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
  DWORD masks[3] = {};  // red, green, blue
};
static_assert(sizeof(EnhanceDibHeader) == 52);
static_assert(offsetof(EnhanceDibHeader, biCompression) == 16);
static_assert(offsetof(EnhanceDibHeader, masks) == 40);

constexpr DWORD kDibRgb = 0;
constexpr DWORD kDibBitFields = 3;
// 3-byte pixels in red, green, blue byte order (24 bits only in practice).
constexpr DWORD kDibRgbOrder = 0x10000;

// Bytes of one stored row (4-byte aligned); 0 for an unaccepted format.
size_t CMS_DibRowBytes(const EnhanceDibHeader& header);
// True for the formats the enhancement reads and writes.
bool CMS_EnhanceAccepts(const EnhanceDibHeader& header);

// Enhances the rectangle of the source bitmap into a new bitmap of the
// rectangle's size (same format and masks, positive height, result storage
// row k from source storage row top + k). `resultPixels` holds
// rows x CMS_DibRowBytes. 1 done, 0 refused or failed.
int CMS_EnhanceImageRect(const EnhanceDibHeader* header, const BYTE* pixels, const RECT* rect,
                         EnhanceDibHeader* resultHeader, BYTE* resultPixels);
// The same for the whole bitmap.
int CMS_EnhanceImage(const EnhanceDibHeader* header, const BYTE* pixels, EnhanceDibHeader* resultHeader,
                     BYTE* resultPixels);

// The contrast curve of the luminance.
extern const uint8_t kEnhanceCurve[256];
