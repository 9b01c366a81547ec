#pragma once
// The profile classes: which tags a class needs, how they load, and the two
// conversions (device to PCS, PCS to device) in the profile's own PCS.

#include <cstdint>
#include <memory>

#include "colour/cmm/icc_profile_format.h"

class ICC_prfBase {
 public:
  enum Lut { kA2B0, kA2B1, kA2B2, kB2A0, kB2A1, kB2A2, kLutCount };
  // One entry of a tag export; a LUT member that shares an earlier exported
  // member's object is written as a share of that entry.
  struct ExportEntry {
    uint32_t signature;
    const ICC_supLut* lut;
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size;
  };

  ICC_prfBase() = default;
  virtual ~ICC_prfBase() = default;
  ICC_prfBase(const ICC_prfBase&) = delete;
  ICC_prfBase& operator=(const ICC_prfBase&) = delete;

  virtual int EvaluateGamut(float* px, int count) { return 1; }
  virtual int SampleInverse(int direction, uint32_t intent, uint32_t deviceSpace, uint32_t pcs, float** out,
                            int* outCount) {
    return 1;
  }
  virtual int ExportTags(ICC_TagList& list) const { return 1; }
  virtual void DeviceToPCS(uint32_t deviceSpace, float* px, int count, uint32_t pcs, uint32_t intent) const;
  virtual void PCSToDevice(uint32_t pcs, float* px, int count, uint32_t deviceSpace, uint32_t intent) const;
  void PrintCprt() const;
  void PrintDescription() const;
  virtual int GetChannelCurve(int channel, uint16_t table[256], int matrix[9]) const { return 1; }

  // 0 = loaded, 1 = refused.
  virtual int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) { return 0; }

  int LoadCommonTags(const ICC_IdentifyTag& dir, const ICC_Source& profile);
  void LoadLutTag(const ICC_IdentifyTag& dir, const ICC_Source& profile, Lut which);
  void SetWhite(const float white[3]);
  int CheckLutChannels(uint32_t deviceSpace, uint32_t pcs) const;
  int GetB2AGridPoints() const { return lut_[kB2A0] ? lut_[kB2A0]->GetGridPoints() : 0; }
  int GetB2APrecision() const { return lut_[kB2A0] ? lut_[kB2A0]->GetPrecision() : 0; }

  const ICC_supLut* LutTag(Lut which) const { return lut_[which]; }
  const ICC_ttpXYZMediaWhite* MediaWhite() const { return wtpt_.get(); }
  const ICC_ttpS15Fixed16Chromatic* Chad() const { return chad_.get(); }
  const ICC_supDescription* Description() const { return desc_.get(); }
  const ICC_ttpText& Copyright() const { return cprt_; }

 protected:
  const float* ReferenceWhite() const;
  // Runs `op` on XYZ values: directly for an XYZ PCS, else between a
  // conversion to XYZ and back to Lab with the reference white.
  template <typename Op>
  void InXYZ(uint32_t pcs, float* px, int count, Op op) const;
  void ApplyChadTo(uint32_t pcs, float* px, int count) const;
  void ApplyChadFrom(uint32_t pcs, float* px, int count) const;
  void ReadCprt(const ICC_IdentifyTag& dir, const ICC_Source& profile, int requiredPosition);
  // Copies the description, media white, adaptation and cprt of a tag set.
  int CopyCommon(const ICC_supDescription& desc, const ICC_ttpXYZ& wtpt, const ICC_ttpS15Fixed16Chromatic& chad,
                 const ICC_ttpText& cprt);
  const ICC_supLut* Pick(Lut preferred, Lut fallback) const { return lut_[preferred] ? lut_[preferred] : lut_[fallback]; }
  static int WriteExport(std::vector<ExportEntry>& entries, ICC_TagList& list);

  std::unique_ptr<ICC_supDescription> dmnd_, dmdd_, desc_;
  std::unique_ptr<ICC_ttpXYZMediaWhite> wtpt_;
  ICC_ttpText cprt_;
  // LUT members; A2B1/A2B2 may share the A2B0 object (B2A likewise), so the
  // members are views and ownedLut_ holds each distinct object once.
  const ICC_supLut* lut_[kLutCount] = {};
  std::unique_ptr<ICC_supLut> ownedLut_[kLutCount];
  std::unique_ptr<ICC_ttpS15Fixed16Chromatic> chad_;
};

