#include "standins/xpslang/xps_pictures.h"

#include <cstdlib>
#include <functional>
#include <utility>

#include "standins/stratalang/strata_pictures.h"

namespace ze::xpslang {
namespace {

// Index 0 magenta (transparent), then the few inks the pictures use.
enum : BYTE { kKey = 0, kWhite, kBlack, kGrey, kLight, kDark, kRed, kGreen, kBlue };

using ze::stratalang::Picture;

std::vector<BYTE> Dib(int w, int h, const std::function<BYTE(int x, int y)>& paint) {
  return ze::stratalang::PaletteDib(w, h,
                                    {{255, 0, 255, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0},
                                     {200, 200, 200, 0}, {70, 70, 70, 0}, {40, 40, 210, 0}, {60, 170, 60, 0},
                                     {200, 80, 0, 0}},
                                    paint);
}

using Polygon = std::vector<std::pair<int, int>>;

// Even-odd test at the pixel's centre.
bool Inside(const Polygon& p, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const double xi = p[i].first, yi = p[i].second, xj = p[j].first, yj = p[j].second;
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// The printer drawing the plug-in's tray outlines are fitted to: the body,
// the first feeder (plain, or with the other outline of the variant
// pictures) and one to three trays below it.
const Polygon kFeeder = {{36, 36}, {109, 45}, {109, 69}, {38, 59}};
const Polygon kFeederOther = {{37, 36}, {109, 45}, {108, 65}, {100, 73}, {86, 70}, {78, 75},
                              {70, 74}, {64, 78},  {57, 77},  {65, 70},  {39, 67}, {28, 73},
                              {22, 70}, {28, 66},  {25, 63},  {28, 59},  {27, 56}, {37, 51}};
const Polygon kTrays[3] = {{{41, 66}, {106, 76}, {106, 86}, {41, 75}},
                           {{43, 83}, {106, 94}, {106, 108}, {43, 97}},
                           {{44, 105}, {105, 116}, {105, 129}, {44, 118}}};

std::vector<BYTE> PrinterPicture(int trays, bool other) {
  return Dib(kPrinterPictureSize, kPrinterPictureSize, [=](int x, int y) -> BYTE {
    if (Inside(other ? kFeederOther : kFeeder, x, y)) return kWhite;
    for (int t = 0; t < trays; ++t)
      if (Inside(kTrays[t], x, y)) return kGrey;
    const int bottom = 70 + 22 * trays;
    if (x >= 16 && x <= 124 && y >= 20 && y <= bottom) return (y < 26 || x == 16 || x == 124) ? kDark : kLight;
    return kKey;
  });
}

std::vector<Picture> Make() {
  std::vector<Picture> p;
  // The rows of the printer picture table: base pictures with one, two
  // and three trays, and their variants with the other feeder outline.
  struct Family {
    UINT base, two, three, other, otherTwo, otherThree;
  };
  const Family families[] = {{301, 302, 303, 311, 312, 313}, {440, 441, 442, 443, 444, 445},
                             {446, 447, 448, 449, 450, 451}, {321, 322, 0, 324, 325, 0},
                             {391, 392, 0, 393, 394, 0},     {401, 402, 0, 403, 404, 0},
                             {411, 412, 0, 413, 414, 0},     {431, 432, 0, 433, 434, 0},
                             {452, 453, 0, 454, 455, 0},     {456, 457, 0, 458, 459, 0},
                             {460, 461, 0, 462, 463, 0},     {464, 465, 0, 466, 467, 0}};
  for (const Family& f : families) {
    const UINT ids[6] = {f.base, f.two, f.three, f.other, f.otherTwo, f.otherThree};
    for (int i = 0; i < 6; ++i)
      if (ids[i]) p.push_back({ids[i], PrinterPicture(i % 3 + 1, i >= 3)});
  }
  // The setting conflict dialog's warning: a triangle with a bar.
  p.push_back({294, Dib(32, 32, [](int x, int y) -> BYTE {
                 const bool inside = y >= 2 && y <= 29 && 2 * std::abs(x - 16) <= y - 1;
                 if (!inside) return kKey;
                 return (x >= 15 && x <= 16 && ((y >= 10 && y <= 21) || (y >= 24 && y <= 26))) ? kBlack : kRed;
               })});
  return p;
}

}  // namespace

const std::vector<ZeDataResource>& XpsPictures() {
  static const std::vector<Picture> own = Make();
  static const std::vector<ZeDataResource> resources = [] {
    std::vector<ZeDataResource> r = ze::stratalang::BitmapResources(own);
    // The layout and watermark previews draw what the Strata module's do,
    // from the same pictures: the page samples and the sheet pieces; so do
    // the pages: qualities, samples, slider ends, black finish, duplex,
    // orientation, the link's and the maker's logos and the overlay arrows.
    const auto shared = [](UINT id) {
      return (id >= 340 && id <= 371) || (id >= 601 && id <= 637) || (id >= 15 && id <= 25) || id == 200 ||
             id == 210 || id == 221 || id == 292 || id == 293 || (id >= 120 && id <= 122) || (id >= 130 && id <= 133) ||
             id == 330 || id == 331 || id == 290 || id == 291 || id == 1;
    };
    for (const ZeDataResource& s : ze::stratalang::StrataPictures())
      if (shared(s.id)) r.push_back(s);
    return r;
  }();
  return resources;
}

}  // namespace ze::xpslang
