/*
 * Builds and combines pixel sets, each kept as a top row and a list of span rows from there down.
 * Polygon and Ellipse take a pixel when its centre falls inside the shape, which FirstCentre
 * decides. Combine and AddRowSpan merge rows through CombineRow, whose output is again sorted and
 * disjoint, and Box relies on that order. Polygon, Ellipse and Combine finish with Trim, which
 * drops blank rows at both ends and moves top to match.
 */
#include "platform/ui/raster_region.h"

#include <algorithm>
#include <cmath>

namespace ze::ui::raster {
namespace {

constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;

// An unknown mode falls to the default and keeps a's pixels.
bool Keep(int mode, bool a, bool b) {
  switch (mode) {
    case kRgnAnd: return a && b;
    case kRgnOr: return a || b;
    case kRgnXor: return a != b;
    case kRgnDiff: return a && !b;
    default: return a;
  }
}

// Cuts the row at every span end of either input, so between two neighbouring edges membership
// can't change and one test settles the whole piece. With a = [0, 10), b = [4, 6) and kRgnDiff the
// edges are 0, 4, 6, 10 and the result is [0, 4), [6, 10). A null row counts as blank.
std::vector<Span> CombineRow(const std::vector<Span>* a, const std::vector<Span>* b, int mode) {
  static const std::vector<Span> none;
  const auto& ra = a ? *a : none;
  const auto& rb = b ? *b : none;
  std::vector<int> edges;
  for (const auto& s : ra) edges.push_back(s.first), edges.push_back(s.second);
  for (const auto& s : rb) edges.push_back(s.first), edges.push_back(s.second);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const int x = edges[i];
    while (ia < ra.size() && ra[ia].second <= x) ++ia;
    while (ib < rb.size() && rb[ib].second <= x) ++ib;
    const bool inA = ia < ra.size() && ra[ia].first <= x;
    const bool inB = ib < rb.size() && rb[ib].first <= x;
    if (!Keep(mode, inA, inB)) continue;
    // Pieces that touch are joined, so [0, 4) or [4, 8) gives the one span [0, 8); Kind needs this
    // to see a full row as a single span.
    if (!out.empty() && out.back().second == x) out.back().second = edges[i + 1];
    else out.push_back({x, edges[i + 1]});
  }
  return out;
}

// First pixel whose centre is at or right of x.
int FirstCentre(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

}  // namespace

PixelSet PixelSet::Rect(int left, int top, int right, int bottom) {
  PixelSet p;
  if (right <= left || bottom <= top) return p;
  p.top = top;
  p.rows.assign(static_cast<size_t>(bottom - top), std::vector<Span>{{left, right}});
  return p;
}

PixelSet PixelSet::Polygon(const POINT* points, int count, bool winding) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; points && i < count; ++i) v.push_back({double(points[i].x), double(points[i].y)});
  return Polygon(v, winding);
}

