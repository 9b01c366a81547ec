/*
 * Prepares the adjustment record the colour model works with and fetches its tables from the table
 * module. A working record starts as the table's own, takes over whole blocks from a valid caller
 * record, and can then be shifted by a delta record whose results are held within fixed limits.
 * The mark in a record decides whether it is used at all. The table getters keep plain pointers,
 * which may be used long after the module instance that supplied them is gone.
 */
#include "colour/cmm/ccm_rom_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The merge copies parts of records with memcpy and the delta edits them bytewise, which needs a
// trivially copyable type.
static_assert(std::is_trivially_copyable_v<CMS_CCMAdjustRecord>);

uint8_t* Bytes(CMS_CCMAdjustRecord& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const CMS_CCMAdjustRecord& r) { return reinterpret_cast<const uint8_t*>(&r); }

// ---- merge -----------------------------------------------------------------

struct Block {
  size_t from, to;  // [from, to)
};
// Gamma and chromaticities, then mark and settings, then viewing white to white weights. Bytes
// 0..7 are in no block, so they stay the table's.
constexpr Block kBlocks[3] = {{8, 64}, {64, 192}, {192, 228}};
// Per selector, the blocks taken from the caller's record (bit b: block b).
constexpr unsigned kCallerBlocks[8] = {0, 1, 2, 4, 3, 5, 6, 7};

// Selector 0 means the table alone. It is also the answer for a null or unmarked caller, which is
// why the merge can skip its own null check.
int MergeSelector(const CMS_CCMAdjustRecord* caller) {
  if (!caller || caller->mark != kCMS_CCMRecordMark) return 0;
  const float s = caller->mergeSelector;
  // Truncated towards zero; NaN and values outside 0..7 select nothing.
  return s >= 0.0f && s < 8.0f ? int(s) : 0;
}

// ---- delta -----------------------------------------------------------------

// Moves (x, y) onto the circle of radius 0.2 around the reference when it
// lies farther away.
void HoldNear(float& x, float& y, double refX, double refY) {
  constexpr double kRadius = 0.2;
  const double dx = double(x) - refX, dy = double(y) - refY;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Past this return d exceeds 0.2, so the divisions cannot meet zero. Only the distance shrinks,
  // not the direction: (0.70, 0.60) around (0.30, 0.60) becomes (0.50, 0.60).
  if (d <= kRadius) return;
  x = float(refX + dx * kRadius / d);
  y = float(refY + dy * kRadius / d);
}

// The setting bytes 68..191 with their ranges (bytes 178 and 179 are not
// listed: they stay).
struct ByteRange {
  size_t from, to;  // [from, to)
  bool isSigned;
  int low, high;
};
constexpr ByteRange kByteRanges[] = {
    {68, 72, true, -100, 100}, {72, 80, true, -100, 100}, {80, 124, true, -100, 100},
    {124, 130, false, 0, 200}, {130, 136, false, 0, 255}, {136, 176, false, 0, 200},
    {176, 178, false, 0, 255}, {180, 184, false, 0, 200}, {184, 192, true, -100, 100},
};
constexpr size_t kHueShiftFrom = 72, kHueShiftTo = 80;
constexpr int8_t kHoldPrimary = 101;

}  // namespace

void CMS_CCM_MergeRecords(const CMS_CCMAdjustRecord& table, const CMS_CCMAdjustRecord* caller,
                          CMS_CCMAdjustRecord& working) {
  // The selector is an index, not a mask: 3 takes only the last block (mask 4), while 4 takes the
  // first two (mask 3).
  const unsigned fromCaller = kCallerBlocks[MergeSelector(caller)];
  // The table is copied whole before any block is laid over it, so working must not be the
  // caller's record: its blocks would be lost here.
  working = table;
  for (int b = 0; b < 3; ++b)
    if (fromCaller & (1u << b))
      std::memcpy(Bytes(working) + kBlocks[b].from, Bytes(*caller) + kBlocks[b].from, kBlocks[b].to - kBlocks[b].from);
}

