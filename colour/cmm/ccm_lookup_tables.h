#pragma once
// The printer colour model's lookup tables: 8-bit nodes over memory owned by
// someone else (the colour table module), non-uniform breakpoints per axis,
// trilinear (8 corners) or tetrahedral (4 corners) interpolation. A table
// keeps its cell, fraction, corner and weight scratch inside itself.

#include <cstdint>
#include <vector>

// The grid description.
class CMS_CCM_LUT {
 public:
  CMS_CCM_LUT() = default;
  virtual ~CMS_CCM_LUT() { CMS_CCM_LUT::Release(); }
  CMS_CCM_LUT(const CMS_CCM_LUT&) = delete;
  CMS_CCM_LUT& operator=(const CMS_CCM_LUT&) = delete;

  // Capacity: `inputs` axes of at most maxDims[i] points, maxDims[inputs]
  // outputs. Answers true when the capacity cannot be had.
  virtual bool Init(uint8_t inputs, uint8_t outputs, const uint32_t maxDims[]);
  virtual void Release();
  virtual void Locate(const float x[], uint32_t cellOut[], double fractionOut[]) const = 0;

  // Binds node data owned by the caller: dims[i] points per axis, `outputs`
  // bytes per node. True (failure, table unchanged) beyond the capacity.
  bool Bind(const uint8_t* nodeData, uint8_t inputCount, uint8_t outputCount, const uint32_t dimsIn[]);
  bool Bound() const { return nodes != nullptr; }
  const uint8_t* NodeAt(const uint32_t cellIndex[]) const;
  const uint8_t* NodeOffset(const uint8_t* base, const uint32_t step[]) const;

  uint8_t maxInputs = 0;
  uint8_t maxOutputs = 0;
  int32_t capacity = -1;
  std::vector<uint32_t> maxDims;
  const uint8_t* nodes = nullptr;
  uint8_t inputs = 0;
  uint8_t outputs = 0;
  std::vector<uint32_t> dims;
  int32_t size = -1;
  std::vector<uint32_t> strides;
  std::vector<uint32_t> cell;
  std::vector<double> fraction;
  std::vector<double> complement;
};

// Adds one breakpoint list per axis.
class CMS_CCM_LUT_OPT : public CMS_CCM_LUT {
 public:
  ~CMS_CCM_LUT_OPT() override { CMS_CCM_LUT_OPT::Release(); }
  bool Init(uint8_t inputs, uint8_t outputs, const uint32_t maxDims[]) override;
  void Release() override;
  void Locate(const float x[], uint32_t cellOut[], double fractionOut[]) const override;
  // Copies dims[axis] ascending values; true when there is no such axis.
  bool SetBreakpoints(const float values[], uint32_t axis);

  std::vector<std::vector<float>> breakpoints;
};

class CMS_CCM_LUT_OPT_Itp : public CMS_CCM_LUT_OPT {};

class CMS_CCM_LUT_OPT_ItpDBL : public CMS_CCM_LUT_OPT_Itp {
 public:
  explicit CMS_CCM_LUT_OPT_ItpDBL(int cornerCount);

  // Each locates x, weighs the corners and sums per output channel.
  virtual void EvaluateBytes(const float x[], uint8_t out[]);
  // In 0..255, not rounded.
  virtual void EvaluateClamped(const float x[], float out[]);
  virtual void EvaluateDouble(const float x[], double out[]);
  virtual void CornerWeights(const uint32_t cellIndex[], const double fractions[], double weightsOut[],
                             const uint8_t* cornersOut[]) = 0;

  int cornerCount;
  const uint8_t* corners[8] = {};
  double weights[8] = {};

 private:
  double Sum(int channel) const;
  void Prepare(const float x[]);
};

class CMS_CCM_LUT_3D_OPT_Cube : public CMS_CCM_LUT_OPT_ItpDBL {
 public:
  CMS_CCM_LUT_3D_OPT_Cube() : CMS_CCM_LUT_OPT_ItpDBL(8) {}
  void CornerWeights(const uint32_t cellIndex[], const double fractions[], double weightsOut[],
                     const uint8_t* cornersOut[]) override;
};

class CMS_CCM_LUT_3D_OPT_Tetra : public CMS_CCM_LUT_OPT_ItpDBL {
 public:
  CMS_CCM_LUT_3D_OPT_Tetra() : CMS_CCM_LUT_OPT_ItpDBL(4) {}
  void CornerWeights(const uint32_t cellIndex[], const double fractions[], double weightsOut[],
                     const uint8_t* cornersOut[]) override;
};
