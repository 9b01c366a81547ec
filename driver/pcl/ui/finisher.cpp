/*
 * Works out which staple positions, staple modes, punches and output bins to offer for a paper and
 * layout, and packs the chosen ones into a single value. The functions keep no state and depend
 * only on their arguments. The modes depend on the position, so a position has to be settled
 * before they are listed.
 */
#include "driver/pcl/ui/finisher.h"

namespace {

constexpr DWORD kPositionValues[6] = {0x100100, 0x100020, 0x100080, 0x200410, 0x400240, 0x1000};
constexpr DWORD kModeValues[3] = {0, 0xF1, 0x1701};
constexpr DWORD kSideBits = 0x700000;

bool WidePaper(WORD paper) { return paper == 1 || paper == 9 || paper == 13; }

}  // namespace

DWORD StaplePositionValue(int position) { return position >= 0 && position < 6 ? kPositionValues[position] : 0; }
DWORD StapleModeValue(int mode) { return mode >= 0 && mode < 3 ? kModeValues[mode] : 0; }

DWORD ComposeFinishing(int mode, int position, DWORD punch) {
  const DWORD p = StaplePositionValue(position);
  // The position selects which of the mode's bits survive, and bit 0 is always let through. Mode 2
  // at position 3 gives 0x1701 & 0x200411 = 0x401; punch 0x20000 then adds itself and side bit
  // 0x200000, making 0x220401.
  DWORD f = StapleModeValue(mode) & (p | 1);
  if (punch) f |= punch | (p & kSideBits);
  return f;
}

bool EffectivelyPortrait(SHORT orientation, LONG pages) {
  const bool turned = pages == 2 || pages == 6 || pages == 8;
  // Turning swaps the answer: orientation 1 with 2 pages is not portrait, orientation 2 with 2
  // pages is.
  return (orientation == 1) != turned;
}

std::vector<int> OfferedStaplePositions(const FinisherContext& c) {
  // A booklet offers the saddle position alone, whatever the mask says.
  if (c.booklet) return {kSaddlePosition};
  const bool saddle = (c.mask & kMaskSaddle) && c.duplex != 1;
  std::vector<int> out;
  if (WidePaper(c.paperId) && !c.shortMenuModel1) out = {0, 1, 2, 3, 4};
  else if (WidePaper(c.paperId)) out = c.portrait ? std::vector<int>{3, 4} : std::vector<int>{0, 1, 2};
  else out = c.portrait ? std::vector<int>{0, 1, 2} : std::vector<int>{3, 4};
  if (saddle) out.push_back(kSaddlePosition);
  return out;
}

std::vector<int> OfferedStapleModes(const FinisherContext& c, int position) {
  std::vector<int> out{0};
  if (!(c.mask & kMaskStaple)) return out;
  if (c.booklet || position == kSaddlePosition) {
    // At the saddle position mode 1 is never offered, and mode 2 only with a signature of -1.
    if (c.bookletSignature == -1) out.push_back(2);
    return out;
  }
  out.push_back(1);
  out.push_back(2);
  return out;
}

std::vector<PunchEntry> OfferedPunches(const FinisherContext& c) {
  std::vector<PunchEntry> out{{0, 5450}};
  if (c.booklet || (c.punchUnit & 0x1F) == 0) return out;
  // Two entries need both a unit bit and a paper bit; otherwise there is a single one, chosen by
  // bit 0 of the unit.
  if ((c.punchUnit & 0x6) && (c.mask & kMaskTwoPunch)) {
    out.push_back({0x10000, 5452});
    out.push_back({0x20000, 5453});
  } else {
    out.push_back({(c.punchUnit & 0x1) ? 0x10000u : 0x40000u, 5451});
  }
  return out;
}

std::vector<SHORT> OfferedOutputBins(bool finisher) {
  return finisher ? std::vector<SHORT>{0, 17, 18} : std::vector<SHORT>{0, 1};
}

// The edge bit and position always match: 0x400 is contained in the value of position 3 and 0x100
// in that of position 0.
void SaddlePunchEdge(const FinisherContext& c, DWORD* edge, int* position) {
  bool long400;
  if ((c.paperId == 1 || c.paperId == 9) && !c.shortMenuModel1) long400 = true;
  else if (WidePaper(c.paperId)) long400 = c.portrait;
  else long400 = !c.portrait;
  *edge = long400 ? 0x400 : 0x100;
  *position = long400 ? 3 : 0;
}
