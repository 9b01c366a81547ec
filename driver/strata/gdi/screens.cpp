/*
 * Generates halftone cells from a rotated dot grid, keeps them as static built-in sets and shapes
 * copies of them for a device. Spot ranks become thresholds or two-bit classes in four rows, one
 * of which is picked by resolution and flags; the builders then turn its cells and apply tone
 * curves. The mono threshold matrix takes its own path, from the device's screenTable through
 * devmode brightness and contrast. Built-in sets point into static storage and must not be freed,
 * while built sets own heap buffers that FreeScreenSet releases. The phase is set after building,
 * because building copies the source's phase.
 */
#include "driver/strata/gdi/screens.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "driver/common/gdi/threshold_matrix.h"
#include "driver/strata/gdi/pdev.h"
#include "platform/memory/memory.h"

namespace {

// The built-in cells are clustered dots: each cell's rank by a spot
// function (distance to the nearest dot centre of a grid turned by `angle`
// with `period` pixels between dots) gives its threshold (or class), so the
// dots grow from their centres as the ink level rises.
std::vector<DWORD> SpotRanks(DWORD w, DWORD h, double angle, double period) {
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<double> spot(n);
  const double c = std::cos(angle), s = std::sin(angle);
  for (DWORD y = 0; y < h; ++y)
    for (DWORD x = 0; x < w; ++x) {
      const double u = (x + 0.5) * c + (y + 0.5) * s, v = -(x + 0.5) * s + (y + 0.5) * c;
      // The fraction minus 0.5 is the offset from the dot centre in periods: u = 9 with a period
      // of 7.2 is 1.25 periods, so du is -0.25.
      const double du = u / period - std::floor(u / period) - 0.5, dv = v / period - std::floor(v / period) - 0.5;
      // std::sort does not keep the order of equal keys, so a tiny term growing with the cell
      // index decides between cells at the same distance. Each cell thus gets its own rank, 0
      // being the closest to a centre.
      spot[static_cast<size_t>(y) * w + x] = du * du + dv * dv + 1e-7 * (static_cast<double>(y) * w + x);
    }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spot[a] < spot[b]; });
  std::vector<DWORD> rank(n);
  for (size_t i = 0; i < n; ++i) rank[order[i]] = static_cast<DWORD>(i);
  return rank;
}

std::vector<BYTE> Thresholds(DWORD w, DWORD h, double angle, double period) {
  const std::vector<DWORD> rank = SpotRanks(w, h, angle, period);
  std::vector<BYTE> cells(rank.size());
  const size_t n = rank.size();
  // Thresholds span 1 .. 255, never 0: of 256 cells rank 0 gives 1, rank 128 gives 1 + 32512 / 255
  // = 128 and rank 255 gives 255. A lone cell gets 1 without a division by zero.
  for (size_t i = 0; i < n; ++i) cells[i] = static_cast<BYTE>(1 + (n > 1 ? rank[i] * 254 / (n - 1) : 0));
  return cells;
}

std::vector<BYTE> Classes(DWORD w, DWORD h, double angle, double period, DWORD inUse) {
  const std::vector<DWORD> rank = SpotRanks(w, h, angle, period);
  std::vector<BYTE> cells(rank.size());
  // Classes share the cells as evenly as they divide: 2704 cells and 104 classes make 26 each, so
  // rank 25 is class 0 and rank 2703 is class 103.
  for (size_t i = 0; i < rank.size(); ++i) cells[i] = static_cast<BYTE>(rank[i] * inUse / rank.size());
  return cells;
}

// Level v of class c: 0 at level 0, 3 at 255, never falling with the level;
// the lower classes reach each output first.
std::vector<BYTE> LevelTable(DWORD classCount) {
  // One level's outputs lie side by side. With 128 classes, level 1 gives class 0 an output of 1
  // (32769 / 32640) but class 1 still 0 (32514 / 32640); at level 85 every class stands at 1.
  std::vector<BYTE> t(256 * classCount);
  for (DWORD v = 0; v < 256; ++v)
    for (DWORD c = 0; c < classCount; ++c)
      t[v * classCount + c] =
          static_cast<BYTE>(std::min<DWORD>(3, (v * 3 * classCount + (classCount - 1 - c) * 255) / (255 * classCount)));
  return t;
}

ThresholdSource MakeSource(SHORT size, const std::vector<BYTE>& cells) {
  ThresholdSource s{};
  s.width = s.height = size;
  for (int i = 0; i < 256; ++i) s.curve[i] = static_cast<BYTE>(i);
  s.cells = cells.data();
  return s;
}

