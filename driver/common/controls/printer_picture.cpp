#include "driver/common/controls/printer_picture.h"

#include "driver/common/controls/region_control.h"

namespace {

// The tray outlines of the printer pictures; 6, 14 and 21 are single
// points that cover nothing.
const std::vector<std::vector<int>> kPolygons = {
    {34, 45, 68, 51, 69, 53, 76, 55, 77, 53, 113, 59, 113, 87, 36, 72},
    {36, 73, 114, 88, 114, 103, 91, 99, 91, 96, 60, 89, 60, 92, 37, 87},
    {39, 97, 113, 113, 113, 129, 91, 124, 91, 121, 64, 114, 64, 117, 38, 111},
    {41, 97, 92, 107, 92, 122, 41, 111},
    {34, 45, 114, 59, 114, 85, 105, 97, 81, 93, 75, 98, 64, 96, 57, 102, 19, 93, 25, 87, 19, 87, 19, 84, 24, 81, 24, 77,
     28, 75, 28, 70, 34, 70},
    {0, 0},
    {41, 29, 83, 33, 83, 50, 41, 44},
    {45, 58, 87, 65, 87, 76, 45, 69},
    {45, 69, 87, 77, 87, 88, 45, 80},
    {45, 80, 87, 88, 87, 101, 45, 91},
    {45, 91, 87, 101, 87, 112, 45, 101},
    {45, 101, 87, 112, 87, 124, 45, 112},
    {36, 28, 49, 28, 51, 30, 83, 33, 83, 49, 41, 44, 32, 33, 41, 33},
    {31, 34},
    {145, 26, 149, 23, 151, 24, 162, 19, 163, 20, 153, 26, 157, 30, 169, 24, 169, 27, 159, 31, 159, 34, 145, 41},
    {77, 62, 143, 62, 143, 73, 123, 74, 98, 74, 77, 73},
    {77, 73, 98, 74, 123, 74, 143, 73, 143, 83, 130, 85, 121, 84, 77, 84},
    {77, 84, 121, 84, 130, 85, 143, 83, 142, 94, 140, 95, 82, 95, 78, 94},
    {78, 94, 82, 95, 140, 95, 142, 94, 141, 105, 137, 105, 84, 105, 78, 104},
    {78, 104, 84, 105, 137, 105, 141, 105, 141, 113, 139, 114, 81, 114, 79, 113},
    {46, 43},
    {43, 28, 107, 39, 105, 64, 45, 50},
    {47, 60, 104, 77, 104, 87, 47, 68},
    {48, 78, 102, 96, 102, 108, 48, 87},
    {49, 97, 100, 117, 100, 127, 49, 105},
    {42, 28, 108, 39, 105, 62, 96, 68, 78, 65, 70, 66, 54, 59, 37, 64, 27, 60, 39, 55, 28, 53, 34, 45, 42, 43},
    {49, 31, 110, 43, 108, 69, 53, 54},
    {54, 63, 106, 80, 106, 93, 54, 74},
    {56, 82, 104, 100, 104, 110, 56, 91},
    {57, 99, 103, 118, 103, 126, 57, 106},
    {49, 31, 109, 44, 108, 68, 97, 77, 81, 72, 76, 73, 58, 66, 45, 72, 36, 68, 47, 63, 36, 59, 42, 51, 49, 48, 49, 31},
};

struct Family {
  int id;
  int maxTrays;
  int first, firstOpen, second;  // the first two regions
  std::vector<int> trays;        // one region per optional tray
  int picture, pictureOpen;      // + n
  int autoPolygon;
  int base;                      // the picture of an option word out of range
};

const Family kFamilies[] = {
    {0, 2, 1, 5, 2, {3, 4}, 321, 324, 6, 321},
    {2, 4, 7, 13, 8, {9, 10, 11, 12}, 380, 385, 14, 380},
    {3, 4, 15, 15, 16, {17, 18, 19, 20}, 301, 311, 21, 301},
    {5, 4, 15, 15, 16, {17, 18, 19, 20}, 411, 421, 21, 411},
    {6, 2, 22, 26, 23, {24, 25}, 431, 434, 6, 431},
    {7, 2, 27, 31, 28, {29, 30}, 437, 440, 6, 437},
};
const Family kOther = {-1, 4, 15, 15, 16, {17, 18, 19, 20}, 301, 311, 21, 300};

const Family& FamilyOf(int id) {
  for (const auto& f : kFamilies)
    if (f.id == id) return f;
  return kOther;
}

}  // namespace

