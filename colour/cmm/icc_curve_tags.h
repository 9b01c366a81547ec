#pragma once
// Tone curves: sampled/gamma curves ('curv') and parametric curves ('para'),
// evaluated forward and inverse on pixel records of four floats in place.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "colour/cmm/icc_tag.h"
#include "colour/cmm/icc_vector.h"

class ICC_ttpCurveBase : public ICC_ttpBase {
 public:
  // 0 when evaluated, 1 when the curve cannot be evaluated.
  virtual int Apply(float* values, int count, int stride) const = 0;
  virtual int ApplyInverse(float* values, int count, int stride) const = 0;
  virtual void Dump(FILE* stream) const = 0;
};

class ICC_ttpCurve final : public ICC_ttpCurveBase {
 public:
  static constexpr uint32_t kMaxEntries = 20000;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override;
  uint8_t* Serialize(uint32_t* outSize) const override;
  // The curv forward evaluation always steps one pixel record (four floats).
  int Apply(float* values, int count, int stride) const override;
  int ApplyInverse(float* values, int count, int stride) const override;
  void Dump(FILE* stream) const override;

  int SetFromVector(const ICC_UINT16Vector& v);
  int CopyTo(ICC_ttpCurve& target) const;

  int Count() const { return count_; }
  const uint16_t* Entries() const { return entries_.data(); }
  float Gamma() const { return gamma_; }

  float Forward(float x) const;
  float Inverse(float y) const;

 private:
  // The entry nearest to d among entries 1 to n - 2, the lowest index among
  // equal distances: by scanning them all, and by two binary searches where
  // those entries never fall (order_ 1) or never rise (order_ -1).
  int NearestByScan(float d) const;
  int NearestInOrder(float d) const;
  void NoteOrder();

  int count_ = 0;
  std::vector<uint16_t> entries_;
  float gamma_ = 0.0f;
  int order_ = 0;  // 1 non-decreasing, -1 non-increasing, 0 neither (or unknown)
};

class ICC_ttpParaCurve final : public ICC_ttpCurveBase {
 public:
  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override;
  uint8_t* Serialize(uint32_t* outSize) const override { return nullptr; }
  int Apply(float* values, int count, int stride) const override;
  int ApplyInverse(float* values, int count, int stride) const override;
  void Dump(FILE* stream) const override;

  int CopyTo(ICC_ttpParaCurve& target) const;

  // The parameter count of a function type, 0 for an unknown type.
  static int ParamCountFor(unsigned functionType);
  uint16_t FunctionType() const { return functionType_; }
  int ParamCount() const { return paramCount_; }
  const float* Params() const { return params_.data(); }

 private:
  uint16_t functionType_ = 255;
  int paramCount_ = 0;
  std::vector<float> params_;
};

class ICC_supCurve {
 public:
  ICC_supCurve() = default;
  virtual ~ICC_supCurve() = default;
  ICC_supCurve(const ICC_supCurve&) = delete;
  ICC_supCurve& operator=(const ICC_supCurve&) = delete;

  uint32_t Read(const uint8_t* data, int file, uint32_t size) {
    ICC_Source src(data, file, size);
    return ReadFrom(src);
  }
  uint32_t ReadFrom(ICC_Source& src);
  int SetFromVector(const ICC_UINT16Vector& v);
  int CopyTo(ICC_supCurve& target) const;
  int Apply(float* values, int count, int stride) const {
    return current_ ? current_->Apply(values, count, stride) : 1;
  }
  int ApplyInverse(float* values, int count, int stride) const {
    return current_ ? current_->ApplyInverse(values, count, stride) : 1;
  }
  uint32_t GetTypeSignature() const { return current_ ? current_->GetTypeSignature() : 0; }
  uint8_t* Serialize(uint32_t* outSize) const { return current_ ? current_->Serialize(outSize) : nullptr; }
  const ICC_ttpCurveBase* Current() const { return current_; }
  void Clear();

 private:
  ICC_ttpCurveBase* current_ = nullptr;
  std::unique_ptr<ICC_ttpCurve> curv_;
  std::unique_ptr<ICC_ttpParaCurve> para_;
};
