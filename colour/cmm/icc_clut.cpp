/*
 * Loads, edits, copies and evaluates colour lookup tables with 8-bit or 16-bit nodes. Setting up a
 * table selects the precision, records the channel counts and grid, fills the nodes and ends with
 * Prepare, which derives the strides, corner offsets and kernels that evaluation reads. nodes_
 * points at one of the object's own two arrays, and maxValue_ goes with that choice. After a
 * change to the grid, the counts or the precision, Prepare has to run again before Evaluate.
 */
#include "colour/cmm/icc_clut.h"

namespace {

constexpr uint32_t kLabSpace = 0x4C616220;  // 'Lab '
constexpr uint32_t kLuvSpace = 0x4C757620;  // 'Luv '

template <typename T>
const T* NodeArray(const ICC_subLookupTable& t);
template <>
const uint8_t* NodeArray<uint8_t>(const ICC_subLookupTable& t) { return t.Nodes8(); }
template <>
const uint16_t* NodeArray<uint16_t>(const ICC_subLookupTable& t) { return t.Nodes16(); }

// Simplex interpolation: walk from the base corner to the far corner, adding
// one input per step in order of descending fraction.
template <int N, int O, typename T>
void SimplexKernel(const ICC_subLookupTable& t, float* px, int count) {
  const T* nodes = NodeArray<T>(t);
  const int* corner = t.CornerOffsets();
  for (int p = 0; p < count; ++p, px += 4) {
    float f[N];
    const T* base = nodes + t.LocateCell<N>(px, f);
    // Stable descending order: equal fractions keep the lower input first.
    int order[N];
    for (int k = 0; k < N; ++k) {
      int at = k;
      while (at > 0 && f[order[at - 1]] < f[k]) {
        order[at] = order[at - 1];
        --at;
      }
      order[at] = k;
    }
    const T* v[N + 1];
    v[0] = base;
    int bits = 0;
    // Fractions 0.2, 0.7, 0.5 give the order 1, 2, 0 and so the corner masks 2, 6, 7. Each vertex
    // is one step along one input from the vertex before it.
    for (int k = 0; k < N; ++k) {
      bits |= 1 << order[k];
      v[k + 1] = base + corner[bits];
    }
    float out[O];
    for (int c = 0; c < O; ++c) {
      // Results are in node codes, 0..255 or 0..65535, not 0..1. The terms are added in walk
      // order, and regrouping them could change the float rounding.
      float s = float(int(v[1][c]) - int(v[0][c])) * f[order[0]] + float(v[0][c]);
      for (int k = 2; k <= N; ++k) s = s + float(int(v[k][c]) - int(v[k - 1][c])) * f[order[k - 1]];
      out[c] = s;
    }
    for (int c = 0; c < O; ++c) px[c] = out[c];
    // Pixels are four floats wide, so channels the table does not produce are set to 0 instead of
    // keeping input values.
    for (int c = O; c < 4; ++c) px[c] = 0.0f;
  }
}

// Multilinear interpolation over all 2^N corners, reducing the last input
// first and input 0 last.
template <int N, int O, typename T>
void MultilinearKernel(const ICC_subLookupTable& t, float* px, int count) {
  const T* nodes = NodeArray<T>(t);
  const int* corner = t.CornerOffsets();
  constexpr int kCorners = 1 << N;
  for (int p = 0; p < count; ++p, px += 4) {
    float f[N];
    const T* base = nodes + t.LocateCell<N>(px, f);
    // Unrolled whole (the counts are constants), so the corners stay in
    // registers; the operations and their order are the same.
    float v[kCorners][O];
#pragma GCC unroll 16
    for (int j = 0; j < kCorners; ++j)
#pragma GCC unroll 4
      for (int c = 0; c < O; ++c) v[j][c] = float(base[corner[j] + c]);
#pragma GCC unroll 4
    // Bit k of a corner number stands for input k. Each pass blends corner j with corner j + half
    // into place j, so three inputs reduce 8 corners to 4, 2 and then 1, which ends in v[0].
    for (int k = N - 1; k >= 0; --k) {
      const int half = 1 << k;
#pragma GCC unroll 8
      for (int j = 0; j < half; ++j)
#pragma GCC unroll 4
        for (int c = 0; c < O; ++c) v[j][c] = (v[j | half][c] - v[j][c]) * f[k] + v[j][c];
    }
    for (int c = 0; c < O; ++c) px[c] = v[0][c];
    for (int c = O; c < 4; ++c) px[c] = 0.0f;
  }
}

// The corners of every pixel's cell, as node indices.
template <int N>
void MarkCells(const ICC_subLookupTable& t, const float* px, int count, std::vector<uint8_t>& marks) {
  const int outputs = t.OutputCount();
  const int* corner = t.CornerOffsets();
  // NodeCount counts values, hence the division by the outputs. The vector only grows and old
  // marks are kept, so they add up over several calls.
  if (marks.size() < size_t(t.NodeCount() / outputs)) marks.resize(size_t(t.NodeCount() / outputs), 0);
  for (int p = 0; p < count; ++p, px += 4) {
    float f[N];
    const int base = t.LocateCell<N>(px, f);
    for (int j = 0; j < 1 << N; ++j) marks[size_t((base + corner[j]) / outputs)] = 1;
  }
}

template <int N, int O>
struct Kernels {
  static void Simplex8(const ICC_subLookupTable& t, float* px, int n) { SimplexKernel<N, O, uint8_t>(t, px, n); }
  static void Simplex16(const ICC_subLookupTable& t, float* px, int n) { SimplexKernel<N, O, uint16_t>(t, px, n); }
  static void Multi8(const ICC_subLookupTable& t, float* px, int n) { MultilinearKernel<N, O, uint8_t>(t, px, n); }
  static void Multi16(const ICC_subLookupTable& t, float* px, int n) {
    MultilinearKernel<N, O, uint16_t>(t, px, n);
  }
};

struct KernelSet {
  ICC_subLookupTable::Kernel simplex8, simplex16, multi8, multi16;
};

template <int N, int O>
constexpr KernelSet Set() {
  return {&Kernels<N, O>::Simplex8, &Kernels<N, O>::Simplex16, &Kernels<N, O>::Multi8, &Kernels<N, O>::Multi16};
}

// Indexed by inputs - 1, then outputs - 1.
constexpr KernelSet kKernels[4][4] = {
    {Set<1, 1>(), Set<1, 2>(), Set<1, 3>(), Set<1, 4>()},
    {Set<2, 1>(), Set<2, 2>(), Set<2, 3>(), Set<2, 4>()},
    {Set<3, 1>(), Set<3, 2>(), Set<3, 3>(), Set<3, 4>()},
    {Set<4, 1>(), Set<4, 2>(), Set<4, 3>(), Set<4, 4>()},
};

// points^inputs * outputs, or -1 when it does not fit an int.
int64_t NodeTotal(const uint8_t* grid, int inputs, int outputs) {
  int64_t n = outputs;
  for (int k = 0; k < inputs; ++k) {
    n *= grid[k];
    // Testing after each factor keeps n small enough that the next multiplication cannot overflow
    // 64 bits. Four inputs of 255 points with three outputs pass the limit at the last factor and
    // give -1.
    if (n > INT32_MAX) return -1;
  }
  return n;
}

}  // namespace

