#pragma once
// The finisher choices of the job option page (output bin, staple mode,
// staple position, punch) and the one 32-bit value they compose into the
// DEVMODE's finishing bits. The rules here take plain inputs so that the
// page and its tests share them.

#include <vector>

#include "platform/base/types.h"

// Bits of the output paper's source mask.
constexpr DWORD kMaskSaddle = 0x80000000u, kMaskStaple = 0x20000000u, kMaskFinisher = 0x0F5F0000u,
                kMaskTwoPunch = 0x000A0004u;
constexpr int kSaddlePosition = 5;

// Item data of the position combo's entries 0-5, of the staple modes 0-2.
DWORD StaplePositionValue(int position);
DWORD StapleModeValue(int mode);
// (mode AND (position OR 1)) OR, with a punch, punch OR the position's side bits.
DWORD ComposeFinishing(int mode, int position, DWORD punch);

struct FinisherContext {
  DWORD mask = 0;         // source mask of the output paper
  WORD paperId = 0;       // output paper
  bool portrait = true;   // effective orientation (N-up 2, 6 and 8 turn it)
  bool booklet = false;   // layoutType 1
  bool shortMenuModel1 = false;
  SHORT duplex = 1;
  LONG bookletSignature = 0;
  BYTE punchUnit = 0;
};
// Effectively portrait: orientation 1 unless 2, 6 or 8 pages share a sheet.
bool EffectivelyPortrait(SHORT orientation, LONG pagesPerSheet);
std::vector<int> OfferedStaplePositions(const FinisherContext& c);
std::vector<int> OfferedStapleModes(const FinisherContext& c, int position);
// Punch values with their string ids.
struct PunchEntry {
  DWORD value;
  UINT text;
};
std::vector<PunchEntry> OfferedPunches(const FinisherContext& c);
std::vector<SHORT> OfferedOutputBins(bool finisherInstalled);
// A punch chosen with saddle stitching: the edge bit and position that
// replace the saddle stitch.
void SaddlePunchEdge(const FinisherContext& c, DWORD* edgeBit, int* position);
