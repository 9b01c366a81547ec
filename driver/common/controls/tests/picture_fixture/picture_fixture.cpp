// Pictures for the control tests, as the resource modules carry them:
// 500, a 100 x 50 8-bit DIB with a full 256-entry table (index 0 magenta,
// the left 10 columns; index 1 the grey (200, 200, 200) elsewhere); 501, its
// header with the bits cut short; 485 and 486, the watermark frame strips
// (64 x 4 and 4 x 64, every pixel colour 0, which the control tints); 502,
// 500 without a colours-used value; 503, a 4 x 4 24-bit picture; 504, 500's
// header stating 256 colours with only 10 of them in the resource.

#include <cstring>

#include "platform/module/resource.h"
#include "platform/ui/raster_dc.h"

namespace {

constexpr int kWidth = 100, kHeight = 50;
constexpr size_t kHeader = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
constexpr size_t kSize = kHeader + size_t(kWidth) * kHeight;  // rows of 100 bytes are 4-aligned
BYTE g_picture[kSize];

const bool g_made = [] {
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  std::memcpy(g_picture, &h, sizeof h);
  auto* table = reinterpret_cast<RGBQUAD*>(g_picture + sizeof h);
  table[0] = {255, 0, 255, 0};
  table[1] = {200, 200, 200, 0};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) g_picture[kHeader + size_t(y) * kWidth + size_t(x)] = x < 10 ? 0 : 1;
  return true;
}();

constexpr size_t kStripSize = kHeader + 64 * 4;
BYTE g_across[kStripSize], g_down[kStripSize];
const bool g_strips = [] {
  BITMAPINFOHEADER a{sizeof(BITMAPINFOHEADER), 64, 4, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  BITMAPINFOHEADER d{sizeof(BITMAPINFOHEADER), 4, 64, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  std::memcpy(g_across, &a, sizeof a);
  std::memcpy(g_down, &d, sizeof d);
  return true;
}();

BYTE g_noCount[kSize];
const bool g_counted = [] {
  std::memcpy(g_noCount, g_picture, kSize);
  reinterpret_cast<BITMAPINFOHEADER*>(g_noCount)->biClrUsed = 0;
  return true;
}();
constexpr size_t kDeepSize = sizeof(BITMAPINFOHEADER) + 4 * 12;
BYTE g_deep[kDeepSize];
const bool g_deepMade = [] {
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(g_deep, &h, sizeof h);
  std::memset(g_deep + sizeof h, 0x80, 4 * 12);
  return true;
}();

const ZeStringResource kStrings[] = {{9999, u"pictures"}};
const ZeDataResource kData[] = {{RT_BITMAP_ID, nullptr, 500, g_picture, DWORD(kSize)},
                                {RT_BITMAP_ID, nullptr, 501, g_picture, DWORD(kHeader + 100)},
                                {RT_BITMAP_ID, nullptr, 485, g_across, DWORD(kStripSize)},
                                {RT_BITMAP_ID, nullptr, 486, g_down, DWORD(kStripSize)},
                                {RT_BITMAP_ID, nullptr, 502, g_noCount, DWORD(kSize)},
                                {RT_BITMAP_ID, nullptr, 503, g_deep, DWORD(kDeepSize)},
                                {RT_BITMAP_ID, nullptr, 504, g_picture, DWORD(sizeof(BITMAPINFOHEADER) + 10 * 4)}};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