// precision is the number of bytes per node value. An unknown value leaves nodes_ and maxValue_ as
// they were.
bool ICC_subLookupTable::SelectPrecision(int precision) {
  if (precision == 1) {
    nodes_ = &nodes8_;
    maxValue_ = 255;
  } else if (precision == 2) {
    nodes_ = &nodes16_;
    maxValue_ = 65535;
  } else {
    return false;
  }
  return true;
}

void ICC_subLookupTable::Prepare() {
  const int n = inputCount_;
  cornerCount_ = 1 << n;
  for (int j = 0; j < 16; ++j)
    for (int k = 0; k < 4; ++k) cornerBits_[j][k] = (k < n && (j >> k) & 1) ? 1 : 0;
  int stride = 1;
  for (int k = n - 1; k >= 0; --k) {
    // Strides count nodes, and the last input varies fastest: 17 points on three inputs give 289,
    // 17, 1. With four outputs, corner 7 then lies 307 * 4 = 1228 values from the base.
    nodeStride_[k] = stride;
    stride *= gridPoints_[k];
  }
  for (int j = 0; j < 16; ++j) {
    int off = 0;
    for (int k = 0; k < n; ++k)
      // A single-point axis has no next node: its corners collapse onto the base.
      if (((j >> k) & 1) && gridPoints_[k] > 1) off += nodeStride_[k];
    cornerOffset_[j] = j < cornerCount_ ? off * outputCount_ : 0;
  }
  // Scales an input code to a grid position: with 33 points and 8-bit nodes, 255 maps to 32.
  for (int k = 0; k < n; ++k) inputScale_[k] = float(gridPoints_[k] - 1) / float(maxValue_);
  // Both kernels stay null outside 1 to 4 inputs and outputs, and Evaluate then leaves the pixels
  // unchanged.
  multilinearKernel_ = simplexKernel_ = nullptr;
  if (n >= 1 && n <= 4 && outputCount_ >= 1 && outputCount_ <= 4) {
    const KernelSet& s = kKernels[n - 1][outputCount_ - 1];
    const bool wide = maxValue_ != 255;
    multilinearKernel_ = wide ? s.multi16 : s.multi8;
    simplexKernel_ = wide ? s.simplex16 : s.simplex8;
  }
}

