#pragma once
// Arithmetic entropy decoding of JPEG frames (T.81 Annex D with the models of
// F.1.4.4, G.1.3 and H.1.2).

#include <cstdint>

struct JpegByteSource;

class JpegDecArithmetic {
public:
  static constexpr int kStatBins = 256;

  virtual ~JpegDecArithmetic() = default;

  // INITDEC: fresh statistics, Da = 0, two bytes into C.
  int InitDecoder(JpegByteSource* source);
  int DecodeDecision(uint8_t* bin);
  // Returns the difference, or kFailed.
  int32_t DecodeDcDifference(int conditioning, int component);
  int32_t DecodeLosslessDifference(int conditioning, int32_t da, int32_t db, int table);
  // zigzag holds coefficients in zig-zag order; returns kFailed or >= 0.
  int DecodeAcBand(int32_t* zigzag, int ss, int kx, int se, int table);
  int DecodeAcRefinement(int32_t* zigzag, int ss, int se, int al, int table);
  int DecodeRefinementBit(int32_t* coefficient, int al);
  int HeldMarker() const;

  // The DC and AC models address the area of the current table.
  void SelectTables(int dcTable, int acTable) {
    dcTable_ = dcTable & 3;
    acTable_ = acTable & 3;
  }

  static constexpr int32_t kFailed = INT32_MIN;

private:
  int ByteIn();
  int DecodeMagnitude(uint8_t* stats, int first, int xFirst, int32_t* magnitude);
  int Classify(int32_t d, int conditioning) const;

  JpegByteSource* source_ = nullptr;
  uint32_t c_ = 0;   // C register; Cx is bits 16..31
  uint32_t a_ = 0;   // A register
  int ct_ = 0;       // bits left before the next byte input
  int32_t previousDc_[4] = {};
  int dcTable_ = 0, acTable_ = 0;
  uint8_t dcStats_[4][kStatBins] = {};  // state index in bits 0..6, MPS in bit 7
  uint8_t acStats_[4][kStatBins] = {};
  uint8_t fixedBin_ = 113;              // non-adapting Qe 0x5A1D, MPS 0
};
