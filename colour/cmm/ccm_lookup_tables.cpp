/*
 * Turns a float coordinate into output channels by blending 8-bit grid nodes. A table is used in a
 * fixed order: Init reserves capacity, Bind lays the actual grid over the caller's bytes,
 * SetBreakpoints fills the axes, and evaluation follows. An evaluation finds the cell and
 * fractions with Locate, lets CornerWeights pick corner nodes and weights, and sums them per
 * channel. These steps write scratch members of the table, so two threads must not evaluate the
 * same table at once.
 */
#include "colour/cmm/ccm_lookup_tables.h"

#include <cmath>
#include <limits>
#include <new>

bool CMS_CCM_LUT::Init(uint8_t inputCount, uint8_t outputCount, const uint32_t maxDimsIn[]) {
  Release();
  int64_t total = outputCount;
  for (int i = 0; i < inputCount; ++i) {
    total *= maxDimsIn[i];
    // Checking after each factor keeps the 64-bit product from overflowing, as it is at most 2^31
    // - 1 before being multiplied by a 32-bit count. A zero count passes here, but Bind then
    // refuses the capacity of 0.
    if (total > std::numeric_limits<int32_t>::max()) return true;
  }
  try {
    maxDims.assign(maxDimsIn, maxDimsIn + inputCount);
    maxDims.push_back(outputCount);
    dims.assign(inputCount + 1, 0);
    strides.assign(inputCount + 1, 0);
    cell.assign(inputCount, 0);
    fraction.assign(inputCount, 0.0);
    complement.assign(inputCount, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return true;
  }
  maxInputs = inputCount;
  maxOutputs = outputCount;
  capacity = int32_t(total);
  nodes = nullptr;
  inputs = outputs = 0;
  size = -1;
  return false;
}

void CMS_CCM_LUT::Release() {
  maxDims.clear();
  dims.clear();
  strides.clear();
  cell.clear();
  fraction.clear();
  complement.clear();
  nodes = nullptr;
  maxInputs = maxOutputs = 0;
  inputs = outputs = 0;
  capacity = -1;
  size = -1;
}

// Every axis needs two points at least: a cell spans two breakpoints.
bool CMS_CCM_LUT::Bind(const uint8_t* nodeData, uint8_t inputCount, uint8_t outputCount, const uint32_t dimsIn[]) {
  if (capacity < 1 || !nodeData || inputCount > maxInputs || outputCount > maxOutputs) return true;
  for (int i = 0; i < inputCount; ++i)
    if (dimsIn[i] > maxDims[i] || dimsIn[i] < 2) return true;
  inputs = inputCount;
  outputs = outputCount;
  for (int i = 0; i < inputs; ++i) dims[i] = dimsIn[i];
  dims[inputs] = outputs;
  strides[inputs] = 1;
  // Output channels lie side by side and the last axis varies fastest. With 17 points on three
  // axes and 4 outputs the strides are 1156, 68, 4 and 1, and size is 19652 bytes.
  for (int i = inputs - 1; i >= 0; --i) strides[i] = dims[i + 1] * strides[i + 1];
  size = int32_t(dims[0] * strides[0]);
  nodes = nodeData;
  return false;
}

const uint8_t* CMS_CCM_LUT::NodeAt(const uint32_t cellIndex[]) const { return NodeOffset(nodes, cellIndex); }

const uint8_t* CMS_CCM_LUT::NodeOffset(const uint8_t* base, const uint32_t step[]) const {
  size_t at = 0;
  for (int i = 0; i < inputs; ++i) at += size_t(strides[i]) * step[i];
  return base + at;
}

bool CMS_CCM_LUT_OPT::Init(uint8_t inputCount, uint8_t outputCount, const uint32_t maxDimsIn[]) {
  breakpoints.clear();
  if (CMS_CCM_LUT::Init(inputCount, outputCount, maxDimsIn)) return true;
  try {
    breakpoints.resize(inputCount + 1);
    for (int i = 0; i <= inputCount; ++i) breakpoints[i].assign(maxDims[i], 0.0f);
  } catch (const std::bad_alloc&) {
    Release();
    return true;
  }
  return false;
}

void CMS_CCM_LUT_OPT::Release() {
  breakpoints.clear();
  CMS_CCM_LUT::Release();
}

// Needs a prior Bind, since the number of values copied comes from dims. An axis equal to inputs
// is accepted and addresses the extra list made for the outputs.
bool CMS_CCM_LUT_OPT::SetBreakpoints(const float values[], uint32_t axis) {
  if (breakpoints.empty() || axis > inputs) return true;
  for (uint32_t k = 0; k < dims[axis]; ++k) breakpoints[axis][k] = values[k];
  return false;
}

void CMS_CCM_LUT_OPT::Locate(const float x[], uint32_t cellOut[], double fractionOut[]) const {
  for (int i = 0; i < inputs; ++i) {
    const float* p = breakpoints[i].data();
    const uint32_t n = dims[i];
    const float v = x[i];
    uint32_t c;
    // A NaN input takes cell 0; breakpoints out of order never send the
    // search outside 1 .. n - 2.
    if (!(v >= p[1])) {
      c = 0;
    } else if (v >= p[n - 2]) {
      c = n - 2;
    } else {
      uint32_t lo = 1, hi = n - 2;
      // The search keeps p[lo] <= v <= p[hi]. With breakpoints 0, 10, 20, 40, 50 and v = 25, lo
      // goes from 1 to 2 while hi stays 3, giving cell 2 and fraction 0.25.
      while (hi > lo + 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (v > p[mid])
          lo = mid;
        else
          hi = mid;
      }
      c = lo;
    }
    const double a = p[c];
    const double d = double(p[c + 1]) - a;
    cellOut[i] = c;
    // An input above the upper breakpoint, or less than 1e-5 short of it, takes fraction 1. This
    // also catches a cell of zero width, which would otherwise divide by zero.
    fractionOut[i] = std::fabs(d) - std::fabs(double(v) - a) < 1e-5 ? 1.0 : (double(v) - a) / d;
  }
}

CMS_CCM_LUT_OPT_ItpDBL::CMS_CCM_LUT_OPT_ItpDBL(int count) : cornerCount(count) {}

void CMS_CCM_LUT_OPT_ItpDBL::Prepare(const float x[]) {
  Locate(x, cell.data(), fraction.data());
  CornerWeights(cell.data(), fraction.data(), weights, corners);
}

double CMS_CCM_LUT_OPT_ItpDBL::Sum(int k) const {
  double v = 0.0;
  for (int j = 0; j < cornerCount; ++j) v += weights[j] * corners[j][k];
  return v;
}

void CMS_CCM_LUT_OPT_ItpDBL::EvaluateBytes(const float x[], uint8_t out[]) {
  Prepare(x);
  for (int k = 0; k < outputs; ++k) {
    const double v = Sum(k);
    out[k] = v >= 255.0 ? 255 : !(v > 0.0) ? 0 : uint8_t(v + 0.5);  // NaN from NaN inputs gives 0
  }
}

void CMS_CCM_LUT_OPT_ItpDBL::EvaluateClamped(const float x[], float out[]) {
  Prepare(x);
  for (int k = 0; k < outputs; ++k) {
    const double v = Sum(k);
    out[k] = v >= 255.0 ? 255.0f : !(v > 0.0) ? 0.0f : float(v);
  }
}

void CMS_CCM_LUT_OPT_ItpDBL::EvaluateDouble(const float x[], double out[]) {
  Prepare(x);
  for (int k = 0; k < outputs; ++k) out[k] = Sum(k);
}

void CMS_CCM_LUT_3D_OPT_Cube::CornerWeights(const uint32_t cellIndex[], const double f[], double w[],
                                            const uint8_t* c[]) {
  for (int i = 0; i < 3; ++i) complement[i] = 1.0 - f[i];
  const double* g = complement.data();
  const uint8_t* base = NodeAt(cellIndex);
  static constexpr uint32_t kSteps[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                            {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};
  for (int j = 0; j < 8; ++j) {
    const uint32_t* s = kSteps[j];
    // Locate stops at cell n - 2, so a step of 1 along an axis still lands on a node of the grid.
    c[j] = NodeOffset(base, s);
    w[j] = (s[0] ? f[0] : g[0]) * (s[1] ? f[1] : g[1]) * (s[2] ? f[2] : g[2]);
  }
}

void CMS_CCM_LUT_3D_OPT_Tetra::CornerWeights(const uint32_t cellIndex[], const double f[], double w[],
                                             const uint8_t* c[]) {
  // Descending fractions; on equal fractions the higher-numbered axis first.
  int order[3] = {0, 1, 2};
  for (int pos = 0; pos < 2; ++pos)
    for (int j = pos + 1; j < 3; ++j)
      if (f[order[j]] >= f[order[pos]]) {
        const int t = order[pos];
        order[pos] = order[j];
        order[j] = t;
      }
  c[0] = NodeAt(cellIndex);
  // The corners walk from the cell's base node to the opposite corner, one axis at a time, largest
  // fraction first. Fractions 0.2, 0.7, 0.5 give the axis order 1, 2, 0 and the weights 0.3, 0.2,
  // 0.3, 0.2, which sum to 1.
  for (int j = 0; j < 3; ++j) c[j + 1] = c[j] + strides[order[j]];
  w[0] = 1.0 - f[order[0]];
  w[1] = f[order[0]] - f[order[1]];
  w[2] = f[order[1]] - f[order[2]];
  w[3] = f[order[2]];
}
