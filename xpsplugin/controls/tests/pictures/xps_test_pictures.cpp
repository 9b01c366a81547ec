// Pictures for the preview goldens, in a resource module as the dialog
// module carries them: the layout preview's sheet, page, margin, duplex
// corners and reading-order marks, and the watermark preview's frame
// strips and sheet edges. Simple shapes in a few plain colours.

#include <cstring>
#include <functional>
#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/raster_dc.h"

namespace {

enum Ink : BYTE { kMagenta, kWhite, kBlack, kGrey, kLight, kBlue, kGreen, kRed };
const RGBQUAD kPalette[] = {{255, 0, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0},   {128, 128, 128, 0},
                            {220, 220, 220, 0}, {200, 0, 0, 0},   {0, 160, 0, 0}, {0, 0, 220, 0}};

// An 8-bit bottom-up DIB of w x h whose pixel (x, y from the top) is ink(x, y).
std::vector<BYTE> Dib(int w, int h, const std::function<BYTE(int, int)>& ink) {
  const int stride = (w + 3) & ~3;
  const size_t header = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  std::vector<BYTE> b(header + size_t(stride) * size_t(h), 0);
  BITMAPINFOHEADER bi{sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  std::memcpy(b.data(), &bi, sizeof bi);
  std::memcpy(b.data() + sizeof bi, kPalette, sizeof kPalette);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[header + size_t(h - 1 - y) * size_t(stride) + size_t(x)] = ink(x, y);
  return b;
}

BYTE Framed(int x, int y, int w, int h, BYTE edge, BYTE inside) {
  return (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? edge : inside;
}

struct Picture {
  WORD id;
  std::vector<BYTE> bits;
};

const std::vector<Picture> g_pictures = {
    {450, Dib(40, 56, [](int x, int y) { return Framed(x, y, 40, 56, kBlack, kWhite); })},
    {451, Dib(20, 28, [](int x, int y) { return Framed(x, y, 20, 28, kGrey, kLight); })},
    {452, Dib(22, 22, [](int x, int y) { return BYTE(x + y >= 21 ? kGrey : kMagenta); })},
    {453, Dib(22, 22, [](int x, int y) { return BYTE(y >= x ? kGrey : kMagenta); })},
    {454, Dib(22, 22, [](int x, int y) { return BYTE(x >= y ? kGrey : kMagenta); })},
    {455, Dib(8, 8, [](int x, int y) { return BYTE((x + y) % 4 == 0 ? kRed : kWhite); })},
    {456, Dib(64, 3, [](int, int) { return BYTE(kBlue); })},
    {457, Dib(3, 64, [](int, int) { return BYTE(kBlue); })},
    {458, Dib(6, 6, [](int, int) { return BYTE(kGreen); })},
    {459, Dib(7, 7, [](int x, int) { return BYTE(x < 4 ? kRed : kMagenta); })},
    {460, Dib(7, 7, [](int x, int) { return BYTE(x >= 3 ? kRed : kMagenta); })},
    {461, Dib(7, 7, [](int, int y) { return BYTE(y < 4 ? kRed : kMagenta); })},
    {462, Dib(7, 7, [](int, int y) { return BYTE(y >= 3 ? kRed : kMagenta); })},
    // Frame strips: colour 0 is the ink the preview gives them.
    {485, Dib(64, 4, [](int, int) { return BYTE(0); })},
    {486, Dib(4, 64, [](int, int) { return BYTE(0); })},
    {487, Dib(300, 2, [](int, int y) { return BYTE(y == 0 ? kBlack : kGrey); })},
    {488, Dib(2, 300, [](int x, int) { return BYTE(x == 0 ? kBlack : kGrey); })},
};

const ZeStringResource kStrings[] = {{9999, u"preview pictures"}};
const std::vector<ZeDataResource> g_data = [] {
  std::vector<ZeDataResource> d;
  for (const Picture& p : g_pictures)
    d.push_back({RT_BITMAP_ID, nullptr, p.id, p.bits.data(), static_cast<DWORD>(p.bits.size()), 0});
  return d;
}();

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, kStrings, 1, g_data.data(),
                                                          static_cast<DWORD>(g_data.size())};