// Makes a zero-filled table with the same number of points on every input, and answers 0 on
// success or 1 on failure. Any precision other than 1 selects 16-bit nodes.
int ICC_subLookupTable::InitGrid(int precision, int inputs, int outputs, int points) {
  if (inputs < 0 || outputs < 0 || inputs > kMaxChannels || outputs > kMaxChannels || points < 0 || points > 255)
    return 1;
  // Empties the array in use before the precision changes, since nodes_ may point at the other
  // array afterwards.
  if (nodes_) nodes_->Resize(0);
  SelectPrecision(precision == 1 ? 1 : 2);
  inputCount_ = uint8_t(inputs);
  outputCount_ = uint8_t(outputs);
  for (uint8_t& g : gridPoints_) g = 0;
  for (int k = 0; k < inputs; ++k) gridPoints_[k] = uint8_t(points);
  const int64_t total = NodeTotal(gridPoints_, inputs, outputs);
  if (total < 0 || nodes_->Resize(int(total))) return 1;
  for (int i = 0; i < int(total); ++i) nodes_->Set(i, 0);
  Prepare();
  return 0;
}

// Answers the number of node bytes read, or 0 on failure.
uint32_t ICC_subLookupTable::LoadUniform(ICC_Source& src, int inputs, int outputs, int points, int precision) {
  if (!SelectPrecision(precision)) return 0;
  if (inputs < 1 || outputs < 1 || inputs > kMaxChannels || outputs > kMaxChannels || points < 1 ||
      points > 255)
    return 0;
  inputCount_ = uint8_t(inputs);
  outputCount_ = uint8_t(outputs);
  for (uint8_t& g : gridPoints_) g = 0;
  for (int k = 0; k < inputs; ++k) gridPoints_[k] = uint8_t(points);
  const int64_t total = NodeTotal(gridPoints_, inputs, outputs);
  // The data must hold the nodes before any storage is sized for them.
  if (total < 0 || uint64_t(total) * precision > src.Remaining()) return 0;
  const uint32_t bytes = uint32_t(total) * uint32_t(precision);
  if (nodes_->Resize(int(total)) || nodes_->Load(src, bytes) != bytes) return 0;
  // ICC data is big-endian, so the values are swapped before any kernel reads them.
  nodes_->SwapFromBigEndian();
  Prepare();
  return bytes;
}

// Reads a header of 16 grid bytes, one precision byte and three skipped bytes, which are the 20
// added to the answer. A result of 0 means failure.
uint32_t ICC_subLookupTable::LoadCLUT(ICC_Source& src, int inputs, int outputs) {
  uint8_t grid[16], precision = 0;
  if (!src.Read(grid, 16) || !src.ReadU8(precision) || !SelectPrecision(precision)) return 0;
  if (inputs < 0 || outputs < 1 || inputs > kMaxChannels || outputs > kMaxChannels) return 0;
  for (int k = 0; k < 16; ++k) gridPoints_[k] = grid[k];
  inputCount_ = uint8_t(inputs);
  outputCount_ = uint8_t(outputs);
  // Only the grid bytes of inputs in use are checked; the others are stored but do not enter the
  // node total.
  for (int k = 0; k < inputs; ++k)
    if (gridPoints_[k] < 1 || gridPoints_[k] > kMaxGridPoints) return 0;
  if (!src.Skip(3)) return 0;
  const int64_t total = NodeTotal(gridPoints_, inputs, outputs);
  if (total < 0 || uint64_t(total) * precision > src.Remaining()) return 0;
  const uint32_t bytes = uint32_t(total) * precision;
  if (nodes_->Resize(int(total)) || nodes_->Load(src, bytes) != bytes) return 0;
  nodes_->SwapFromBigEndian();
  Prepare();
  return 20 + bytes;
}

