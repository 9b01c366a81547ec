/*
 * Turns a logical colour space into a chain of two or three ICC profiles and has the transform
 * engine build one transform block from it. The source profile comes from a built-in resource, a
 * named file, or a matrix profile computed from endpoints and gamma; an optional target follows,
 * then the destination. The int helpers return 0 for success and non-zero for failure, and a
 * failed load ends the build with a null handle. The handle-based functions lock the profiles only
 * while building, then adjust the finished block in place.
 */
#include "colour/cmm/cms_profile_transform.h"

#include <cmath>
#include <string>

#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_post_process.h"
#include "colour/cmm/cms_transform_engine.h"
#include "colour/cmm/icc_profile.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"

namespace {

constexpr int kSRGBResource = 101;
constexpr char kMonitorDescription[] = "MonitorProfile Created By ZEPDATA CMM";
constexpr char kMonitorCopyright[] = "Copyright ZEPDATA. All rights reserved.";

// The header's size field bounds the image, which must lie inside the bytes.
int LoadImage(ICC_Profile& p, const uint8_t* bytes, size_t available) {
  if (!bytes || available < ICC_ProfileHeader::kBytes) return 1;
  const uint32_t claimed = ICC_LoadBE32(bytes);
  // Both bounds matter: a claim below the header size could not hold a header, and one above the
  // available bytes would make the loader read past them. Bytes after the claimed size are
  // ignored.
  if (claimed < ICC_ProfileHeader::kBytes || claimed > available) return 1;
  return p.Load(bytes, -1, claimed);
}

int LoadBuiltInSRGB(ICC_Profile& p) {
  // A null module would make FindResourceA search the executable of the process instead of this
  // module.
  if (!CMS_ModuleInstance) return 1;
  HRSRC res = FindResourceA(CMS_ModuleInstance, MAKEINTRESOURCEA(kSRGBResource), MAKEINTRESOURCEA(RT_RCDATA_ID));
  HGLOBAL loaded = res ? LoadResource(CMS_ModuleInstance, res) : nullptr;
  const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!bytes) return 1;
  return LoadImage(p, bytes, SizeofResource(CMS_ModuleInstance, res));
}

int LoadNamedProfile(ICC_Profile& p, const char (&fileName)[260]) {
  std::string native;
  // The name may fill all 260 characters without a terminator, so its length is bounded by the
  // array and not found with strlen.
  if (!ze::files::ToNativePath(std::string_view(fileName, strnlen(fileName, sizeof fileName)), native)) return 1;
  return p.LoadFile(native.c_str());
}

int BuildMonitorProfile(ICC_Profile& p, const CMS_LogColorSpace& cs) {
  ICC_MatrixTagSet tags;
  if (tags.desc.SetText(kMonitorDescription, kMonitorDescription, "", 0, 0)) return 1;
  ICC_ttpXYZ* colorant[3] = {&tags.rXYZ, &tags.gXYZ, &tags.bXYZ};
  for (int c = 0; c < 3; ++c) {
    float xyz[3];
    // Endpoints are 2.30 fixed point: 0x40000000 becomes 1.0 and 0x20000000 becomes 0.5.
    for (int k = 0; k < 3; ++k) xyz[k] = float(std::ldexp(double(cs.endpoints[3 * c + k]), -30));
    if (colorant[c]->SetValues(1, xyz)) return 1;
  }
  const float white[3] = {0.95045f, 1.0f, 1.08905f};
  if (tags.wtpt.SetValues(1, white) || tags.cprt.SetText(kMonitorCopyright)) return 1;
  ICC_supCurve* trc[3] = {&tags.rTRC, &tags.gTRC, &tags.bTRC};
  for (int c = 0; c < 3; ++c) {
    ICC_UINT16Vector curve;
    if (curve.Resize(1024)) return 1;
    const double g = std::ldexp(double(cs.gamma[c]), -16);
    // Samples the power curve at 1024 even steps and rounds to the nearest 16-bit value. With
    // gamma 0x20000 (2.0), entry 512 is (512/1023)^2 * 65535, stored as 16416; entry 1023 is
    // 65535.
    for (int i = 0; i < 1024; ++i) curve.Set(i, int(std::floor(std::pow(i / 1023.0, g) * 65535.0 + 0.5)));
    if (trc[c]->SetFromVector(curve)) return 1;
  }
  ICC_ProfileHeader h;
  h.Init();
  h.deviceClass = ICC_Sig("mntr");
  h.colourSpace = icc_sig::kRgb;
  h.pcs = icc_sig::kXyz;
  h.renderingIntent = uint32_t(cs.intent) & 0xFF;
  return p.BuildMatrixProfile(tags, h);
}