// True means failure, and only an unmarked working record causes it. An unmarked delta is no
// error: it leaves the record unchanged.
bool CMS_CCM_ApplyDeltaRecord(CMS_CCMAdjustRecord& w, const CMS_CCMAdjustRecord& d) {
  if (w.mark != kCMS_CCMRecordMark) return true;
  if (d.mark != kCMS_CCMRecordMark) return false;
  for (int c = 0; c < 3; ++c) {
    w.gammaGain[2 * c] = std::clamp(w.gammaGain[2 * c] + d.gammaGain[2 * c], 0.33333334f, 3.0f);
    w.gammaGain[2 * c + 1] = 1.0f;  // the delta's gain is not used
  }
  for (int i = 0; i < 8; ++i) w.chromaticity[i] += d.chromaticity[i];
  // Red, green, blue and white stay within 0.2 of their references.
  constexpr double kReference[8] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
  for (int p = 0; p < 4; ++p)
    HoldNear(w.chromaticity[2 * p], w.chromaticity[2 * p + 1], kReference[2 * p], kReference[2 * p + 1]);

  uint8_t* wb = Bytes(w);
  const uint8_t* db = Bytes(d);
  for (const ByteRange& r : kByteRanges) {
    for (size_t at = r.from; at < r.to; ++at) {
      // 101 lies outside the clamp range, so adding a delta would turn this special value into an
      // ordinary shift of at most 100. For the same reason a delta can never create it.
      if (at >= kHueShiftFrom && at < kHueShiftTo && int8_t(wb[at]) == kHoldPrimary) continue;
      // The delta byte is signed even where the setting is unsigned, so it can lower a value: 50
      // with a delta byte of 0xF6, or -10, gives 40. Summing as int avoids wrapping before the
      // clamp: 190 + 20 is held at 200.
      const int v = (r.isSigned ? int(int8_t(wb[at])) : int(wb[at])) + int(int8_t(db[at]));
      wb[at] = uint8_t(std::clamp(v, r.low, r.high));
    }
  }

  w.viewWhite[0] += d.viewWhite[0];
  w.viewWhite[1] += d.viewWhite[1];
  // The reference is the D50 chromaticity. The white weights after it take no delta.
  HoldNear(w.viewWhite[0], w.viewWhite[1], 0.3457, 0.3585);
  return false;
}

// Returns 0 or 1, or 2 for arguments out of range. Types 1 and 2 ignore the mode; type 0 moves
// from 0 to 1 when the mode is nonzero, and type 3 does the reverse.
int CMS_MapCCMKind(int tableType, int mode) {
  static constexpr int kKinds[4][3] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}};
  if (tableType < 0 || tableType > 3 || mode < 0 || mode > 2) return 2;
  return kKinds[tableType][mode];
}

// ---- table access ----------------------------------------------------------

const uint8_t* CMS_CCM_RomTbls::GetCCMParam(int k) const {
  // The instance is released before the pointer is returned, so the tables must outlive it. The
  // two loaders below rely on the same rule.
  CMS_TableManager* instance = tablesModule.GetInstance();
  const uint8_t* table = tablesModule.CcmParam(instance, k);
  tablesModule.DeleteInstance(instance);
  return table;
}

void CMS_CCM_RomTbls::SetKind(int k) {
  kind = k;
  paramTable = GetCCMParam(k);
}

// Stores the selection along with the table pointer, so both describe the same choice; change them
// together through this call.
void CMS_CCM_RomTbls::SelectCCMLUT(int mode, int res, int tKind, int flag, int black, int depth) {
  tableMode = mode;
  resolutionClass = res;
  tableKind = tKind;
  blackFlag = flag;
  blackMode = black;
  depthClass = depth;
  CMS_TableManager* instance = tablesModule.GetInstance();
  lutTable = tablesModule.LabGrid(instance, mode, res, tKind, flag, black, depth);
  tablesModule.DeleteInstance(instance);
}

void CMS_CCM_RomTbls::LoadOtherTable() {
  CMS_TableManager* instance = tablesModule.GetInstance();
  otherTable = tablesModule.OtherTable(instance);
  tablesModule.DeleteInstance(instance);
}