const std::vector<BYTE>& Cells16() {
  static const std::vector<BYTE> c = [] {
    std::vector<BYTE> v = Thresholds(16, 16, 0.785398, 5.657);
    const BYTE first[16] = {45, 137, 195, 255, 232, 168, 101, 1, 21, 123, 183, 251, 213, 155, 79, 1};
    std::memcpy(v.data(), first, 16);
    return v;
  }();
  return c;
}
const std::vector<BYTE>& Cells32() {
  static const std::vector<BYTE> c = [] {
    std::vector<BYTE> v = Thresholds(32, 32, 0.785398, 5.657);
    const BYTE first[16] = {92, 125, 136, 189, 185, 153, 131, 97, 91, 124, 135, 188, 184, 151, 129, 96};
    std::memcpy(v.data(), first, 16);
    std::memcpy(v.data() + 16, first, 16);
    return v;
  }();
  return c;
}

struct PlaneData {
  std::vector<BYTE> cells, levels;
};

ScreenPlane PlaneOf(DWORD w, DWORD h, PlaneData& d, DWORD classCount) {
  ScreenPlane p{};
  p.width = w;
  p.height = h;
  p.rowBytes = w;
  p.cells = d.cells.data();
  if (classCount) {
    p.levelTable = d.levels.data();
    p.levelBits = 8;
    p.classCount = classCount;
  }
  return p;
}

// The planes point into data, entries 0 to 3 for colour and 4 for mono K, so a BuiltIn must not be
// copied: the copy's planes would still use the first one's cells.
struct BuiltIn {
  ScreenSet colour{}, mono{};
  LONG colourRepeats[4], monoRepeats[4];
  PlaneData data[5];
};

enum Row { k300, kTwoBit600, kFine600, kOther, kRows };

// The row must be one of the four real ones, as cr and mr are set only in their cases. Each case
// fills data before taking planes from it, since a later assignment could move the cells.
BuiltIn* MakeRow(Row row) {
  auto* b = new BuiltIn();
  b->colour.sense = b->mono.sense = 1;
  auto one = [](DWORD w, DWORD h, double angle, double period) { return PlaneData{Thresholds(w, h, angle, period), {}}; };
  auto two = [](DWORD w, DWORD h, double angle, double period, DWORD inUse, DWORD count) {
    return PlaneData{Classes(w, h, angle, period, inUse), LevelTable(count)};
  };
  const LONG* cr = nullptr;
  const LONG* mr = nullptr;
  static const LONG kOnes[4] = {1, 1, 1, 1}, kColour[4] = {2, 2, 1, 1}, kColourTwoBit[4] = {2, 2, 1, 2};
  static const LONG kColourFine[4] = {2, 2, 1, 5}, kMonoTwoBit[4] = {1, 1, 1, 2};
  switch (row) {
    case k300:
    case kOther: {
      // The other row's M and mono cells are the 300-dpi ones; C, Y and K
      // differ.
      const double shift = row == k300 ? 0.0 : 0.13;
      b->data[0] = one(52, 52, 0.2618 + shift, 7.2);
      b->data[1] = one(52, 52, 1.309, 7.2);
      b->data[2] = one(16, 16, 0.0 + shift, 5.3);
      b->data[3] = one(40, 40, 0.7854 + shift, 6.5);
      b->data[4] = PlaneData{Cells16(), {}};
      for (int p = 0; p < 4; ++p) b->colour.planes[p] = PlaneOf(p < 2 ? 52 : p == 2 ? 16 : 40, p < 2 ? 52 : p == 2 ? 16 : 40, b->data[p], 0);
      b->mono.planes[3] = PlaneOf(16, 16, b->data[4], 0);
      cr = kColour;
      mr = kOnes;
      break;
    }
    case kTwoBit600:
      b->data[0] = two(52, 52, 0.2618, 7.2, 104, 128);
      b->data[1] = two(52, 52, 1.309, 7.2, 104, 128);
      b->data[2] = two(16, 16, 0.0, 5.3, 128, 128);
      b->data[3] = two(20, 20, 0.7854, 4.5, 100, 128);
      b->data[4] = two(12, 12, 0.7854, 4.2, 64, 64);
      for (int p = 0; p < 4; ++p) {
        const DWORD s = p < 2 ? 52 : p == 2 ? 16 : 20;
        b->colour.planes[p] = PlaneOf(s, s, b->data[p], 128);
      }
      b->mono.planes[3] = PlaneOf(12, 12, b->data[4], 64);
      cr = kColourTwoBit;
      mr = kMonoTwoBit;
      break;
    case kFine600:
      b->data[0] = one(116, 116, 0.2618, 8.1);
      b->data[1] = one(116, 116, 1.309, 8.1);
      b->data[2] = one(16, 16, 0.0, 5.3);
      b->data[3] = one(16, 20, 0.7854, 5.0);
      b->data[4] = PlaneData{Cells32(), {}};
      b->colour.planes[0] = PlaneOf(116, 116, b->data[0], 0);
      b->colour.planes[1] = PlaneOf(116, 116, b->data[1], 0);
      b->colour.planes[2] = PlaneOf(16, 16, b->data[2], 0);
      b->colour.planes[3] = PlaneOf(16, 20, b->data[3], 0);
      b->mono.planes[3] = PlaneOf(32, 32, b->data[4], 0);
      cr = kColourFine;
      mr = kOnes;
      break;
    default: break;
  }
  std::copy(cr, cr + 4, b->colourRepeats);
  std::copy(mr, mr + 4, b->monoRepeats);
  return b;
}

