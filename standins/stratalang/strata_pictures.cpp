#include "standins/stratalang/strata_pictures.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace ze::stratalang {
namespace {

// The table: 0 replaced or transparent (magenta), then white, black, greys
// and a few colours for the samples.
enum : BYTE { kKey = 0, kWhite, kBlack, kGrey, kLight, kDark, kBlue, kRed, kGreen, kYellow };

using Painter = std::function<BYTE(int x, int y)>;

std::vector<BYTE> Dib(int w, int h, const Painter& paint) {
  return PaletteDib(w, h,
                    {{255, 0, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0},
                     {64, 64, 64, 0}, {200, 80, 0, 0}, {40, 40, 210, 0}, {60, 170, 60, 0}, {40, 210, 230, 0}},
                    paint);
}

// A sheet: white body, its right and bottom 2 pixels a grey shadow.
Painter SheetPainter(int w, int h) {
  return [w, h](int x, int y) -> BYTE { return (x >= w - 2 || y >= h - 2) ? kGrey : kWhite; };
}

// A page sample: a heading bar, text lines and a coloured block.
Painter SamplePainter(int w, int h, bool colour, bool first) {
  return [=](int x, int y) -> BYTE {
    if (y < h / 8) return first ? (colour ? kRed : kDark) : (colour ? kBlue : kGrey);
    if (x > w / 2 && y > h / 2 && y < 3 * h / 4) return colour ? kGreen : kLight;
    return (y % 6 < 2 && x > 3 && x < w - 3) ? kLight : kWhite;
  };
}

std::vector<Picture> Make() {
  std::vector<Picture> p;
  auto add = [&](UINT id, int w, int h, const Painter& paint) { p.push_back({id, Dib(w, h, paint)}); };
  // The job page's quality pictures (20 the plainest to 23 the finest): a
  // grid of dots that grows finer.
  for (UINT id = 20; id <= 23; ++id)
    add(id, 40, 30, [step = static_cast<int>(26 - id)](int x, int y) -> BYTE {
      return x % step == 0 && y % step == 0 ? kBlack : kWhite;
    });
  // The image page's samples: a colour chart (200), its grey form (210)
  // and a vivid one (221).
  for (int kind = 0; kind < 3; ++kind)
    add(UINT(kind == 0 ? 200 : kind == 1 ? 210 : 221), 80, 60, [kind](int x, int y) -> BYTE {
      const BYTE colour[] = {kRed, kGreen, kBlue, kDark};
      const BYTE band = colour[(x / 20) % 4];
      if (y < 8) return kBlack;
      if (kind == 1) return (x / 20) % 2 ? kGrey : kLight;
      if (kind == 2) return y < 34 ? band : BYTE(kWhite);
      return band;
    });
  // The ends of the image page's sliders: 15 dark, 16 light, 17/24 flat,
  // 18/25 steep; 292/293 the black finish, composite and pure.
  add(15, 12, 12, [](int x, int y) -> BYTE { return (x - 6) * (x - 6) + (y - 6) * (y - 6) <= 20 ? kDark : kKey; });
  add(16, 12, 12, [](int x, int y) -> BYTE {
    const int d = (x - 6) * (x - 6) + (y - 6) * (y - 6);
    return d <= 20 ? (d <= 12 ? kWhite : kBlack) : kKey;
  });
  for (UINT id : {17u, 24u}) add(id, 12, 12, [](int, int y) -> BYTE { return y >= 5 && y <= 6 ? kGrey : kKey; });
  for (UINT id : {18u, 25u}) add(id, 12, 12, [](int x, int) -> BYTE { return x < 6 ? kBlack : kWhite; });
  add(292, 24, 24, [](int x, int y) -> BYTE { return (x + y) % 3 == 0 ? kBlue : (x + y) % 3 == 1 ? kRed : kYellow; });
  add(293, 24, 24, [](int, int) -> BYTE { return kBlack; });
  // Duplex (120 one side, 121 long edge, 122 short edge) and orientation
  // (130 portrait, 131 landscape, 132 and 133 turned).
  for (int d = 0; d < 3; ++d)
    add(UINT(120 + d), 40, 40, [d](int x, int y) -> BYTE {
      auto in = [](int x, int y, int l, int t) { return x >= l && x < l + 20 && y >= t && y < t + 28; };
      if (in(x, y, 4, 8)) return (x == 4 || y == 8 || x == 23 || y == 35) ? kDark : (y % 5 == 1 && x > 7 && x < 20) ? kLight : kWhite;
      if (d > 0 && in(x, y, d == 1 ? 16 : 10, d == 1 ? 4 : 2)) return (x % 2 == y % 2) ? kDark : kWhite;
      return kKey;
    });
  for (int o = 0; o < 4; ++o)
    add(UINT(130 + o), 40, 40, [o](int x, int y) -> BYTE {
      const bool wide = o == 1 || o == 2;
      const int l = wide ? 2 : 8, t = wide ? 8 : 2, w = wide ? 36 : 24, h = wide ? 24 : 36;
      if (x < l || y < t || x >= l + w || y >= t + h) return kKey;
      if (x == l || y == t || x == l + w - 1 || y == t + h - 1) return kDark;
      int u = x - (l + w / 2), v = y - (t + h / 2);
      if (o >= 2) u = -u, v = -v;
      const bool legs = v >= -6 && v <= 6 && (std::abs(2 * u - (v + 6) / 2) <= 1 || std::abs(2 * u + (v + 6) / 2) <= 1);
      return (legs || (v == 2 && std::abs(u) <= 2)) ? kBlue : kWhite;
    });
  // The maker's logo of the about box.
  add(1, 40, 40, [](int x, int y) -> BYTE {
    const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
    if (d > 361) return kKey;
    return d > 256 ? kBlue : (y > 14 && y < 26) ? kWhite : kLight;
  });
  // The web link's logo (330, 331 the pressed one): a ring with a meridian.
  for (UINT id : {330u, 331u})
    add(id, 16, 16, [id](int x, int y) -> BYTE {
      const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
      if (d > 49) return kKey;
      return (d > 36 || x == 8 || y == 8) ? (id == 330 ? kBlue : kDark) : kWhite;
    });
  // Page samples: 340/341, 350/351 (first page), 360/361, 370/371 (others).
  for (int colour = 0; colour < 2; ++colour)
    for (int first = 0; first < 2; ++first) {
      const UINT base = colour ? (first ? 340 : 360) : (first ? 350 : 370);
      add(base, 60, 85, SamplePainter(60, 85, colour, first));
      add(base + 1, 85, 60, SamplePainter(85, 60, colour, first));
    }
  constexpr int kBig = 420;
  add(601, kBig, kBig, SheetPainter(kBig, kBig));
  add(602, kBig, kBig, [](int x, int y) -> BYTE { return (x >= kBig - 2 || y >= kBig - 2) ? kDark : kWhite; });
  // Page curls (colour 0 the button face): a folded triangle of 21 x 21.
  add(603, 22, 22, [](int x, int y) -> BYTE { return x + y >= 21 ? (x + y == 21 ? kDark : kKey) : kLight; });
  add(604, 22, 22, [](int x, int y) -> BYTE { return y >= x ? (y == x ? kDark : kKey) : kLight; });
  add(605, 22, 22, [](int x, int y) -> BYTE { return x >= y ? (x == y ? kDark : kKey) : kLight; });
  add(606, kBig, kBig, [](int, int) -> BYTE { return kLight; });
  // Order lines: the middle two rows (columns) black on white.
  add(607, kBig, 4, [](int, int y) -> BYTE { return (y == 1 || y == 2) ? kBlack : kWhite; });
  add(608, 4, kBig, [](int x, int) -> BYTE { return (x == 1 || x == 2) ? kBlack : kWhite; });
  // Markers: a dot, and arrowheads up, down, left and right.
  add(609, 10, 10, [](int x, int y) -> BYTE { return (x - 5) * (x - 5) + (y - 5) * (y - 5) <= 10 ? kBlack : kWhite; });
  add(610, 10, 10, [](int x, int y) -> BYTE { return std::abs(2 * x - 9) <= y ? kBlack : kWhite; });
  add(611, 10, 10, [](int x, int y) -> BYTE { return std::abs(2 * x - 9) <= 9 - y ? kBlack : kWhite; });
  add(612, 10, 10, [](int x, int y) -> BYTE { return std::abs(2 * y - 9) <= x ? kBlack : kWhite; });
  add(613, 10, 10, [](int x, int y) -> BYTE { return std::abs(2 * y - 9) <= 9 - x ? kBlack : kWhite; });
  // The overlay dialog's add and remove buttons: arrowheads left and right
  // on the button face.
  add(290, 16, 16, [](int x, int y) -> BYTE { return std::abs(2 * y - 15) <= 2 * x - 6 && x < 12 ? kDark : kKey; });
  add(291, 16, 16, [](int x, int y) -> BYTE { return std::abs(2 * y - 15) <= 24 - 2 * x && x > 3 ? kDark : kKey; });
  // Booklet spreads: a white spread with a grey spine in the middle 13
  // columns (or rows) and, below it (or right of it), the edges of the
  // stacked sheets, more of them for a deeper signature; magenta around.
  const int spreads[][2] = {{614, 3}, {620, 1}, {622, 2}, {624, 3}, {626, 4}};
  for (const auto& s : spreads) {
    const int depth = s[1];
    add(UINT(s[0]), kBig, kBig, [depth](int x, int y) -> BYTE {
      if (y < 4) return kKey;
      if (y >= kBig - 21) {
        const int line = y - (kBig - 21);
        return line < 3 * depth ? (line % 3 == 2 ? kGrey : kWhite) : kKey;
      }
      return (x >= kBig / 2 - 6 && x <= kBig / 2 + 6) ? kGrey : kWhite;
    });
    add(UINT(s[0] + 1), kBig, kBig, [depth](int x, int y) -> BYTE {
      if (x >= kBig - 17) {
        const int line = x - (kBig - 17);
        return line < 3 * depth ? (line % 3 == 2 ? kGrey : kWhite) : kKey;
      }
      return (y >= kBig / 2 - 6 && y <= kBig / 2 + 6) ? kGrey : kWhite;
    });
  }
  add(616, kBig, kBig, [](int x, int) -> BYTE { return x % 4 == 1 ? kGrey : kKey; });
  add(617, kBig, kBig, [](int, int y) -> BYTE { return y % 4 == 1 ? kGrey : kKey; });
  add(618, kBig, kBig, [](int, int) -> BYTE { return kYellow; });
  add(619, kBig, kBig, [](int, int) -> BYTE { return kYellow; });
  // Poster: the picture frame, sheet marks with crop ends, sheet lines.
  add(628, kBig, kBig, [](int x, int y) -> BYTE {
    return (x == 0 || y == 0 || x >= kBig - 2 || y >= kBig - 2) ? kBlue : kKey;
  });
  add(630, kBig, 10, [](int x, int y) -> BYTE { return (y == 4 || y == 5) ? (x % 6 < 4 ? kRed : kKey) : kKey; });
  add(631, 10, kBig, [](int x, int y) -> BYTE { return (x == 4 || x == 5) ? (y % 6 < 4 ? kRed : kKey) : kKey; });
  add(632, kBig, 1, [](int x, int) -> BYTE { return x % 4 < 2 ? kDark : kKey; });
  add(633, 1, kBig, [](int, int y) -> BYTE { return y % 4 < 2 ? kDark : kKey; });
  // Watermark frame strips (every pixel colour 0, the ink) and paper edges.
  add(634, 64, 4, [](int, int) -> BYTE { return kKey; });
  add(635, 4, 64, [](int, int) -> BYTE { return kKey; });
  add(636, kBig, 2, [](int, int y) -> BYTE { return y == 0 ? kDark : kGrey; });
  add(637, 2, kBig, [](int x, int) -> BYTE { return x == 0 ? kDark : kGrey; });
  // The font dialog's marks: a font substituted (113) or downloaded (114).
  for (UINT id : {113u, 114u})
    add(id, 32, 32, [id](int x, int y) -> BYTE {
      if (x < 2 || y < 2 || x > 29 || y > 29) return kKey;
      return (x > 8 && x < 24 && (y == 8 || y == 9)) || (x == 15 || x == 16) ? (id == 113 ? kBlack : kBlue) : kWhite;
    });
  // Printer pictures: a body with paper trays as bands, on the button face.
  const UINT printers[] = {321, 322, 324, 325, 391, 392, 393, 394, 401, 402, 403, 404, 411, 412, 413, 414,
                           431, 432, 433, 434, 439, 440, 441, 442, 443, 444, 445, 446, 452, 453, 454, 455};
  for (UINT id : printers) {
    const int trays = (id % 10 == 3 && id >= 441) || id == 446 ? 3 : (id % 10 == 2 || id % 10 == 5 || id == 445) ? 2 : 1;
    // Outlined, so that the body stands out from the face it is drawn on.
    add(id, kPrinterPictureWidth, kPrinterPictureHeight, [trays](int x, int y) -> BYTE {
      const int right = kPrinterPictureWidth - 4;
      if (x < 4 || x > right || y < 26) return kKey;
      const bool side = x == 4 || x == right;
      if (y < 70) {
        if (side || y == 26 || y == 69) return kDark;
        if (y < 32) return kGrey;  // the output tray
        if (y > 44 && y < 50 && x > 14 && x < 70) return kBlack;  // the paper slot
        return kWhite;
      }
      const int band = (y - 70) / 20, row = (y - 70) % 20;
      if (band >= trays) return kKey;
      if (side || row == 19) return kDark;
      return row > 8 && row < 12 && std::abs(x - kPrinterPictureWidth / 2) < 12 ? kDark : kLight;  // the handle
    });
  }
  return p;
}

}  // namespace

