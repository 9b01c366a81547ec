/*
 * Chooses the printer picture for a model and its options, together with its clickable outlines,
 * and hands both to the picture control. A table row found by model and panel flag gives the
 * picture numbers and region counts by option code and names an outline set; the sets are built
 * once and then only read. XpsChoosePrinterPicture joins row and set without touching a window,
 * and SetPrinterPictureRegions turns the polygons into GDI regions and sends them.
 */
#include "xpsplugin/controls/xps_printer_picture.h"

#include <algorithm>
#include <initializer_list>

#include "driver/common/controls/region_control.h"
#include "platform/ui/raster_dc.h"

namespace {

constexpr int kPictureItem = 150;
constexpr DWORD kOperationPanel = 0x8000000;

// One outline set: the first feeder (and its other outline) and up to
// three trays from the top; 3- to 5-region pictures start with a single
// point no click can hit.
struct OutlineSet {
  std::vector<POINT> feeder, feederOther, trays[3];
  bool twoRegions;  // the feeder and one tray, no point
};

std::vector<POINT> Moved(std::initializer_list<POINT> points, int dx, int dy) {
  std::vector<POINT> out;
  for (POINT p : points) out.push_back({p.x + dx, p.y + dy});
  return out;
}

// The outlines of our pictures: every model family draws its printer a
// little apart, so each set is the base drawing at its own place.
OutlineSet Outlines(int dx, int dy, bool twoRegions, bool sameOther = false) {
  OutlineSet s;
  s.twoRegions = twoRegions;
  s.feeder = Moved({{36, 36}, {109, 45}, {109, 69}, {38, 59}}, dx, dy);
  // With sameOther both outlines are alike, so a variant picture keeps the clickable shape of its
  // base.
  s.feederOther = sameOther ? s.feeder
                            : Moved({{37, 36}, {109, 45}, {108, 65}, {100, 73}, {86, 70}, {78, 75}, {70, 74}, {64, 78},
                                     {57, 77}, {65, 70}, {39, 67}, {28, 73}, {22, 70}, {28, 66}, {25, 63}, {28, 59},
                                     {27, 56}, {37, 51}},
                                    dx, dy);
  s.trays[0] = Moved({{41, 66}, {106, 76}, {106, 86}, {41, 75}}, dx, dy);
  s.trays[1] = Moved({{43, 83}, {106, 94}, {106, 108}, {43, 97}}, dx, dy);
  s.trays[2] = Moved({{44, 105}, {105, 116}, {105, 129}, {44, 118}}, dx, dy);
  return s;
}

// These index the vector in SetOf. kSets is the count and has to stay last, and a new name needs
// its own line there, or its outlines stay empty.
enum Set { k3, k5, k6, k7, k8, k4, k17, k19, k20, k21, k22, k23, k24, kSmall, kWide, kDefault, kSets };

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const OutlineSet& SetOf(int set) {
  static const std::vector<OutlineSet> sets = [] {
    std::vector<OutlineSet> v(kSets);
    v[k3] = Outlines(-2, 0, false);
    v[k5] = Outlines(-1, 1, false);
    v[k6] = Outlines(0, 0, false);
    v[k7] = Outlines(2, -1, false);
    v[k8] = Outlines(3, 1, false);
    v[k4] = Outlines(1, 2, true);
    v[k17] = Outlines(-3, 2, false);
    v[k19] = Outlines(4, 0, false);
    v[k20] = Outlines(5, 1, false);
    v[k21] = Outlines(-4, -1, false);
    v[k22] = Outlines(-5, 0, false, true);
    v[k23] = Outlines(2, 3, true);
    v[k24] = Outlines(3, 3, true);
    v[kSmall] = Outlines(6, -2, false);
    v[kWide] = Outlines(-6, 2, false);
    v[kDefault] = Outlines(1, -2, false);
    return v;
  }();
  return sets[static_cast<size_t>(set)];
}

// Flag: -1 any, 0 clear, 1 set. Columns: option codes 0, 1, 2, 8, 9, 10.
struct Row {
  // An initializer_list does not own its elements: those of kRows live as long as the table, but a
  // Row built inside a function must not be returned from it.
  std::initializer_list<int> models;  // empty: any other model
  int flag;
  int ids[6];
  // Counts the leading point and the feeder too, so 3 means one tray and 5 means three.
  int counts[6];
  int set;
};

// The first row that fits wins, so the two rows without models have to stay last. A number
// repeated within a row means that the option code shows the same picture again.
const Row kRows[] = {
    {{3}, -1, {301, 302, 303, 311, 312, 313}, {3, 4, 5, 3, 4, 5}, k3},
    {{5}, -1, {301, 302, 303, 311, 312, 313}, {3, 4, 5, 3, 4, 5}, k5},
    {{6}, -1, {301, 302, 303, 311, 312, 313}, {3, 4, 5, 3, 4, 5}, k6},
    {{7}, -1, {440, 441, 442, 443, 444, 445}, {3, 4, 5, 3, 4, 5}, k7},
    {{8}, -1, {446, 447, 448, 449, 450, 451}, {3, 4, 5, 3, 4, 5}, k8},
    {{4}, -1, {301, 301, 301, 311, 301, 301}, {2, 2, 2, 2, 2, 2}, k4},
    {{17}, 0, {411, 412, 411, 413, 414, 411}, {3, 4, 3, 3, 4, 3}, k17},
    {{17}, 1, {401, 402, 401, 403, 404, 401}, {3, 4, 3, 3, 4, 3}, k17},
    {{19}, -1, {321, 322, 321, 324, 325, 321}, {3, 4, 3, 3, 4, 3}, k19},
    {{20}, -1, {391, 392, 391, 393, 394, 391}, {3, 4, 3, 3, 4, 3}, k20},
    {{21}, -1, {431, 432, 431, 433, 434, 431}, {3, 4, 3, 3, 4, 3}, k21},
    {{22}, -1, {431, 432, 431, 433, 434, 431}, {3, 4, 3, 3, 4, 3}, k22},
    {{23}, -1, {321, 321, 321, 324, 321, 321}, {2, 2, 2, 2, 2, 2}, k23},
    {{24}, -1, {321, 321, 321, 324, 321, 321}, {2, 2, 2, 2, 2, 2}, k24},
    {{26, 27, 28, 29, 33, 34, 35, 51, 52, 53, 54, 55, 56, 57}, -1, {452, 453, 452, 454, 455, 452}, {3, 4, 3, 3, 4, 3},
     kSmall},
    {{36, 58, 61, 63}, -1, {456, 457, 456, 458, 459, 456}, {3, 4, 3, 3, 4, 3}, kWide},
    {{37, 38, 59, 64}, -1, {460, 461, 460, 462, 463, 460}, {3, 4, 3, 3, 4, 3}, kWide},
    {{39, 40, 60, 62, 65}, -1, {464, 465, 464, 466, 467, 464}, {3, 4, 3, 3, 4, 3}, kWide},
    {{}, 0, {391, 392, 391, 393, 394, 391}, {3, 4, 3, 3, 4, 3}, kDefault},
    {{}, 1, {321, 322, 321, 324, 325, 321}, {3, 4, 3, 3, 4, 3}, kDefault},
};

const Row& RowFor(int model, bool panel) {
  for (const Row& r : kRows) {
    const bool named = std::find(r.models.begin(), r.models.end(), model) != r.models.end();
    const bool other = r.models.size() == 0;
    if (other) {
      // Reached only when no named row took the model.
      if (r.flag == (panel ? 1 : 0)) return r;
      continue;
    }
    // Naming the model is not enough where a row asks for a panel state: model 17 starts at
    // picture 411 without the panel and at 401 with it.
    if (named && (r.flag < 0 || r.flag == (panel ? 1 : 0))) return r;
  }
  return kRows[sizeof kRows / sizeof kRows[0] - 1];
}

// Codes 8, 9 and 10 land exactly three columns behind 0, 1 and 2; XpsChoosePrinterPicture relies
// on that when it compares with column - 3.
int Column(int code) {
  switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 8: return 3;
    case 9: return 4;
    case 10: return 5;
    default: return 0;
  }
}

}  // namespace

