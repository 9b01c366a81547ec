#pragma once
// One ICC profile of a transform chain: read from a file or a memory image
// (ICC.1, versions 2 and 4 alike) or built from the colour model's tag sets,
// identified as one of the profile classes, converting between device values
// and the connection space the caller asks for.

#include <cstdint>
#include <memory>

#include "colour/cmm/cms_asic_emulator.h"
#include "colour/cmm/cms_objects.h"
#include "colour/cmm/icc_profile_classes.h"
#include "colour/cmm/icc_profile_format.h"
#include "colour/cmm/icc_utils.h"

class ICC_Profile : public CMS_CounterColorProfile, public ICC_ColorConversion {
 public:
  ICC_Profile();
  ~ICC_Profile() override;

  virtual int Unsupported1() { return 1; }
  virtual int Unsupported2() { return 1; }
  uint32_t Serial() const override { return serial_; }

  int LoadFile(const char* path);
  // A memory image of imageSize bytes (fd -1), or an open file (any other fd,
  // image ignored). Nothing outside the image or file is read.
  int Load(const uint8_t* image, int fd, uint32_t imageSize);
  int BuildMatrixProfile(const ICC_MatrixTagSet& tags, const ICC_ProfileHeader& header);
  int BuildOutputProfile(const ICC_OutputTagSet& tags, const ICC_ProfileHeader& header);
  virtual int DeviceToPCS(uint32_t deviceSpace, float* px, int count, uint32_t wantedPcs);
  virtual int PCSToDevice(uint32_t inputPcs, float* px, int count, uint32_t deviceSpace);

  uint32_t SetIntent(uint32_t intent) {
    uint32_t old = intent_;
    intent_ = intent;
    return old;
  }
  uint32_t GetIntent() const { return intent_; }
  void GetIlluminant(float xyz[3]) const;
  uint32_t GetDeviceSpace() const;
  uint32_t GetDeviceClass() const { return header_.deviceClass; }
  uint32_t GetPCS() const { return header_.pcs; }
  int GetB2AGridPoints() const { return active_ ? active_->GetB2AGridPoints() : 0; }
  int GetB2APrecision() const { return active_ ? active_->GetB2APrecision() : 0; }
  void Reset();

  int ClassCode() const { return classCode_; }
  const char* Name() const { return name_.Text(); }
  const ICC_ProfileHeader& Header() const { return header_; }
  const ICC_IdentifyTag& Directory() const { return directory_; }
  ICC_prfBase* ActiveClass() const { return active_; }

  ICC_prfBase* CreateMono(const ICC_Source& src);
  ICC_prfBase* CreateMatrix(const ICC_Source& src);
  ICC_prfBase* CreateInputNCL(const ICC_Source& src);
  ICC_prfBase* CreateDisplayNCL(const ICC_Source& src);
  ICC_prfBase* CreateOutputColor(const ICC_Source& src);
  ICC_prfBase* CreateDeviceLink(const ICC_Source& src);
  ICC_prfBase* CreateColorSpaceConv(const ICC_Source& src);
  ICC_prfBase* CreateAbstract(const ICC_Source& src);
  ICC_prfBase* CreateNamedColor(const ICC_Source& src);

 private:
  enum Slot { kMono, kMatrix, kInputLut, kDisplayLut, kOutput, kLink, kColourSpace, kAbstract, kNamed, kSlots };
  template <typename Class>
  ICC_prfBase* Create(Slot slot, const ICC_Source* src);
  int LoadFrom(const ICC_Source& profile);

  uint32_t serial_ = 0;
  ICC_String name_;
  ICC_ProfileHeader header_;
  ICC_IdentifyTag directory_;
  uint32_t intent_ = 0;
  int classCode_ = 0;
  ICC_prfBase* active_ = nullptr;
  std::unique_ptr<ICC_prfBase> classes_[kSlots];
  ICC_ASICEmulator asic_;
};
