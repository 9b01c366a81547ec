/*
 * Chooses the printer picture for a model, a panel flag and a tray code, with the outlines that
 * belong on it, and sends a picture with its outlines to a dialog item. A table row holds the
 * picture ids of a group of models and a shift, so that one set of outlines serves pictures that
 * place the printer differently. A choice finds the row, turns the code into a slot, falls back to
 * slot 0 where the row has no picture, and moves copies of the outlines.
 */
#include "driver/common/controls/strata_printer_picture.h"

#include "driver/common/controls/region_control.h"

namespace {

using Polygon = std::vector<POINT>;

// The outlines of the model 20 pictures, which the other rows take moved
// to where their pictures draw the feeders.
const Polygon kPoint{{31, 34}};
const Polygon kFeeder{{24, 32}, {34, 32}, {34, 35}, {37, 38}, {45, 39}, {78, 42},
                      {78, 37}, {96, 37}, {100, 42}, {101, 71}, {28, 60}};
const Polygon kFeederOpen{{27, 32}, {34, 32}, {37, 38}, {76, 42}, {78, 37}, {97, 37}, {100, 42}, {101, 69},
                          {84, 77}, {37, 68}, {17, 70}, {6, 68},  {15, 66}, {8, 64},  {14, 54}, {30, 54}};
const Polygon kTray1{{36, 72}, {98, 83}, {99, 98}, {36, 85}};
const Polygon kTray2{{38, 95}, {99, 109}, {99, 127}, {39, 112}};
// Models 24 and 25 stack three lower trays in the same height.
const Polygon kSlim1{{36, 72}, {98, 83}, {99, 94}, {36, 83}};
const Polygon kSlim2{{37, 88}, {99, 99}, {99, 110}, {37, 99}};
const Polygon kSlim3{{38, 104}, {99, 115}, {99, 126}, {38, 115}};

struct Row {
  std::vector<int> models;  // empty: any model not in another row
  int flag;                 // -1 any, 0 clear, 1 set
  int pictures[6];          // codes 0, 1, 2, 8, 9, 10 (0: the code-0 picture)
  POINT shift;
  bool slim;
};

const Row kRows[] = {
    {{17}, 0, {411, 412, 0, 413, 414, 0}, {4, 2}, false},
    {{17}, 1, {401, 402, 0, 403, 404, 0}, {8, 0}, false},
    {{19}, -1, {321, 322, 0, 324, 325, 0}, {12, 4}, false},
    {{20}, -1, {391, 392, 0, 393, 394, 0}, {0, 0}, false},
    {{21, 23}, -1, {431, 432, 0, 433, 434, 0}, {16, 2}, false},
    {{22}, -1, {431, 432, 0, 433, 434, 0}, {20, 6}, false},
    {{24, 25}, -1, {441, 442, 443, 444, 445, 446}, {6, 0}, true},
    {{26, 27, 28, 29, 30, 31, 32}, -1, {452, 453, 0, 454, 455, 0}, {10, 6}, false},
    {{}, 0, {391, 392, 0, 393, 394, 0}, {2, 4}, false},
    {{}, 1, {321, 322, 0, 324, 325, 0}, {14, 2}, false},
};

// The last two rows list no model, so the loop cannot return them; they are reached by the indices
// 8 and 9, which must follow when a row is added or removed above them.
const Row& RowOf(int model, bool flag) {
  for (const Row& r : kRows) {
    bool listed = false;
    for (int m : r.models) listed = listed || m == model;
    if (listed && (r.flag < 0 || (r.flag == 1) == flag)) return r;
  }
  return flag ? kRows[9] : kRows[8];
}

Polygon Moved(const Polygon& p, POINT by) {
  Polygon out;
  for (const POINT& q : p) out.push_back({q.x + by.x, q.y + by.y});
  return out;
}

StrataPrinterPicture Make(const Row& row, int slot) {
  // Slots 0-2 the base picture with 0, 1, 2 trays, 3-5 the variant.
  const bool variant = slot >= 3;
  const int trays = slot % 3;
  StrataPrinterPicture p;
  p.bitmapId = row.pictures[slot];
  std::vector<const Polygon*> list{&kPoint, variant ? &kFeederOpen : &kFeeder};
  if (row.slim) list.insert(list.end(), {&kSlim1, &kSlim2, &kSlim3});
  else list.insert(list.end(), {&kTray1, &kTray2});
  // Keeps the point, the feeder, one base tray and the optional ones: slot 4 keeps 4 outlines.
  // Slots 2 and 5 need 5, which only the slim list has; in the other rows a picture id of 0 keeps
  // those slots from coming here.
  list.resize(size_t(3 + trays));
  for (const Polygon* q : list) p.regions.push_back(Moved(*q, row.shift));
  return p;
}

}  // namespace

StrataPrinterPicture ChooseStrataPrinterPicture(int modelId, bool operationPanel, int code) {
  const Row& row = RowOf(modelId, operationPanel);
  int slot;
  switch (code) {
    case 0: slot = 0; break;
    case 1: slot = 1; break;
    case 2: slot = 2; break;
    case 8: slot = 3; break;
    case 9: slot = 4; break;
    case 10: slot = 5; break;
    default: slot = 0;
  }
  // Code 10 on model 20 finds no picture in slot 5, so picture 391 is shown with the closed
  // feeder, not the variant 393.
  if (row.pictures[slot] == 0) slot = 0;
  return Make(row, slot);
}

std::vector<StrataPrinterPicture> AllStrataPrinterPictures() {
  std::vector<StrataPrinterPicture> all;
  for (const Row& r : kRows)
    for (int slot = 0; slot < 6; ++slot)
      if (r.pictures[slot]) all.push_back(Make(r, slot));
  return all;
}

BOOL SendPictureRegions(HWND page, HMODULE resources, int bitmapId, const std::vector<std::vector<POINT>>& polygons) {
  std::vector<HRGN> regions;
  for (const auto& points : polygons) regions.push_back(CreatePolygonRgn(points.data(), int(points.size()), WINDING));
  SendDlgItemMessageW(page, 150, RGN_SET_PICTURE, reinterpret_cast<WPARAM>(resources), bitmapId);
  // The array of handles is local, so it can be read only until this synchronous send returns.
  return SendDlgItemMessageW(page, 150, RGN_SET_REGIONS, regions.size(), reinterpret_cast<LPARAM>(regions.data())) != 0;
}