class ICC_prf3ComMat final : public ICC_prfBase {
 public:
  int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) override;
  int BuildFrom(const ICC_MatrixTagSet& s);
  int ExportTags(ICC_TagList& list) const override;
  void DeviceToPCS(uint32_t deviceSpace, float* px, int count, uint32_t pcs, uint32_t intent) const override;
  void PCSToDevice(uint32_t pcs, float* px, int count, uint32_t deviceSpace, uint32_t intent) const override;
  int GetChannelCurve(int channel, uint16_t table[256], int matrix[9]) const override;
  void ApplyMatrixTRC(float* px, int count) const;
  void ApplyInverseMatrixTRC(float* px, int count) const;
  const float* ColorantMatrix() const { return m_; }

 private:
  int MakeMatrix();
  ICC_ttpXYZ colorant_[3];
  ICC_supCurve trc_[3];
  float m_[9] = {}, mInv_[9] = {};
};

class ICC_prfMono final : public ICC_prfBase {
 public:
  int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) override;
  void DeviceToPCS(uint32_t deviceSpace, float* px, int count, uint32_t pcs, uint32_t intent) const override;
  void PCSToDevice(uint32_t pcs, float* px, int count, uint32_t deviceSpace, uint32_t intent) const override;
  // `pcs` 'Lab ': the curve's value is L* / 100; otherwise it scales the
  // reference white.
  void ApplyGrayTRC(float* px, int count, uint32_t pcs) const;
  void ApplyInverseGrayTRC(float* px, int count, uint32_t pcs) const;

 private:
  ICC_supCurve kTRC_;
};

class ICC_prfInputNCL final : public ICC_prfBase {
 public:
  int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) override;
  void PCSToDevice(uint32_t, float*, int, uint32_t, uint32_t) const override {}
};

class ICC_prfDisplayNCL final : public ICC_prfBase {
 public:
  int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) override;
};

class ICC_prfOutputColor final : public ICC_prfBase {
 public:
  int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) override;
  int BuildFrom(const ICC_OutputTagSet& t);
  int EvaluateGamut(float* px, int count) override;
  int SampleInverse(int direction, uint32_t intent, uint32_t deviceSpace, uint32_t pcs, float** out,
                    int* outCount) override;
  int ExportTags(ICC_TagList& list) const override;
  const ICC_supLut& Gamut() const { return gamt_; }

 private:
  ICC_supLut gamt_;
};

class ICC_prfDeviceLink final : public ICC_prfBase {
 public:
  int Load(ICC_IdentifyTag& dir, const ICC_Source& profile) override;
  int ExportTags(ICC_TagList& list) const override;
  void DeviceToPCS(uint32_t deviceSpace, float* px, int count, uint32_t pcs, uint32_t intent) const override;
  void PCSToDevice(uint32_t, float*, int, uint32_t, uint32_t) const override {}

 private:
  ICC_ttpProfSeqDesc pseq_;
};

// Accepted, but they convert nothing and hold no tags.
class ICC_prfColorSpaceConv final : public ICC_prfBase {
 public:
  void DeviceToPCS(uint32_t, float*, int, uint32_t, uint32_t) const override {}
  void PCSToDevice(uint32_t, float*, int, uint32_t, uint32_t) const override {}
};
class ICC_prfAbstract final : public ICC_prfBase {
 public:
  void DeviceToPCS(uint32_t, float*, int, uint32_t, uint32_t) const override {}
  void PCSToDevice(uint32_t, float*, int, uint32_t, uint32_t) const override {}
};
class ICC_prfNamedColor final : public ICC_prfBase {
 public:
  void DeviceToPCS(uint32_t, float*, int, uint32_t, uint32_t) const override {}
  void PCSToDevice(uint32_t, float*, int, uint32_t, uint32_t) const override {}
};
