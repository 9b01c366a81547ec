/*
 * Loads an ICC profile from memory or a descriptor, or builds one from ready-made tags, and then
 * converts pixels between device and connection space. Loading goes from header to tag directory
 * to a class code, which decides the class object that reads the tags. active_ points at that
 * object inside classes_, and both conversions refuse to run while it is null or classCode_ is 0.
 * Setting up a profile ends by handing over the white point and drawing a new serial.
 */
#include "colour/cmm/icc_profile.h"

#include <sys/stat.h>

#include "colour/cmm/cms_colour_maths.h"

ICC_Profile::ICC_Profile() {
  header_.Clear();
  name_.Assign("null");
}

ICC_Profile::~ICC_Profile() = default;

// Returns to the state with no profile, in which conversions fail and the serial is 0. white_ and
// intent_ are kept: the next successful setup passes white_ on and sets intent_ itself.
void ICC_Profile::Reset() {
  classCode_ = 0;
  name_.Assign("null");
  header_.Clear();
  directory_.Clear();
  for (auto& c : classes_) c.reset();
  active_ = nullptr;
  serial_ = 0;
}

template <typename Class>
ICC_prfBase* ICC_Profile::Create(Slot slot, const ICC_Source* src) {
  // The slot is emptied first and refilled only after a successful load, so a failure leaves it
  // null and not holding the old object.
  classes_[slot].reset();
  auto obj = std::make_unique<Class>();
  if (src && obj->Load(directory_, *src)) return nullptr;
  classes_[slot] = std::move(obj);
  return classes_[slot].get();
}

ICC_prfBase* ICC_Profile::CreateMono(const ICC_Source& s) { return Create<ICC_prfMono>(kMono, &s); }
ICC_prfBase* ICC_Profile::CreateMatrix(const ICC_Source& s) { return Create<ICC_prf3ComMat>(kMatrix, &s); }
ICC_prfBase* ICC_Profile::CreateInputNCL(const ICC_Source& s) { return Create<ICC_prfInputNCL>(kInputLut, &s); }
ICC_prfBase* ICC_Profile::CreateDisplayNCL(const ICC_Source& s) { return Create<ICC_prfDisplayNCL>(kDisplayLut, &s); }
ICC_prfBase* ICC_Profile::CreateOutputColor(const ICC_Source& s) { return Create<ICC_prfOutputColor>(kOutput, &s); }
ICC_prfBase* ICC_Profile::CreateDeviceLink(const ICC_Source& s) { return Create<ICC_prfDeviceLink>(kLink, &s); }
// These classes hold no tags and run no load.
ICC_prfBase* ICC_Profile::CreateColorSpaceConv(const ICC_Source&) {
  return Create<ICC_prfColorSpaceConv>(kColourSpace, nullptr);
}
ICC_prfBase* ICC_Profile::CreateAbstract(const ICC_Source&) { return Create<ICC_prfAbstract>(kAbstract, nullptr); }
ICC_prfBase* ICC_Profile::CreateNamedColor(const ICC_Source&) { return Create<ICC_prfNamedColor>(kNamed, nullptr); }

int ICC_Profile::LoadFrom(const ICC_Source& profile) {
  uint8_t raw[ICC_ProfileHeader::kBytes];
  // Reading through a copy leaves the position of `profile` alone for the directory and the class
  // objects.
  ICC_Source head = profile;
  if (!head.Read(raw, sizeof raw)) {
    Reset();
    return 1;
  }
  header_ = ICC_ProfileHeader::FromBytes(raw);
  if (header_.magic != icc_sig::kAcsp) {
    Reset();
    return 1;
  }
  intent_ = header_.renderingIntent;
  ICC_Source dir = profile.From(ICC_ProfileHeader::kBytes);
  if (directory_.ReadDirectory(dir)) {
    Reset();
    return 1;
  }
  classCode_ = directory_.Classify(header_.deviceClass, header_.pcs, header_.colourSpace);
  // Several codes share a class: 1, 4 and 7 the mono one, 2 and 5 the matrix one. A code outside
  // 1..12 rejects the profile.
  switch (classCode_) {
    case 1: case 4: case 7: active_ = CreateMono(profile); break;
    case 2: case 5: active_ = CreateMatrix(profile); break;
    case 3: active_ = CreateInputNCL(profile); break;
    case 6: active_ = CreateDisplayNCL(profile); break;
    case 8: active_ = CreateOutputColor(profile); break;
    case 9: active_ = CreateDeviceLink(profile); break;
    case 10: active_ = CreateColorSpaceConv(profile); break;
    case 11: active_ = CreateAbstract(profile); break;
    case 12: active_ = CreateNamedColor(profile); break;
    default:
      Reset();
      return 1;
  }
  // The null test must come first, as a failed Create() ends up here too. The device space is
  // passed with its aliases resolved, so a k3Clr profile is checked as RGB.
  if (!active_ || active_->CheckLutChannels(GetDeviceSpace(), header_.pcs)) {
    Reset();
    return 1;
  }
  // The class object is new, so it has to be given the white point again on each load.
  active_->SetWhite(white_);
  serial_ = CMS_NextProfileSerial();
  return 0;
}

// For a memory descriptor the image and its size are used; otherwise both are ignored and fstat
// supplies the size. The descriptor stays open for the caller to close.
int ICC_Profile::Load(const uint8_t* image, int fd, uint32_t imageSize) {
  if (ICC_IsMemoryFd(fd)) {
    if (!image) {
      Reset();
      return 1;
    }
    return LoadFrom(ICC_Source::Memory(image, imageSize));
  }
  struct stat st{};
  if (fstat(fd, &st) != 0 || st.st_size < 0) {
    Reset();
    return 1;
  }
  // Profiles beyond 4 GiB cannot be addressed by their own offsets.
  const uint64_t size = uint64_t(st.st_size) > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint64_t(st.st_size);
  // A 5 GiB file is presented as 4294967295 bytes; without the cap the cast would wrap its size to
  // 1 GiB.
  return LoadFrom(ICC_Source::FileAt(fd, 0, uint32_t(size)));
}