PrinterPictureChoice ChoosePrinterPicture(int family, unsigned option, bool hasAuto, bool hasManual,
                                          bool deviceOption) {
  const Family& f = FamilyOf(family);
  unsigned n = option & 7;
  bool open = (option & 8) != 0;
  PrinterPictureChoice c;
  const bool valid = (option & ~0xFu) == 0 && int(n) <= f.maxTrays;
  if (!valid) n = 0, open = false;
  if (hasAuto) c.polygons.push_back(f.autoPolygon);
  c.polygons.push_back(open ? f.firstOpen : f.first);
  c.polygons.push_back(f.second);
  for (unsigned i = 0; i < n; ++i) c.polygons.push_back(f.trays[i]);
  const bool fiveOrOther = f.id == 5 || f.id == -1;
  // Without a manual feed the leading automatic region takes the last one's place.
  if (fiveOrOther && hasAuto && !hasManual) c.polygons.pop_back();
  if (!valid) {
    c.pictureId = f.base;
    return c;
  }
  c.pictureId = (open ? f.pictureOpen : f.picture) + int(n);
  if (fiveOrOther && deviceOption && (n == 1 || n == 3 || n == 4)) {
    static const int five[2][3] = {{417, 418, 416}, {427, 428, 426}};
    static const int other[2][3] = {{307, 308, 306}, {317, 318, 316}};
    const int k = n == 1 ? 0 : n == 3 ? 1 : 2;
    c.pictureId = (f.id == 5 ? five : other)[open ? 1 : 0][k];
  }
  return c;
}

std::vector<POINT> PrinterPicturePolygon(int polygon) {
  std::vector<POINT> points;
  if (polygon < 1 || polygon > int(kPolygons.size())) return points;
  const auto& p = kPolygons[size_t(polygon - 1)];
  for (size_t i = 0; i + 1 < p.size(); i += 2) points.push_back({p[i], p[i + 1]});
  return points;
}

int PrinterPictureIdFor(int family, int t, bool deviceOption) {
  switch (family) {
    case 0: return 320 + t;
    case 2: return 379 + t;
    case 3: return 300 + t;
    case 5:
      if (!deviceOption) return 410 + t;
      return t == 1 ? 411 : t == 2 ? 417 : t == 3 ? 413 : t == 4 ? 418 : 416;
    case 6: return 430 + t;
    case 7: return 436 + t;
    default:
      if (!deviceOption) return 300 + t;
      return t == 1 ? 301 : t == 2 ? 307 : t == 3 ? 303 : t == 4 ? 308 : 306;
  }
}

BOOL SendPrinterPictureRegions(HWND page, HMODULE resources, const PrinterPictureChoice& choice) {
  std::vector<HRGN> regions;
  for (int polygon : choice.polygons) {
    const std::vector<POINT> points = PrinterPicturePolygon(polygon);
    regions.push_back(CreatePolygonRgn(points.data(), int(points.size()), WINDING));
  }
  SendDlgItemMessageW(page, 150, RGN_SET_PICTURE, reinterpret_cast<WPARAM>(resources), choice.pictureId);
  return SendDlgItemMessageW(page, 150, RGN_SET_REGIONS, regions.size(), reinterpret_cast<LPARAM>(regions.data())) != 0;
}