int ICC_subLookupTable::CopyTo(ICC_subLookupTable& d) const {
  if (!nodes_) return 1;
  // Cleared first, so that a failed copy leaves d without nodes and its Evaluate does nothing.
  d.nodes_ = nullptr;
  if (nodes_->ElementSize() == 1) {
    if (nodes8_.CopyTo(d.nodes8_)) return 1;
    // Points at the array inside d; copying the pointer itself would tie d to this object's
    // storage.
    d.nodes_ = &d.nodes8_;
  } else if (nodes_->ElementSize() == 2) {
    if (nodes16_.CopyTo(d.nodes16_)) return 1;
    d.nodes_ = &d.nodes16_;
  } else {
    return 1;
  }
  d.inputCount_ = inputCount_;
  d.outputCount_ = outputCount_;
  d.maxValue_ = maxValue_;
  for (int k = 0; k < 16; ++k) d.gridPoints_[k] = gridPoints_[k];
  // The derived tables are rebuilt, not copied. maxValue_ must be set by now, because Prepare
  // chooses between 8-bit and 16-bit kernels by it.
  d.Prepare();
  return 0;
}

int ICC_subLookupTable::SetNode(const int* coordinates, const int* values) {
  if (!nodes_) return 1;
  int64_t p = 0;
  for (int k = 0; k < inputCount_; ++k) p += int64_t(coordinates[k]) * nodeStride_[k];
  // The test covers the combined index, so the caller keeps each coordinate within its own axis:
  // on a 17 by 17 grid, (0, 17) is the same node as (1, 0).
  if (p < 0 || (p + 1) * outputCount_ > NodeCount()) return 1;
  const int max = int(maxValue_);
  for (int c = 0; c < outputCount_; ++c) {
    int v = values[c];
    // Values are clamped to the node width: an 8-bit table stores -5 as 0 and 300 as 255.
    nodes_->Set(int(p) * outputCount_ + c, v < 0 ? 0 : v > max ? max : v);
  }
  return 0;
}

// Uses the same index and range test as SetNode and returns the raw node codes.
int ICC_subLookupTable::GetNode(const int* coordinates, int* values) const {
  if (!nodes_) return 1;
  int64_t p = 0;
  for (int k = 0; k < inputCount_; ++k) p += int64_t(coordinates[k]) * nodeStride_[k];
  if (p < 0 || (p + 1) * outputCount_ > NodeCount()) return 1;
  for (int c = 0; c < outputCount_; ++c) values[c] = nodes_->Get(int(p) * outputCount_ + c);
  return 0;
}

void ICC_subLookupTable::Evaluate(uint32_t colourSpace, float* pixels, int count) const {
  // Lab and Luv input is blended from all corners of the cell, other spaces from the vertices of
  // one simplex.
  const Kernel k = (colourSpace == kLabSpace || colourSpace == kLuvSpace) ? multilinearKernel_ : simplexKernel_;
  if (!k || !nodes_ || NodeCount() <= 0) return;
  // Marking has to come before the kernel, which overwrites the pixels that the cells are located
  // from.
  if (readMarks_) {
    switch (inputCount_) {  // a kernel exists for 1 to 4 inputs
      case 1: MarkCells<1>(*this, pixels, count, *readMarks_); break;
      case 2: MarkCells<2>(*this, pixels, count, *readMarks_); break;
      case 3: MarkCells<3>(*this, pixels, count, *readMarks_); break;
      default: MarkCells<4>(*this, pixels, count, *readMarks_); break;
    }
  }
  k(*this, pixels, count);
}