// The first call builds all four rows, whichever is asked for; later calls only index them, so
// pointers into a row stay good.
const BuiltIn& RowData(Row row) {
  // Made on first use, released with the module.
  static const std::unique_ptr<BuiltIn> rows[kRows] = {std::unique_ptr<BuiltIn>(MakeRow(k300)),
                                                       std::unique_ptr<BuiltIn>(MakeRow(kTwoBit600)),
                                                       std::unique_ptr<BuiltIn>(MakeRow(kFine600)),
                                                       std::unique_ptr<BuiltIn>(MakeRow(kOther))};
  return *rows[row];
}

// The two-bit flag is tested before the fine one, so 600 dpi with flags 0x3 gets the two-bit row;
// 1200 dpi, or 300 dpi with bit 0x10, falls to kOther.
Row RowOf(const StrataPdev* p) {
  if (p->resolution == 300 && !(p->resolutionFlags & 0x10)) return k300;
  if (p->resolution == 600 && (p->resolutionFlags & 0x2)) return kTwoBit600;
  if (p->resolution == 600 && (p->resolutionFlags & 0x1)) return kFine600;
  return kOther;
}

BYTE* HeapBytes(size_t n) { return static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n ? n : 1)); }

// A C++ remainder keeps the sign of v, so m is added and the remainder taken again: v = -3 with m
// = 16 gives -3, then 13. m must not be 0.
DWORD Mod(LONG v, DWORD m) { return static_cast<DWORD>(((v % static_cast<LONG>(m)) + static_cast<LONG>(m)) % static_cast<LONG>(m)); }

// Turns the cells of one plane into `dst` (already sized).
void TurnCells(const ScreenPlane& src, ScreenPlane& dst, int turn, LONG anchorX, LONG anchorY) {
  // Each target cell looks up its source cell, wrapped into the plane. The source must not be
  // empty, and its rows must lie width bytes apart, as rowBytes is not used.
  const DWORD W = src.width, H = src.height;
  const DWORD ax = Mod(anchorX, W), ay = Mod(anchorY, H);
  for (DWORD y = 0; y < dst.height; ++y)
    for (DWORD x = 0; x < dst.width; ++x) {
      DWORD c = x, r = y;
      switch (turn) {
        // With anchor 0 on a 16-wide plane, target row 1 reads source column Mod(-1, 16) = 15;
        // anchorY plays no part in this turn.
        case 1: c = Mod(static_cast<LONG>(ax) - static_cast<LONG>(y), W); r = x; break;
        case 2:
          // Both axes are mirrored: with anchors 0 on a 16 x 16 plane, target cell (0, 0) reads
          // source cell (15, 15).
          c = Mod(static_cast<LONG>(W) - 1 - static_cast<LONG>(ax) - static_cast<LONG>(x), W);
          r = Mod(static_cast<LONG>(H) - 1 - static_cast<LONG>(ay) - static_cast<LONG>(y), H);
          break;
        case 3:
          c = Mod(static_cast<LONG>(W) - 1 - static_cast<LONG>(ax) - static_cast<LONG>(y), W);
          r = Mod(static_cast<LONG>(H) - 1 - static_cast<LONG>(ay) - static_cast<LONG>(x), H);
          break;
        default: break;
      }
      dst.cells[static_cast<size_t>(y) * dst.width + x] = src.cells[static_cast<size_t>(r) * W + c];
    }
}

