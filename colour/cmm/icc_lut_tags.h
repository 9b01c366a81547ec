/*
 * Converts colour pixels through a profile's lookup tables, in place, with two concrete pipelines
 * behind one abstract base. ICC_supLut is the entry point: it owns the concrete object and
 * forwards queries and serialising through a base pointer, answering zero or null while it holds
 * none. The base keeps what both pipelines share: channel counts, precision, matrix and colour
 * grid. The lut8/lut16 class adds input and output tables, the other one three curve sets and a
 * pointer to the member function that runs its stages.
 */
#pragma once
// Lookup-table tags: lut8/lut16 ('mft1', 'mft2') and lutAtoB/lutBtoA
// ('mAB ', 'mBA '), with the conversions of PCS and device values into and
// out of table units.

#include <cstdint>
#include <memory>

#include "colour/cmm/icc_clut.h"
#include "colour/cmm/icc_curve_tags.h"
#include "colour/cmm/icc_onedim_table.h"
#include "colour/cmm/icc_tag.h"

// Table-unit conversions over pixel records of four floats, in place.
// precision 1 selects the 8-bit constants, anything else the 16-bit ones.
void ICC_EncodeLabLegacy(float* px, int count, int precision);
void ICC_EncodeLabV4(float* px, int count, int precision);
void ICC_EncodeXYZ(float* px, int count, int precision);
void ICC_EncodeDevice(float* px, int count, int precision);
void ICC_EncodeForTable(uint32_t space, float* px, int count, int precision, bool v4Lab);
void ICC_DecodeLabLegacy(float* px, int count, int precision);
void ICC_DecodeLabV4(float* px, int count, int precision);
void ICC_DecodeXYZ(float* px, int count, int precision);
void ICC_DecodeRGB(float* px, int count, int precision);
void ICC_DecodeGray(float* px, int count, int precision);
void ICC_DecodeAll(float* px, int count, int precision);
void ICC_DecodeFromTable(uint32_t space, float* px, int count, int precision, bool v4Lab);
// e00..e22 row-major then the offsets o0..o2; the fourth float is untouched.
void ICC_ApplyLutMatrix(const float matrix[12], float* px, int count);

class ICC_ttpLutBase : public ICC_ttpBase {
 public:
  // Matches the four floats of a pixel record, the most channels one record can carry.
  static constexpr int kMaxChannels = 4;

  // Filling all twelve with -1 puts the marker in matrix[0], so HasMatrix() stays false until a
  // real matrix is stored.
  ICC_ttpLutBase() {
    for (float& m : matrix) m = -1.0f;
  }
  virtual void Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const = 0;
  void ApplyWhiteChecked(uint32_t inSpace, float* px, int count, uint32_t outSpace) const;
  virtual void ApplyClutOnly(uint32_t inSpace, float* px, int count, uint32_t outSpace) const = 0;

  int GetInputChannels() const { return inputChannels; }
  int GetOutputChannels() const { return outputChannels; }
  int GetPrecision() const { return precision; }
  int GetGridPoints() const { return clut.GridPoints(0); }
  // Hands out the twelve floats without consulting HasMatrix(), so a lut with no matrix yields the
  // -1 fill. The pointer leads into this object and dies with it.
  const float* Matrix() const { return matrix; }
  const ICC_subLookupTable& Clut() const { return clut; }

 protected:
  bool HasMatrix() const { return matrix[0] != -1.0f; }

  uint8_t inputChannels = 0;
  uint8_t outputChannels = 0;
  // A first element of exactly -1 marks "no matrix".
  float matrix[12];
  ICC_subLookupTable clut;
  // Bytes per table entry, 1 or 2, and 0 until set. The one-dimensional table loader refuses other
  // values, whereas the unit conversions treat anything but 1 as 16-bit.
  int precision = 0;
};

class ICC_ttpLut8_16 final : public ICC_ttpLutBase {
 public:
  static constexpr uint32_t kMaxEntries = 20000;
  static constexpr int kMaxGridPoints = 200;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override { return 0; }
  uint8_t* Serialize(uint32_t* outSize) const override;
  void Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const override;
  void ApplyClutOnly(uint32_t inSpace, float* px, int count, uint32_t outSpace) const override;

  int Init(int precision, uint8_t inputs, uint8_t outputs, uint8_t gridPoints);
  int SetClutNode(const int* coordinates, const int* values) { return clut.SetNode(coordinates, values); }
  int GetClutNode(const int* coordinates, int* values) const { return clut.GetNode(coordinates, values); }
  int CopyTo(ICC_ttpLut8_16& target) const;