int LoadSource(ICC_Profile& p, const CMS_LogColorSpace& cs) {
  switch (cs.csType) {
    case cms_cs::kSRGB:
    case cms_cs::kWindows:
      return LoadBuiltInSRGB(p);
    case cms_cs::kCalibratedRgb:
      // An empty file name means the record describes the space itself, through its endpoints and
      // gamma.
      return cs.fileName[0] ? LoadNamedProfile(p, cs.fileName) : BuildMonitorProfile(p, cs);
    default:
      return 1;
  }
}

// A locked profile handle for the length of one build.
class LockedProfile {
 public:
  // A null handle leaves null bytes and size 0, which is how an omitted target reaches the
  // builder. The size is that of the whole allocation, so the profile's own header decides how
  // much is read.
  explicit LockedProfile(HGLOBAL h) : h_(h) {
    if (h_) {
      bytes_ = static_cast<const uint8_t*>(GlobalLock(h_));
      size_ = bytes_ ? GlobalSize(h_) : 0;
    }
  }
  ~LockedProfile() {
    if (bytes_) GlobalUnlock(h_);
  }
  LockedProfile(const LockedProfile&) = delete;
  LockedProfile& operator=(const LockedProfile&) = delete;
  const uint8_t* Bytes() const { return bytes_; }
  size_t Size() const { return size_; }

 private:
  HGLOBAL h_;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

uint32_t LastOutputSpace(HGLOBAL h) {
  auto* b = static_cast<CMS_TransformBlock*>(GlobalLock(h));
  if (!b) return 0;
  // The chain's output space is that of its last stage; 0 stands for no stages or a failed lock.
  const uint32_t space = b->stageCount ? CMS_StageRecords(b)[b->stageCount - 1].outputSpace : 0;
  GlobalUnlock(h);
  return space;
}

}  // namespace

HGLOBAL CMS_CreateProfileTransform(const CMS_LogColorSpace* cs, const uint8_t* dst, size_t dstSize,
                                   const uint8_t* target, size_t targetSize) {
  if (!cs || !dst) return nullptr;
  ICC_Profile profiles[3];
  if (LoadSource(profiles[0], *cs)) return nullptr;
  int count = 2;
  if (target) {
    if (LoadImage(profiles[1], target, targetSize)) return nullptr;
    count = 3;
  }
  // The destination is last in the chain: index 1 without a target, index 2 with one.
  if (LoadImage(profiles[count - 1], dst, dstSize)) return nullptr;
  uint32_t intents[3];
  for (int i = 0; i < count; ++i) intents[i] = profiles[i].GetIntent();
  return CMS_BuildTransformBlock(profiles, count, intents, 0);
}

HGLOBAL CMS_CreateColorTransform(const CMS_LogColorSpace* cs, HGLOBAL destination, HGLOBAL target) {
  HGLOBAL h;
  {
    LockedProfile dst(destination), tgt(target);
    h = CMS_CreateProfileTransform(cs, dst.Bytes(), dst.Size(), tgt.Bytes(), tgt.Size());
  }
  if (!h) return nullptr;
  const uint32_t out = LastOutputSpace(h);
  if (out == icc_sig::kRgb || out == icc_sig::kCmy) {
    if (auto* b = static_cast<CMS_TransformBlock*>(GlobalLock(h))) {
      CMS_SetupMkkPostProcess(b, 3, 0, 0, 0);
      GlobalUnlock(h);
    }
  }
  return h;
}

HGLOBAL CMS_CreateColorTransform2(const CMS_LogColorSpace* cs, HGLOBAL destination, HGLOBAL target,
                                  const int32_t* settings) {
  HGLOBAL h = CMS_CreateColorTransform(cs, destination, target);
  // Null settings leave the transform unadjusted; otherwise two values are read from the array.
  if (!h || !settings) return h;
  if (auto* b = static_cast<CMS_TransformBlock*>(GlobalLock(h))) {
    CMS_SetTransformAdjust(b, settings[0], settings[1]);
    GlobalUnlock(h);
  }
  return h;
}
