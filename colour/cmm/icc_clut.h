#pragma once
// The multi-dimensional colour lookup table (CLUT) of ICC lut tags: 1 to 4
// inputs, 1 to 4 outputs, one- or two-byte nodes. Evaluates pixel records of
// four floats in node units, in place: multilinear for CIELAB/CIELUV inputs,
// simplex (tetrahedral for three inputs) for every other colour space.

#include <cstdint>
#include <vector>

#include "colour/cmm/icc_utils.h"
#include "colour/cmm/icc_vector.h"

class ICC_subLookupTable {
 public:
  static constexpr int kMaxChannels = 4;
  static constexpr int kMaxGridPoints = 200;
  // One kernel evaluates a whole buffer for one table shape.
  using Kernel = void (*)(const ICC_subLookupTable& t, float* px, int count);

  ICC_subLookupTable() = default;
  virtual ~ICC_subLookupTable() = default;
  ICC_subLookupTable(const ICC_subLookupTable&) = delete;
  ICC_subLookupTable& operator=(const ICC_subLookupTable&) = delete;

  int InitGrid(int precision, int inputs, int outputs, int points);
  // The headerless CLUT of a lut8/lut16 tag: bytes consumed, 0 on failure.
  uint32_t LoadUniform(ICC_Source& src, int inputs, int outputs, int points, int precision);
  // The CLUT element of a lutAtoB/lutBtoA tag: 20 + node bytes, 0 on failure.
  uint32_t LoadCLUT(ICC_Source& src, int inputs, int outputs);
  int CopyTo(ICC_subLookupTable& dst) const;
  int SetNode(const int* coordinates, const int* values);
  int GetNode(const int* coordinates, int* values) const;
  void Evaluate(uint32_t colourSpace, float* pixels, int count) const;
  // While `marks` is set, every evaluation also marks (1 per node, in node
  // order) each node its kernel may read: all corners of every pixel's cell.
  // This finds which nodes a set of inputs needs before they are filled.
  void RecordReads(std::vector<uint8_t>* marks) const { readMarks_ = marks; }

  int InputCount() const { return inputCount_; }
  int OutputCount() const { return outputCount_; }
  int GridPoints(int i) const { return i >= 0 && i < 16 ? gridPoints_[i] : 0; }
  uint32_t MaxValue() const { return maxValue_; }
  int NodeCount() const { return nodes_ ? nodes_->Count() : 0; }
  uint32_t WriteNodes(uint8_t* dst) const { return nodes_ ? nodes_->WriteBigEndian(dst) : 0; }
  int Precision() const { return maxValue_ == 255 ? 1 : 2; }

  // Kernel internals, public for the kernel templates.
  template <int N>
  int LocateCell(const float* in, float* fraction) const;
  const uint8_t* Nodes8() const { return nodes8_.Data(); }
  const uint16_t* Nodes16() const { return nodes16_.Data(); }
  const int* CornerOffsets() const { return cornerOffset_; }

 private:
  void Prepare();
  bool SelectPrecision(int precision);

  uint8_t inputCount_ = 0;
  uint8_t outputCount_ = 0;
  uint8_t gridPoints_[16] = {};
  int32_t nodeStride_[16] = {};
  uint32_t maxValue_ = 0;
  int32_t cornerOffset_[16] = {};
  int32_t cornerCount_ = 0;
  float inputScale_[16] = {};
  uint8_t cornerBits_[16][4] = {};
  ICC_supUINTVector* nodes_ = nullptr;
  ICC_UINT8Vector nodes8_;
  ICC_UINT16Vector nodes16_;
  Kernel multilinearKernel_ = nullptr;
  Kernel simplexKernel_ = nullptr;
  mutable std::vector<uint8_t>* readMarks_ = nullptr;
};

template <int N>
inline int ICC_subLookupTable::LocateCell(const float* in, float* fraction) const {
  int base = 0;
  for (int k = 0; k < N; ++k) {
    const int top = gridPoints_[k] - 1;
    float x = in[k] * inputScale_[k];
    // Out-of-range and NaN inputs are held inside the grid so that no node
    // outside the table is ever addressed.
    if (!(x > 0.0f)) x = 0.0f;
    if (x > float(top)) x = float(top);
    int index = int(x);
    float f = x - float(index);
    if (index == top && top > 0) {
      index = top - 1;
      f = 1.0f;
    }
    fraction[k] = f;
    base += index * nodeStride_[k];
  }
  return base * outputCount_;
}