  const ICC_subOneDimTable& InputTables() const { return inputTables; }
  const ICC_subOneDimTable& OutputTables() const { return outputTables; }

 private:
  ICC_subOneDimTable inputTables;
  ICC_subOneDimTable outputTables;
};

class ICC_ttpLutAtoB_BtoA final : public ICC_ttpLutBase {
 public:
  using Sequence = void (ICC_ttpLutAtoB_BtoA::*)(uint32_t inSpace, float* px, int count) const;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override { return 0; }
  // Null comes back with *outSize untouched, so callers must test the pointer before they use the
  // size.
  uint8_t* Serialize(uint32_t* outSize) const override { return nullptr; }
  void Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const override;
  // Runs the whole of Apply(), curves and matrix included where present; this type has no separate
  // grid-only path.
  void ApplyClutOnly(uint32_t inSpace, float* px, int count, uint32_t outSpace) const override {
    Apply(inSpace, px, count, outSpace);
  }
  int CopyTo(ICC_ttpLutAtoB_BtoA& target) const;

  void RunAtoB(uint32_t inSpace, float* px, int count) const;
  void RunBtoA(uint32_t inSpace, float* px, int count) const;

 private:
  // Reads `n` curves from `offset` on, each at a four-byte boundary; the bytes
  // spanned, alignment included.
  uint32_t ReadCurveSet(ICC_Source& tag, uint32_t offset, ICC_supCurve* set, int n);
  // The first curve stands for the whole set: a type signature of 0 there means the set was not
  // loaded.
  static bool Present(const ICC_supCurve* set) { return set[0].GetTypeSignature() != 0; }
  static void ApplyCurves(const ICC_supCurve* set, int n, float* px, int count);
  void ApplyClut(uint32_t inSpace, float* px, int count) const;

  // Holds RunAtoB or RunBtoA, whose signatures it matches. It is not bound to an object, so it
  // must be called through one, and calling it while null is undefined.
  Sequence run = nullptr;
  ICC_supCurve curvesA[16];
  ICC_supCurve curvesM[16];
  ICC_supCurve curvesB[16];
};

class ICC_supLut {
 public:
  ICC_supLut() = default;
  virtual ~ICC_supLut() = default;
  ICC_supLut(const ICC_supLut&) = delete;
  ICC_supLut& operator=(const ICC_supLut&) = delete;

  // The source is a local, so a caller learns the outcome from the return value alone and sees no
  // advanced read position.
  uint32_t Read(const uint8_t* data, int file, uint32_t size) {
    ICC_Source src(data, file, size);
    return ReadFrom(src);
  }
  uint32_t ReadFrom(ICC_Source& src);
  int Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const;
  int ApplyWhiteChecked(uint32_t inSpace, float* px, int count, uint32_t outSpace) const;
  uint8_t* Serialize(uint32_t* outSize) const { return current_ ? current_->Serialize(outSize) : nullptr; }
  // Zero from these getters means that no lut is held. The output profile builder relies on it: a
  // signature of 0 marks an optional table as absent, and 0 channels fail the shape test of a
  // required one.
  int GetInputChannels() const { return current_ ? current_->GetInputChannels() : 0; }
  int GetOutputChannels() const { return current_ ? current_->GetOutputChannels() : 0; }
  int GetPrecision() const { return current_ ? current_->GetPrecision() : 0; }
  int GetGridPoints() const { return current_ ? current_->GetGridPoints() : 0; }
  uint32_t GetTypeSignature() const { return current_ ? current_->GetTypeSignature() : 0; }
  int InitLut8_16(int precision, uint8_t inputs, uint8_t outputs, uint8_t gridPoints);
  int SetClutNode(const int* coordinates, const int* values);
  int GetClutNode(const int* coordinates, int* values) const;
  int CopyTo(ICC_supLut& target) const;
  // Borrowed pointer: it is good until the held lut is replaced or this object is destroyed.
  const ICC_ttpLutBase* Current() const { return current_; }

 private:
  // current_ is dropped before the owners are reset, so it is at no point left aimed at a deleted
  // lut.
  void Clear() {
    current_ = nullptr;
    lut8_16_.reset();
    lutAtoB_.reset();
  }
  // Non-owning alias of whichever lut below is in use. Code that replaces either owner must update
  // it as well.
  ICC_ttpLutBase* current_ = nullptr;
  // Kept by concrete type because SetClutNode() and GetClutNode() are not part of the base
  // interface.
  std::unique_ptr<ICC_ttpLut8_16> lut8_16_;
  std::unique_ptr<ICC_ttpLutAtoB_BtoA> lutAtoB_;
};