// The plane's geometry and its copied fields; its cells allocated (none
// for a plane without a screen).
void ShapePlane(const ScreenPlane& src, ScreenPlane& dst, int turn) {
  const bool quarter = turn == 1 || turn == 3;
  // Old pointers in dst are dropped without being freed, so a built set must go through
  // FreeScreenSet before it is built again.
  dst = {};
  dst.width = quarter ? src.height : src.width;
  dst.height = quarter ? src.width : src.height;
  dst.phaseX = src.phaseX;
  dst.phaseY = src.phaseY;
  dst.reserved = src.reserved;
  dst.levelBits = src.levelBits;
  dst.classCount = src.classCount;
  dst.rowBytes = dst.width;
  if (dst.width && dst.height) dst.cells = HeapBytes(static_cast<size_t>(dst.width) * dst.height);
}

}  // namespace

const ThresholdSource* ThresholdSource16() {
  static const ThresholdSource s = MakeSource(16, Cells16());
  return &s;
}
const ThresholdSource* ThresholdSource32() {
  static const ThresholdSource s = MakeSource(32, Cells32());
  return &s;
}

void FreeThresholdMatrix(StrataPdev* p) {
  const ThresholdSource* t = p->screenTable;
  // A matrix that is the source's own cells is forgotten, not freed. The test needs the
  // screenTable it came from, so free the matrix before changing the table.
  const bool builtIn = t && p->thresholdMatrix == t->cells;
  if (p->thresholdMatrix && !builtIn) HeapFree(GetProcessHeap(), 0, p->thresholdMatrix);
  p->thresholdMatrix = nullptr;
}

BOOL PrepareThresholdMatrix(StrataPdev* p) {
  const ThresholdSource* src = p->screenTable;
  if (!src) return FALSE;
  const DWORD w = static_cast<DWORD>(src->width), h = static_cast<DWORD>(src->height);
  const bool doubled = p->resolution == 1200 && (p->resolutionFlags & 0x1);
  p->thresholdWidth = static_cast<LONG>(w);
  p->thresholdHeight = static_cast<LONG>(h);
  // If the allocation after this fails, the device is left with a null matrix although its width
  // and height are already the new ones.
  FreeThresholdMatrix(p);
  p->thresholdMatrix = HeapBytes(static_cast<size_t>(w) * h * (doubled ? 2 : 1));
  if (!p->thresholdMatrix) return FALSE;
  std::vector<BYTE> twice;
  const BYTE* cells = src->cells;
  DWORD sourceColumns = w;
  if (doubled) {
    twice.resize(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) twice[2 * i] = twice[2 * i + 1] = src->cells[i];
    cells = twice.data();
    sourceColumns = 2 * w;
    p->thresholdWidth = static_cast<LONG>(2 * w);
    // A square source under bands across the page doubles its height instead of its width: 32 x 32
    // becomes 32 wide and 64 high, which fills the same 2048 bytes.
    if (w == h && p->bandsAcross) {
      p->thresholdWidth = static_cast<LONG>(h);
      p->thresholdHeight = static_cast<LONG>(2 * w);
    }
  }
  StrataDevmode& dm = p->devmode;
  if (DmGet16(dm, dmo::monoFixed) & 0x2) {
    DmSet16(dm, dmo::monoContrast, 255);
    DmSet16(dm, dmo::monoBrightness, 0);
  }
  const DWORD orientation = !p->bandsAcross ? 0 : DmGet16(dm, dmo::monoTurn) < 0 ? 1 : 2;
  const LONG brightness = DmGet16(dm, dmo::monoBrightness);
  // A brightness or contrast out of range leaves the matrix all zero.
  if (brightness >= 0 && brightness <= 255)
    BuildThresholdMatrix(static_cast<DWORD>(brightness), static_cast<DWORD>(DmGet16(dm, dmo::monoContrast)),
                         src->curve, {sourceColumns, h}, cells,
                         {static_cast<DWORD>(p->thresholdWidth), static_cast<DWORD>(p->thresholdHeight)},
                         p->thresholdMatrix, (DmGet16(dm, dmo::rotationFlags) & 0x4) ? TRUE : FALSE, orientation);
  return TRUE;
}

// The set is shared static data: to turn it or give it a phase, build a copy with BuildScreenSet,
// and do not pass it to FreeScreenSet.
const ScreenSet* SelectColorScreens(StrataPdev* p) {
  const BuiltIn& b = RowData(RowOf(p));
  p->colorScreenRepeats = b.colourRepeats;
  return &b.colour;
}