PixelSet PixelSet::Polygon(const std::vector<std::pair<double, double>>& v, bool winding) {
  PixelSet p;
  if (v.size() < 3) return p;
  double lo = v[0].second, hi = v[0].second;
  for (const auto& q : v) lo = std::min(lo, q.second), hi = std::max(hi, q.second);
  // Takes the rows whose centre lies in [lo, hi): for 0 to 4 these are rows 0 to 3.
  const int y0 = FirstCentre(lo), y1 = FirstCentre(hi);
  p.top = y0;
  p.rows.resize(static_cast<size_t>(std::max(0, y1 - y0)));
  std::vector<std::pair<double, int>> crossings;
  for (int y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < v.size(); ++i) {
      const auto& a = v[i];
      const auto& b = v[(i + 1) % v.size()];
      // A level edge has no single crossing with a centre line, and would divide by zero below.
      if (a.second == b.second) continue;
      const bool down = a.second < b.second;
      const double ya = down ? a.second : b.second, yb = down ? b.second : a.second;
      // The end yb is left out, so a centre line through a vertex where the outline runs on
      // downward counts one crossing, not two.
      if (yc < ya || yc >= yb) continue;
      const double x = a.first + (yc - a.second) * (b.first - a.first) / (b.second - a.second);
      crossings.push_back({x, down ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    auto& row = p.rows[static_cast<size_t>(y - y0)];
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      // The winding rule sums edge directions, the alternate rule counts crossings. Two nested
      // outlines drawn the same way reach 2, which is inside for winding and outside for
      // alternate.
      count += winding ? crossings[i].second : 1;
      const bool inside = winding ? count != 0 : (count & 1) != 0;
      if (!inside) continue;
      const int x0 = FirstCentre(crossings[i].first), x1 = FirstCentre(crossings[i + 1].first);
      if (x1 <= x0) continue;
      // Crossings are sorted, so only the last span can touch or overlap the new one; merging the
      // two keeps the row disjoint.
      if (!row.empty() && row.back().second >= x0) row.back().second = std::max(row.back().second, x1);
      else row.push_back({x0, x1});
    }
  }
  p.Trim();
  return p;
}

PixelSet PixelSet::Ellipse(int left, int top, int right, int bottom) {
  PixelSet p;
  if (right <= left || bottom <= top) return p;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  p.top = top;
  p.rows.resize(static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) {
    const double t = (y + 0.5 - cy) / ry;
    if (t * t > 1) continue;
    // Half the chord at this row's centre. For a 4 x 4 box at 0, row 0 has t = -0.75 and half
    // about 1.32, giving [1, 3); row 1 has t = -0.25 and gives the full [0, 4).
    const double half = rx * std::sqrt(1 - t * t);
    const int x0 = FirstCentre(cx - half), x1 = FirstCentre(cx + half);
    if (x1 > x0) p.rows[static_cast<size_t>(y - top)].push_back({x0, x1});
  }
  p.Trim();
  return p;
}

PixelSet PixelSet::Combine(const PixelSet& a, const PixelSet& b, int mode) {
  if (mode == kRgnCopy) return a;
  PixelSet out;
  const bool ea = a.Empty(), eb = b.Empty();
  if (ea && eb) return out;
  // An empty operand's top is ignored; otherwise it could stretch the result over blank rows.
  const int top = ea ? b.top : eb ? a.top : std::min(a.top, b.top);
  const int bottom = ea ? b.top + int(b.rows.size())
                        : eb ? a.top + int(a.rows.size())
                             : std::max(a.top + int(a.rows.size()), b.top + int(b.rows.size()));
  out.top = top;
  out.rows.resize(static_cast<size_t>(bottom - top));
  auto rowOf = [](const PixelSet& s, int y) -> const std::vector<Span>* {
    if (y < s.top || y >= s.top + int(s.rows.size())) return nullptr;
    return &s.rows[static_cast<size_t>(y - s.top)];
  };
  for (int y = top; y < bottom; ++y) out.rows[static_cast<size_t>(y - top)] = CombineRow(rowOf(a, y), rowOf(b, y), mode);
  out.Trim();
  return out;
}

bool PixelSet::Empty() const {
  for (const auto& r : rows)
    if (!r.empty()) return false;
  return true;
}

RECT PixelSet::Box() const {
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    const LONG y = top + static_cast<LONG>(i);
    if (!any) box = {rows[i].front().first, y, rows[i].back().second, y + 1}, any = true;
    box.left = std::min<LONG>(box.left, rows[i].front().first);
    box.right = std::max<LONG>(box.right, rows[i].back().second);
    box.bottom = y + 1;
  }
  return box;
}

bool PixelSet::Contains(int x, int y) const {
  if (y < top || y >= top + int(rows.size())) return false;
  for (const auto& s : rows[static_cast<size_t>(y - top)])
    if (x >= s.first && x < s.second) return true;
  return false;
}

void PixelSet::Offset(int dx, int dy) {
  top += dy;
  for (auto& r : rows)
    for (auto& s : r) s.first += dx, s.second += dx;
}

void PixelSet::AddRowSpan(int y, int x0, int x1) {
  if (x1 <= x0) return;
  if (rows.empty()) top = y;
  if (y < top) {
    // Blank rows fill the gap so that index i stays row top + i: with top 5, adding row 3 inserts
    // two.
    rows.insert(rows.begin(), static_cast<size_t>(top - y), {});
    top = y;
  }
  if (y >= top + int(rows.size())) rows.resize(static_cast<size_t>(y - top + 1));
  auto& row = rows[static_cast<size_t>(y - top)];
  std::vector<Span> add{{x0, x1}};
  row = CombineRow(&row, &add, kRgnOr);
}

int PixelSet::Kind() const {
  if (Empty()) return 1;
  const RECT b = Box();
  for (int y = b.top; y < b.bottom; ++y) {
    const auto& r = rows[static_cast<size_t>(y - top)];
    // A blank row inside the box fails here too, so two rectangles with a gap between them
    // vertically are complex.
    if (r.size() != 1 || r[0].first != b.left || r[0].second != b.right) return 3;
  }
  return 2;
}

void PixelSet::Trim() {
  size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  if (first == rows.size()) {
    rows.clear();
    top = 0;
    return;
  }
  size_t last = rows.size();
  while (last > first && rows[last - 1].empty()) --last;
  // The tail goes first: erasing the front would shift the rows and make last wrong.
  rows.erase(rows.begin() + static_cast<long>(last), rows.end());
  rows.erase(rows.begin(), rows.begin() + static_cast<long>(first));
  top += static_cast<int>(first);
}

}  // namespace ze::ui::raster