XpsPrinterPicture XpsChoosePrinterPicture(int modelId, bool panel, int optionCode) {
  const Row& row = RowFor(modelId, panel);
  const int column = Column(optionCode);
  const OutlineSet& s = SetOf(row.set);
  const bool other = column >= 3;
  XpsPrinterPicture p;
  p.pictureId = row.ids[column];
  const int count = row.counts[column];
  // The other outline only where the variant picture is shown: a column
  // that repeats its base picture keeps the base outline.
  const bool otherOutline = other && row.ids[column] != row.ids[column - 3];
  // Here the feeder is region 0 and the row's count is not used. In the other pictures the point
  // takes place 0 and the feeder is region 1.
  if (s.twoRegions) {
    p.regions.push_back(otherOutline ? s.feederOther : s.feeder);
    p.regions.push_back(s.trays[0]);
  } else {
    p.regions.push_back({{20, 20}});
    p.regions.push_back(otherOutline ? s.feederOther : s.feeder);
    // Model 3 with code 9 is column 4: picture 312 and count 4, so the point, the other feeder
    // outline (312 is not 302) and two trays. Model 17 with code 10 repeats 411, keeps the base
    // outline and has one tray.
    for (int t = 0; t < count - 2; ++t) p.regions.push_back(s.trays[t]);
  }
  return p;
}

void SetPrinterPictureRegions(HWND page, int optionCode, const XpsSheetState* state) {
  if (!page || !state) return;
  const XpsPrinterPicture p = XpsChoosePrinterPicture(state->modelCaps.modelId.get(),
                                                      (state->modelCaps.flags.get() & kOperationPanel) != 0, optionCode);
  std::vector<HRGN> regions;
  for (const auto& polygon : p.regions)
    regions.push_back(CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), WINDING));
  SendDlgItemMessageW(page, kPictureItem, RGN_SET_PICTURE, reinterpret_cast<WPARAM>(state->dialogModule), p.pictureId);
  // The array of handles is gone once this function returns, so the control can use its address
  // during the call only. The regions are not deleted here, because they now belong to the
  // control.
  SendDlgItemMessageW(page, kPictureItem, RGN_SET_REGIONS, regions.size(), reinterpret_cast<LPARAM>(regions.data()));
}