int ICC_Profile::LoadFile(const char* path) {
  // Returns before Load() leave the current profile in place, whereas a failure inside Load()
  // resets it.
  if (!path || !*path) return 1;
  int fd = ICC_OpenFile(path);
  if (fd == -1) return 1;
  if (fd == 0) {
    // Descriptor 0 means "memory image" to every reader.
    ICC_CloseFile(fd);
    return 1;
  }
  int result = Load(nullptr, fd, 0);
  ICC_CloseFile(fd);
  // Set after Load() because its failure path renames the profile to "null"; the path is thus
  // recorded even when the result is 1.
  name_.Assign(path);
  return result;
}

int ICC_Profile::BuildMatrixProfile(const ICC_MatrixTagSet& tags, const ICC_ProfileHeader& h) {
  // Checked before Reset(), so refused arguments do not cost the caller the current profile.
  if (h.magic != icc_sig::kAcsp || ICC_ChannelCount(h.colourSpace) != 3 || ICC_ChannelCount(h.pcs) != 3) return 1;
  Reset();
  auto cls = std::make_unique<ICC_prf3ComMat>();
  ICC_prf3ComMat* m = cls.get();
  classes_[kMatrix] = std::move(cls);
  active_ = m;
  // The code LoadFrom() also maps to the matrix class; it must be nonzero for the conversions to
  // run.
  classCode_ = 5;
  if (m->BuildFrom(tags)) {
    Reset();
    return 1;
  }
  name_.Assign("sample - 3cm.icc");
  // Stored after Reset(), which would have cleared it. The intent is set to 0 here and not taken
  // from the header.
  header_ = h;
  intent_ = 0;
  active_->SetWhite(white_);
  serial_ = CMS_NextProfileSerial();
  return 0;
}

int ICC_Profile::BuildOutputProfile(const ICC_OutputTagSet& t, const ICC_ProfileHeader& h) {
  const int a = ICC_ChannelCount(h.colourSpace), b = ICC_ChannelCount(h.pcs);
  if (a < 1 || a > 4 || b < 1 || b > 4) return 1;
  auto shape = [](const ICC_supLut& l, int in, int out) {
    return l.GetInputChannels() == in && l.GetOutputChannels() == out;
  };
  // An optional table may be missing, but one that is present must have the right channel counts.
  auto optional = [&](const ICC_supLut& l, int in, int out) { return !l.GetTypeSignature() || shape(l, in, out); };
  // With CMYK and Lab, a is 4 and b is 3: the A2B tables must be 4 to 3, the B2A tables 3 to 4,
  // and gamt 3 to 1.
  if (!shape(t.A2B0, a, b) || !shape(t.B2A0, b, a) || !optional(t.A2B1, a, b) || !optional(t.A2B2, a, b) ||
      !optional(t.B2A1, b, a) || !optional(t.B2A2, b, a) || !shape(t.gamt, b, 1))
    return 1;
  Reset();
  auto cls = std::make_unique<ICC_prfOutputColor>();
  ICC_prfOutputColor* o = cls.get();
  classes_[kOutput] = std::move(cls);
  active_ = o;
  classCode_ = 8;
  if (o->BuildFrom(t)) {
    Reset();
    return 1;
  }
  name_.Assign("sample - outputcolor.icc");
  header_ = h;
  intent_ = 0;
  active_->SetWhite(white_);
  serial_ = CMS_NextProfileSerial();
  return 0;
}

// The class object first writes values in the profile's own connection space, which are then
// converted to the space w. If that second step fails, 1 is returned with px already changed.
int ICC_Profile::DeviceToPCS(uint32_t s, float* px, int n, uint32_t w) {
  if (classCode_ == 0 || !active_) return 1;
  active_->DeviceToPCS(s, px, n, header_.pcs, intent_);
  return CMS_ConvertXYZLab(px, n, header_.pcs, w, white_) ? 1 : 0;
}

int ICC_Profile::PCSToDevice(uint32_t w, float* px, int n, uint32_t s) {
  if (classCode_ == 0 || !active_) return 1;
  // Mirror order of DeviceToPCS: the class object expects the profile's own connection space, so a
  // failed conversion stops before it runs.
  if (CMS_ConvertXYZLab(px, n, w, header_.pcs, white_)) return 1;
  active_->PCSToDevice(header_.pcs, px, n, s, intent_);
  return 0;
}

void ICC_Profile::GetIlluminant(float xyz[3]) const {
  for (int i = 0; i < 3; ++i) {
    uint8_t be[4];
    // Writes the header integer back as big-endian bytes to reuse the fixed-point reader, which
    // divides by 65536: 0x00018000 gives 1.5.
    ICC_StoreBE32(be, header_.illuminant[i]);
    xyz[i] = ICC_ReadS15Fixed16(be);
  }
}

// Treats generic three- and four-channel data as RGB and CMYK; other signatures are returned as
// they are, and the header keeps its original value.
uint32_t ICC_Profile::GetDeviceSpace() const {
  if (header_.colourSpace == icc_sig::k3Clr) return icc_sig::kRgb;
  if (header_.colourSpace == icc_sig::k4Clr) return icc_sig::kCmyk;
  return header_.colourSpace;
}