std::vector<BYTE> PaletteDib(int w, int h, std::initializer_list<RGBQUAD> colours, const Painter& paint) {
  constexpr size_t kHeader = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  const size_t stride = (size_t(w) + 3) / 4 * 4;
  std::vector<BYTE> out(kHeader + stride * size_t(h));
  const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  std::memcpy(out.data(), &header, sizeof header);
  auto* table = reinterpret_cast<RGBQUAD*>(out.data() + sizeof header);
  size_t i = 0;
  for (const RGBQUAD& c : colours)
    if (i < 256) table[i++] = c;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[kHeader + size_t(h - 1 - y) * stride + size_t(x)] = paint(x, y);
  return out;
}

std::vector<ZeDataResource> BitmapResources(const std::vector<Picture>& pictures) {
  std::vector<ZeDataResource> r;
  for (const Picture& p : pictures)
    r.push_back({RT_BITMAP_ID, nullptr, p.id, p.bytes.data(), static_cast<DWORD>(p.bytes.size()), 0});
  return r;
}

const std::vector<ZeDataResource>& StrataPictures() {
  static const std::vector<Picture> pictures = Make();
  static const std::vector<ZeDataResource> resources = BitmapResources(pictures);
  return resources;
}

const ZeDataResource& StrataOverlayPicture() {
  static const std::vector<BYTE> bytes = [] {
    std::vector<BYTE> dib = Dib(100, 50, [](int x, int y) -> BYTE { return (x + y) % 8 == 0 ? kBlack : kWhite; });
    const LONG topDown = -50;
    std::memcpy(dib.data() + offsetof(BITMAPINFOHEADER, biHeight), &topDown, sizeof topDown);
    return dib;
  }();
  static const ZeDataResource resource{RT_BITMAP_ID, nullptr, 420, bytes.data(), static_cast<DWORD>(bytes.size()), 0};
  return resource;
}

}  // namespace ze::stratalang