const ScreenSet* SelectMonoScreens(StrataPdev* p) {
  const BuiltIn& b = RowData(RowOf(p));
  p->monoScreenRepeats = b.monoRepeats;
  return &b.mono;
}

BOOL BuildScreenSet(ScreenSet* dst, const ScreenSet* src, const BYTE* curves, int turn, LONG anchorX, LONG anchorY) {
  // TRUE does not promise complete planes: when an allocation fails, that plane's cells or
  // levelTable stay null, and users of dst must check.
  if (!dst || !src) return TRUE;
  dst->sense = src->sense;
  for (int p = 0; p < 4; ++p) {
    const ScreenPlane& s = src->planes[p];
    ScreenPlane& d = dst->planes[p];
    ShapePlane(s, d, turn);
    if (d.classCount && s.levelTable) {
      d.levelTable = HeapBytes(256 * d.classCount);
      if (d.levelTable) std::memcpy(d.levelTable, s.levelTable, 256 * d.classCount);
    }
    if (!d.cells || !s.cells) continue;
    TurnCells(s, d, turn, anchorX, anchorY);
    if (curves == kNoCurves) continue;
    const size_t n = static_cast<size_t>(d.width) * d.height;
    for (size_t i = 0; i < n; ++i) {
      DWORD t = d.cells[i];
      DWORD k = t;
      if (curves != kDefaultCurves) {
        const BYTE* curve = curves + 256 * p;
        // k becomes the lowest level whose curve value reaches the threshold, or stays 256 when
        // none does. With threshold 100, curve[40] = 99 and curve[41] = 101, k is 41.
        k = 256;
        for (DWORD j = 0; j < 256; ++j)
          if (curve[j] >= t) {
            k = j;
            break;
          }
      }
      if (k == 0) k = 1;
      // With sense 1 a cell of k - 1 lies below the ink level from level k on: k = 41 stores 40,
      // and k = 256 stores 255, which no level exceeds. Any other sense stores 256 - 41 = 215. The
      // clamp to 1 above keeps k - 1 from wrapping to 255.
      d.cells[i] = static_cast<BYTE>(src->sense == 1 ? k - 1 : (256 - k) % 256);
    }
  }
  return TRUE;
}

BOOL BuildTwoBitScreenSet(StrataPdev* pdev, const ScreenSet* src, ScreenSet* dst, const BYTE* curves, int turn,
                          LONG anchorX, LONG anchorY) {
  if (!dst || !src) return TRUE;
  dst->sense = src->sense;
  for (int p = 0; p < 4; ++p) {
    const ScreenPlane& s = src->planes[p];
    ScreenPlane& d = dst->planes[p];
    ShapePlane(s, d, turn);
    // Class indices do not depend on tone, so the cells are only turned and the curves act on the
    // level table alone.
    if (d.cells && s.cells) TurnCells(s, d, turn, anchorX, anchorY);
    const DWORD count = d.classCount;
    if (!count) continue;
    d.levelTable = HeapBytes(256 * count);
    if (!d.levelTable || !s.levelTable) continue;
    if (curves == kNoCurves || curves == kDefaultCurves) {
      std::memcpy(d.levelTable, s.levelTable, 256 * count);
    } else {
      const BYTE* curve = curves + 256 * p;
      // Level i takes the whole row of level curve[i]: with curve[100] = 120, ink level 100 gives
      // the outputs the source set has at 120.
      for (DWORD i = 0; i < 256; ++i) std::memcpy(d.levelTable + i * count, s.levelTable + curve[i] * count, count);
    }
  }
  if (pdev) pdev->twoBitScreenClass = 3;
  return TRUE;
}

void FreeScreenSet(ScreenSet* set) {
  if (!set) return;
  for (ScreenPlane& p : set->planes) {
    if (p.cells) HeapFree(GetProcessHeap(), 0, p.cells);
    if (p.levelTable) HeapFree(GetProcessHeap(), 0, p.levelTable);
    p.cells = nullptr;
    p.levelTable = nullptr;
  }
}

void SetScreenPhase(ScreenSet* set, LONG x, LONG y) {
  if (!set) return;
  // The phase is always a cell of the screen: a negative origin wraps into
  // 0 .. width - 1 (-16 on a 16-wide plane is column 0).
  for (ScreenPlane& p : set->planes) {
    if (!p.width || !p.height) continue;
    // Each plane wraps by its own size: x = 100 is column 48 on a 52-wide plane and column 4 on a
    // 16-wide one. Planes without a screen are skipped above because Mod divides by the size.
    p.phaseX = Mod(x, p.width);
    p.phaseY = Mod(y, p.height);
  }
}
