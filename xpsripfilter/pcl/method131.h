// The printer's predictive run coding of halftoned planes. Every byte is
// predicted either from the byte above it or from a cache of nibbles learned
// from earlier literals; runs of predicted bytes and groups of up to eight
// literals are coded as
//   control C = ((L - 1) << 5) | min(R, 31),
//   when min(R, 31) = 31: k bytes 0xFF and one byte r with R = 31 + 255k + r,
//   then the L literal bytes,
// R being the predicted bytes before the literals. Every row ends with a
// literal, so groups never span rows.
//
// Two coders write this format: LineEncoder, one 1-bit row at a time (PCL
// compression method 131), and CaccEncodeBand, a whole band of a 2-bit plane
// with a cache that also depends on the column's phase (method 195).
#pragma once

#include <vector>

#include "platform/base/types.h"

namespace zepxps {

class LineEncoder {
 public:
  // Row length in bytes, 1 to 65533. Raises std::bad_alloc.
  explicit LineEncoder(WORD rowLength);

  // Clears the cache, the previous row and the mode (a new band).
  void Reset();

  // Codes one row of the row length; answers the bytes written. The output
  // must hold OutputBound() bytes.
  DWORD EncodeLine(const BYTE* row, BYTE* out);

  static DWORD OutputBound(DWORD rowLength) { return rowLength * 9 / 8 + 2 + rowLength / 255; }
  WORD RowLength() const { return rowLength_; }
  WORD LastCodedLength() const { return lastCoded_; }

 private:
  BYTE low_[16] = {};
  BYTE high_[16] = {};
  std::vector<BYTE> previous_;  // first byte stays 0; the row starts at the second
  WORD lastCoded_ = 0;
  WORD rowLength_;
  BYTE mode_ = 0;
};

struct CaccBandInfo {
  LONG width;          // pixels
  LONG bytesPerRow;
  LONG rows;           // 128
  LONG bitsPerPixel;   // 2
  LONG firstRow;       // page row of the band's first row
};

struct CaccPageInfo {
  LONG pageSizeCode;      // not used by the coder
  LONG orientationClass;  // not used by the coder
  LONG alignment;         // 0 left, 1 centred, 2 right
  LONG width;             // pixels
  LONG paddedHeight;      // rows
};

constexpr int kCaccNoRoom = -50;
constexpr int kCaccBadBand = -1;     // a description the coder cannot code
constexpr LONG kCaccMaxRowBytes = 15520;

// Codes a band; answers the coded length or a negative value. Clears the
// whole output first. Fails with kCaccNoRoom when the room left falls below
// 10 bytes (or below what the next group needs).
int CaccEncodeBand(const BYTE* band, const CaccBandInfo& info, BYTE* out, DWORD outSize,
                   const CaccPageInfo& page);
// The same, 0 when a pointer is null.
int CaccEncodeBandChecked(const BYTE* band, const CaccBandInfo* info, BYTE* out, DWORD outSize,
                          const CaccPageInfo* page);

// An output size with which CaccEncodeBand never fails: every row all
// literals (one control byte per 8) and the coder's 10 bytes of headroom.
DWORD CaccEncodeBound(DWORD rowBytes, DWORD rows);

}  // namespace zepxps
