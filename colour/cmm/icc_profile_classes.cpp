/*
 * Builds profile class objects from tag data and converts pixels in place between device values
 * and the connection space. LoadCommonTags reads the tags the classes share, a class's own Load
 * refuses the profile if a tag it depends on is missing, and BuildFrom fills the same members from
 * a tag set. Conversions pick a table, curve or matrix by rendering intent and do white scaling
 * and adaptation on the connection space side. The Load methods fetch required tags by position,
 * so ICC_IdentifyTag::Classify must have matched the directory first. For export, AddEntry
 * serializes members and WriteExport moves them into an ICC_TagList.
 */
#include "colour/cmm/icc_profile_classes.h"

#include <cmath>
#include <cstdio>

#include "colour/cmm/cms_colour_maths.h"

namespace {

// Indexed by the Lut enum, so the order must follow it. Other code also relies on each direction
// taking three places in a row with its 0 table first.
constexpr uint32_t kLutSigs[ICC_prfBase::kLutCount] = {ICC_Sig("A2B0"), ICC_Sig("A2B1"), ICC_Sig("A2B2"),
                                                       ICC_Sig("B2A0"), ICC_Sig("B2A1"), ICC_Sig("B2A2")};
const float kD50[3] = {0.9642f, 1.0f, 0.8249f};

// ReadFrom reports success as nonzero, the reverse of the Load methods, where 0 means loaded. A
// tag that reaches past the end of the profile gives an invalid source and is not read at all.
template <typename Tag>
bool ReadInto(const ICC_IdentifyTag& dir, const ICC_Source& profile, int index, Tag& tag) {
  ICC_Source src = dir.TagSource(index, profile);
  return src.Valid() && tag.ReadFrom(src) != 0;
}

// A tag that is present but can't be decoded is treated like an absent one. The caller gets null
// either way, and each class decides whether that refuses the profile.
template <typename Tag>
std::unique_ptr<Tag> ReadOptional(const ICC_IdentifyTag& dir, const ICC_Source& profile, uint32_t sig) {
  int i = dir.Find(sig);
  if (i < 0) return nullptr;
  auto tag = std::make_unique<Tag>();
  if (!ReadInto(dir, profile, i, *tag)) return nullptr;
  return tag;
}

}  // namespace

// ---- base ------------------------------------------------------------------

const float* ICC_prfBase::ReferenceWhite() const { return wtpt_ ? wtpt_->GetReferenceWhite() : kD50; }

// White scaling and adaptation are linear operations on XYZ and would give wrong colours on Lab
// values. Both conversions must use the same white, or colours would shift even if op did nothing.
// A pcs other than XYZ is taken to be Lab.
template <typename Op>
void ICC_prfBase::InXYZ(uint32_t pcs, float* px, int count, Op op) const {
  if (pcs == icc_sig::kXyz) {
    op();
    return;
  }
  CMS_LabToXYZArray(px, count, ReferenceWhite());
  op();
  CMS_XYZToLabArray(px, count, ReferenceWhite());
}

void ICC_prfBase::ApplyChadTo(uint32_t pcs, float* px, int count) const {
  if (chad_) InXYZ(pcs, px, count, [&] { chad_->ToMediaWhite(px, count); });
}

void ICC_prfBase::ApplyChadFrom(uint32_t pcs, float* px, int count) const {
  if (chad_) InXYZ(pcs, px, count, [&] { chad_->FromMediaWhite(px, count); });
}

// Intents use the ICC numbering: 0 perceptual, 1 media-relative colorimetric, 2 saturation, 3
// absolute colorimetric. Intent 3 has no table of its own, so it uses the colorimetric one and
// then scales to the media white. Intents 1 to 3 fall back to A2B0 if their table is absent.
void ICC_prfBase::DeviceToPCS(uint32_t s, float* px, int n, uint32_t p, uint32_t t) const {
  const ICC_supLut* lut;
  switch (t) {
    case 0: lut = lut_[kA2B0]; break;
    case 1: case 3: lut = Pick(kA2B1, kA2B0); break;
    case 2: lut = Pick(kA2B2, kA2B0); break;
    // Intents above 3 get the plain A2B0 result, with neither white scaling nor adaptation.
    default:
      if (lut_[kA2B0]) lut_[kA2B0]->Apply(s, px, n, p);
      return;
  }
  if (lut) lut->Apply(s, px, n, p);
  if (t == 3 && wtpt_) InXYZ(p, px, n, [&] { wtpt_->ScaleToMediaWhite(px, n); });
  ApplyChadTo(p, px, n);
}

// Undoes DeviceToPCS, so the steps run in reverse: adaptation, then the media white for intent 3,
// and the table last, because the tables expect media-relative values.
void ICC_prfBase::PCSToDevice(uint32_t p, float* px, int n, uint32_t s, uint32_t t) const {
  ApplyChadFrom(p, px, n);
  if (t == 3 && wtpt_) InXYZ(p, px, n, [&] { wtpt_->ScaleFromMediaWhite(px, n); });
  const ICC_supLut* lut;
  switch (t) {
    case 1: case 3: lut = Pick(kB2A1, kB2A0); break;
    case 2: lut = Pick(kB2A2, kB2A0); break;
    default: lut = lut_[kB2A0]; break;
  }
  if (lut) lut->Apply(p, px, n, s);
}

void ICC_prfBase::PrintCprt() const {
  std::printf("%s\n", cprt_.Text() ? cprt_.Text() : "");
}

void ICC_prfBase::PrintDescription() const {
  if (desc_) desc_->Print();
}

// Reads what is there and returns 0 in all cases; the Load methods check afterwards for the
// members they need. The LUT loop must run in ascending order, since LoadLutTag lets a later table
// share one decoded at a lower index.
int ICC_prfBase::LoadCommonTags(const ICC_IdentifyTag& dir, const ICC_Source& profile) {
  dmnd_ = ReadOptional<ICC_supDescription>(dir, profile, ICC_Sig("dmnd"));
  dmdd_ = ReadOptional<ICC_supDescription>(dir, profile, ICC_Sig("dmdd"));
  desc_ = ReadOptional<ICC_supDescription>(dir, profile, ICC_Sig("desc"));
  wtpt_ = ReadOptional<ICC_ttpXYZMediaWhite>(dir, profile, ICC_Sig("wtpt"));
  chad_ = ReadOptional<ICC_ttpS15Fixed16Chromatic>(dir, profile, ICC_Sig("chad"));
  for (int k = 0; k < kLutCount; ++k) LoadLutTag(dir, profile, Lut(k));
  return 0;
}

// The view is cleared first, so a tag that is missing or fails to decode leaves null, which Pick
// treats as a reason to fall back.
void ICC_prfBase::LoadLutTag(const ICC_IdentifyTag& dir, const ICC_Source& profile, Lut which) {
  lut_[which] = nullptr;
  ownedLut_[which].reset();
  const int i = dir.Find(kLutSigs[which]);
  if (i < 0) return;
  // A2B1/A2B2 stored at the offset of A2B0 (or A2B2 at that of A2B1) share
  // the object decoded for it; the B2A tags likewise.
  const Lut zero = which <= kA2B2 ? kA2B0 : kB2A0;
  if (which != zero) {
    const int i0 = dir.Find(kLutSigs[zero]);
    // If the earlier table failed to decode, its null is shared as well and the bytes are not
    // tried again.
    if (i0 >= 0 && !dir.HasOwnData(i, i0)) {
      lut_[which] = lut_[zero];
      return;
    }
    // The last table may match the middle one while differing from the first. With A2B0 at offset
    // 500 and both A2B1 and A2B2 at 900, A2B1 is decoded separately and A2B2 becomes a view of it.
    if (which == zero + 2) {
      const int i1 = dir.Find(kLutSigs[zero + 1]);
      if (i1 >= 0 && !dir.HasOwnData(i, i1)) {
        lut_[which] = lut_[zero + 1];
        return;
      }
    }
  }
  auto lut = std::make_unique<ICC_supLut>();
  if (!ReadInto(dir, profile, i, *lut)) return;
  // The view has to be taken before the move, which leaves lut null.
  lut_[which] = lut.get();
  ownedLut_[which] = std::move(lut);
}

// A nonzero result from the adaptation's SetWhite discards it, and later conversions then run
// without adaptation.
void ICC_prfBase::SetWhite(const float white[3]) {
  if (wtpt_) wtpt_->SetReferenceWhite(white);
  if (chad_ && chad_->SetWhite(white)) chad_.reset();
}

// Returns 1 at the first mismatch and skips absent tables. The directions mirror each other: for a
// device space of 4 channels and a pcs of 3, A2B tables must have 4 in and 3 out, B2A tables 3 in
// and 4 out.
int ICC_prfBase::CheckLutChannels(uint32_t deviceSpace, uint32_t pcs) const {
  const int c = ICC_ChannelCount(deviceSpace), q = ICC_ChannelCount(pcs);
  for (int k = 0; k < kLutCount; ++k) {
    if (!lut_[k]) continue;
    const bool a2b = k <= kA2B2;
    const int in = a2b ? c : q, out = a2b ? q : c;
    if (lut_[k]->GetInputChannels() != in || lut_[k]->GetOutputChannels() != out) return 1;
  }
  return 0;
}

// position counts within the tag set chosen by Classify, not within the directory. A failure here
// is not reported, so an unreadable cprt does not stop a load.
void ICC_prfBase::ReadCprt(const ICC_IdentifyTag& dir, const ICC_Source& profile, int position) {
  ICC_Source src = dir.RequiredTagSource(position, profile);
  if (src.Valid()) cprt_.ReadFrom(src);
}

// New objects replace the old ones before anything is copied. The copies stop at the first
// failure, so after a return of 1 the members are only partly filled and the object should not be
// used.
int ICC_prfBase::CopyCommon(const ICC_supDescription& desc, const ICC_ttpXYZ& wtpt,
                            const ICC_ttpS15Fixed16Chromatic& chad, const ICC_ttpText& cprt) {
  desc_ = std::make_unique<ICC_supDescription>();
  wtpt_ = std::make_unique<ICC_ttpXYZMediaWhite>();
  chad_ = std::make_unique<ICC_ttpS15Fixed16Chromatic>();
  if (desc.CopyTo(*desc_) || wtpt.CopyTo(*wtpt_) || chad.CopyTo(*chad_) || cprt.CopyTo(cprt_)) return 1;
  return 0;
}

// Entries with the same LUT pointer are stored once. The search finds the earliest match, which
// has none before it and therefore holds real data, as SetData demands of a share target. If
// entries 4, 5 and 6 use one object, 5 and 6 both refer to 4.
int ICC_prfBase::WriteExport(std::vector<ExportEntry>& entries, ICC_TagList& list) {
  if (list.Allocate(uint32_t(entries.size()))) return 1;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    ExportEntry& e = entries[i];
    if (list.SetSignature(i, e.signature)) return 1;
    int shared = -1;
    if (e.lut)
      for (uint32_t j = 0; j < i; ++j)
        if (entries[j].lut == e.lut) {
          shared = int(j);
          break;
        }
    // For a share, null data is passed and the last argument is the target's index instead of a
    // size. An unshared entry without bytes fails the whole export.
    if (shared >= 0) {
      if (list.SetData(i, nullptr, uint32_t(shared))) return 1;
    } else if (!e.bytes || list.SetData(i, e.bytes.get(), e.size)) {
      return 1;
    }
  }
  return 0;
}

namespace {

// Takes ownership of the array Serialize returns. A shared LUT is serialized here too, but
// WriteExport ignores those bytes and writes a link.
template <typename Tag>
void AddEntry(std::vector<ICC_prfBase::ExportEntry>& v, uint32_t sig, const Tag& tag, const ICC_supLut* lut = nullptr) {
  uint32_t n = 0;
  uint8_t* bytes = tag.Serialize(&n);
  v.push_back({sig, lut, std::unique_ptr<uint8_t[]>(bytes), n});
}

}  // namespace

// ---- matrix/TRC ------------------------------------------------------------

int ICC_prf3ComMat::MakeMatrix() {
  // The colorants become the columns: m_[0] to m_[2] hold the X of red, green and blue, so m_
  // times a linear RGB vector gives XYZ. If the inversion reports failure, both callers refuse the
  // profile, because PCSToDevice needs mInv_.
  for (int i = 0; i < 3; ++i) {
    ICC_ttpXYZ::XYZ v = colorant_[i].GetValue(0);
    m_[i] = v.X;
    m_[3 + i] = v.Y;
    m_[6 + i] = v.Z;
  }
  return ICC_InvertMatrix3(m_, mInv_);
}

// The positions follow the matrix set used by Classify: 1 to 3 are the colorants, 4 to 6 the
// curves and 8 the cprt. Reordering that set means changing these numbers.
int ICC_prf3ComMat::Load(ICC_IdentifyTag& dir, const ICC_Source& profile) {
  LoadCommonTags(dir, profile);
  if (!wtpt_) return 1;
  for (int i = 0; i < 3; ++i) {
    ICC_Source c = dir.RequiredTagSource(1 + i, profile);
    if (!c.Valid() || !colorant_[i].ReadFrom(c)) return 1;
  }
  for (int i = 0; i < 3; ++i) {
    ICC_Source t = dir.RequiredTagSource(4 + i, profile);
    if (!t.Valid() || !trc_[i].ReadFrom(t)) return 1;
  }
  ReadCprt(dir, profile, 8);
  return MakeMatrix() ? 1 : 0;
}

// A type signature of 0 marks a tag the caller did not supply. The nine tags tested here are
// mandatory; chad is not tested.
int ICC_prf3ComMat::BuildFrom(const ICC_MatrixTagSet& s) {
  if (!s.desc.GetTypeSignature() || !s.rXYZ.GetTypeSignature() || !s.gXYZ.GetTypeSignature() ||
      !s.bXYZ.GetTypeSignature() || !s.rTRC.GetTypeSignature() || !s.gTRC.GetTypeSignature() ||
      !s.bTRC.GetTypeSignature() || !s.cprt.GetTypeSignature() || !s.wtpt.GetTypeSignature())
    return 1;
  if (CopyCommon(s.desc, s.wtpt, s.chad, s.cprt)) return 1;
  const ICC_ttpXYZ* colorants[3] = {&s.rXYZ, &s.gXYZ, &s.bXYZ};
  const ICC_supCurve* trcs[3] = {&s.rTRC, &s.gTRC, &s.bTRC};
  for (int i = 0; i < 3; ++i)
    if (colorants[i]->CopyTo(colorant_[i]) || trcs[i]->CopyTo(trc_[i])) return 1;
  return MakeMatrix() ? 1 : 0;
}

// A pixel is four floats, hence the stride of 4. The curves come first because the matrix is valid
// only for linear values; the inverse runs the matrix first for the same reason.
void ICC_prf3ComMat::ApplyMatrixTRC(float* px, int count) const {
  for (int c = 0; c < 3; ++c) trc_[c].Apply(px + c, count, 4);
  ICC_ApplyMatrix3(m_, px, count);
}

void ICC_prf3ComMat::ApplyInverseMatrixTRC(float* px, int count) const {
  ICC_ApplyMatrix3(mInv_, px, count);
  for (int c = 0; c < 3; ++c) trc_[c].ApplyInverse(px + c, count, 4);
}

// Applies white scaling and adaptation without InXYZ, as Classify picks the matrix set only for an
// XYZ connection space. Intents 0 and 2 use their own table if there is one. The others take the
// curves and matrix, even if the profile has an A2B1.
void ICC_prf3ComMat::DeviceToPCS(uint32_t s, float* px, int n, uint32_t p, uint32_t t) const {
  if (t == 0 && lut_[kA2B0])
    lut_[kA2B0]->Apply(s, px, n, p);
  else if (t == 2 && lut_[kA2B2])
    lut_[kA2B2]->Apply(s, px, n, p);
  else
    ApplyMatrixTRC(px, n);
  if (t > 3) return;
  if (t == 3 && wtpt_) wtpt_->ScaleToMediaWhite(px, n);
  if (chad_) chad_->ToMediaWhite(px, n);
}

void ICC_prf3ComMat::PCSToDevice(uint32_t p, float* px, int n, uint32_t s, uint32_t t) const {
  if (chad_) chad_->FromMediaWhite(px, n);
  if (t == 0 && lut_[kB2A0]) {
    lut_[kB2A0]->Apply(p, px, n, s);
    return;
  }
  if (t == 2 && lut_[kB2A2]) {
    lut_[kB2A2]->Apply(p, px, n, s);
    return;
  }
  if (t == 3 && wtpt_) wtpt_->ScaleFromMediaWhite(px, n);
  ApplyInverseMatrixTRC(px, n);
}

// Each table entry is the curve's 16-bit input and is overwritten with its output. The table has
// already changed by the time a matrix entry can cause a return of 1.
int ICC_prf3ComMat::GetChannelCurve(int channel, uint16_t table[256], int matrix[9]) const {
  if (channel < 0 || channel > 2) return 1;
  for (int i = 0; i < 256; ++i) {
    float px[4] = {float(table[i]) / 65535.0f, 0, 0, 0};
    trc_[channel].Apply(px, 1, 4);
    const float y = px[0];
    table[i] = y <= 0.0f ? 0 : y >= 1.0f ? 65535 : uint16_t(y * 65535.0f);
  }
  for (int k = 0; k < 9; ++k) {
    const float m = m_[k];
    // Phrased so that NaN is refused along with values outside 0 to 2. Accepted entries become
    // 16.16 fixed point, rounded up: 0.4361 gives about 28580.2 and is stored as 28581.
    if (!(m >= 0.0f && m < 2.0f)) return 1;
    matrix[k] = int(std::ceil(m * 65536.0f));
  }
  return 0;
}

int ICC_prf3ComMat::ExportTags(ICC_TagList& list) const {
  if (!desc_ || !desc_->GetTypeSignature() || !wtpt_ || !cprt_.GetTypeSignature()) return 1;
  for (int i = 0; i < 3; ++i)
    if (!colorant_[i].GetTypeSignature() || !trc_[i].GetTypeSignature()) return 1;
  std::vector<ExportEntry> e;
  AddEntry(e, ICC_Sig("desc"), *desc_);
  AddEntry(e, ICC_Sig("wtpt"), *wtpt_);
  AddEntry(e, ICC_Sig("cprt"), cprt_);
  const uint32_t xyz[3] = {ICC_Sig("rXYZ"), ICC_Sig("gXYZ"), ICC_Sig("bXYZ")};
  const uint32_t trc[3] = {ICC_Sig("rTRC"), ICC_Sig("gTRC"), ICC_Sig("bTRC")};
  for (int i = 0; i < 3; ++i) AddEntry(e, xyz[i], colorant_[i]);
  for (int i = 0; i < 3; ++i) AddEntry(e, trc[i], trc_[i]);
  if (dmnd_) AddEntry(e, ICC_Sig("dmnd"), *dmnd_);
  if (dmdd_) AddEntry(e, ICC_Sig("dmdd"), *dmdd_);
  if (chad_) AddEntry(e, ICC_Sig("chad"), *chad_);
  // A direction without its 0 table is left out entirely, even if its other tables exist.
  for (Lut first : {kA2B0, kB2A0}) {
    if (!lut_[first]) continue;
    for (int k = first; k < first + 3; ++k)
      if (lut_[k]) AddEntry(e, kLutSigs[k], *lut_[k], lut_[k]);
  }
  return WriteExport(e, list);
}

// ---- grey ------------------------------------------------------------------

int ICC_prfMono::Load(ICC_IdentifyTag& dir, const ICC_Source& profile) {
  LoadCommonTags(dir, profile);
  if (!wtpt_) return 1;
  ICC_Source t = dir.RequiredTagSource(1, profile);
  if (!t.Valid() || !kTRC_.ReadFrom(t)) return 1;
  ReadCprt(dir, profile, 3);
  return 0;
}

// Spreads one curve value over a neutral colour. A value of 0.5 gives L* 50 with a and b at 0, or
// XYZ 0.4821, 0.5, 0.41245 under the D50 fallback white.
void ICC_prfMono::ApplyGrayTRC(float* px, int count, uint32_t pcs) const {
  kTRC_.Apply(px, count, 4);
  if (pcs == icc_sig::kLab) {
    // A grey profile over Lab: the curve gives L* / 100 on the neutral axis.
    for (int i = 0; i < count; ++i, px += 4) {
      px[0] *= 100.0f;
      px[1] = px[2] = px[3] = 0.0f;
    }
    return;
  }
  const float* w = ReferenceWhite();
  for (int i = 0; i < count; ++i, px += 4) {
    const float v = px[0];
    px[0] = v * w[0];
    px[1] = v * w[1];
    px[2] = v * w[2];
    px[3] = 0.0f;
  }
}

void ICC_prfMono::ApplyInverseGrayTRC(float* px, int count, uint32_t pcs) const {
  for (int i = 0; i < count; ++i) {
    float* p = px + 4 * i;
    // For XYZ the grey value is Y itself, which inverts ApplyGrayTRC when the reference white has
    // a Y of 1, as kD50 does. p[1] must be read before the next line clears it.
    p[0] = pcs == icc_sig::kLab ? p[0] / 100.0f : p[1];
    p[1] = p[2] = p[3] = 0.0f;
  }
  kTRC_.ApplyInverse(px, count, 4);
}

void ICC_prfMono::DeviceToPCS(uint32_t s, float* px, int n, uint32_t p, uint32_t t) const {
  if (t == 0 && lut_[kA2B0])
    lut_[kA2B0]->Apply(s, px, n, p);
  else if (t == 2 && lut_[kA2B2])
    lut_[kA2B2]->Apply(s, px, n, p);
  else
    ApplyGrayTRC(px, n, p);
  if (t > 3) return;
  if (t == 3 && wtpt_) wtpt_->ScaleToMediaWhite(px, n);
  if (chad_) chad_->ToMediaWhite(px, n);
  // Intent 3 is not clipped to the reference white, because its values have been scaled to the
  // media white instead.
  if (t != 3 && p == icc_sig::kXyz) {
    if (wtpt_)
      wtpt_->ClipToReferenceWhite(px, n);
    else
      ICC_ttpXYZMediaWhite::ClipToD50(px, n);
  }
}

void ICC_prfMono::PCSToDevice(uint32_t p, float* px, int n, uint32_t s, uint32_t t) const {
  if (chad_) chad_->FromMediaWhite(px, n);
  if (t == 0 && lut_[kB2A0]) {
    lut_[kB2A0]->ApplyWhiteChecked(p, px, n, s);
    return;
  }
  if (t == 2 && lut_[kB2A2]) {
    lut_[kB2A2]->ApplyWhiteChecked(p, px, n, s);
    return;
  }
  if (t == 3 && wtpt_) wtpt_->ScaleFromMediaWhite(px, n);
  ApplyInverseGrayTRC(px, n, p);
}

// ---- LUT classes -----------------------------------------------------------

int ICC_prfInputNCL::Load(ICC_IdentifyTag& dir, const ICC_Source& profile) {
  LoadCommonTags(dir, profile);
  // No B2A table is demanded, since PCSToDevice does nothing in this class.
  if (!wtpt_ || !lut_[kA2B0]) return 1;
  ReadCprt(dir, profile, 3);
  return 0;
}

int ICC_prfDisplayNCL::Load(ICC_IdentifyTag& dir, const ICC_Source& profile) {
  LoadCommonTags(dir, profile);
  if (!wtpt_ || !lut_[kA2B0] || !lut_[kB2A0]) return 1;
  ReadCprt(dir, profile, 4);
  return 0;
}

int ICC_prfOutputColor::Load(ICC_IdentifyTag& dir, const ICC_Source& profile) {
  LoadCommonTags(dir, profile);
  if (!wtpt_) return 1;
  // Views that share an object count as present, but a table that failed to decode refuses the
  // profile even though Pick could have fallen back.
  for (const ICC_supLut* l : lut_)
    if (!l) return 1;
  ICC_Source g = dir.RequiredTagSource(3, profile);
  if (!g.Valid() || !gamt_.ReadFrom(g)) return 1;
  ReadCprt(dir, profile, 9);
  return 0;
}

int ICC_prfOutputColor::BuildFrom(const ICC_OutputTagSet& t) {
  if (!t.desc.GetTypeSignature() || !t.A2B0.GetTypeSignature() || !t.B2A0.GetTypeSignature() ||
      !t.gamt.GetTypeSignature() || !t.wtpt.GetTypeSignature() || !t.cprt.GetTypeSignature())
    return 1;
  if (CopyCommon(t.desc, t.wtpt, t.chad, t.cprt)) return 1;
  const ICC_supLut* src[kLutCount] = {&t.A2B0, &t.A2B1, &t.A2B2, &t.B2A0, &t.B2A1, &t.B2A2};
  for (int k = 0; k < kLutCount; ++k) {
    const Lut zero = k <= kA2B2 ? kA2B0 : kB2A0;
    // A table missing from the set becomes a view of its direction's 0 table. That view is already
    // filled, because k ascends and the 0 tables were checked above.
    if (k != zero && !src[k]->GetTypeSignature()) {
      lut_[k] = lut_[zero];
      continue;
    }
    ownedLut_[k] = std::make_unique<ICC_supLut>();
    if (src[k]->CopyTo(*ownedLut_[k])) return 1;
    lut_[k] = ownedLut_[k].get();
  }
  return t.gamt.CopyTo(gamt_);
}

int ICC_prfOutputColor::EvaluateGamut(float* px, int count) {
  gamt_.Apply(0, px, count, 0);
  return 0;
}

int ICC_prfOutputColor::SampleInverse(int direction, uint32_t intent, uint32_t deviceSpace, uint32_t pcs,
                                      float** out, int* outCount) {
  *outCount = 4913;
  // 4913 is 17 x 17 x 17, a grid over three connection space channels, which is why B2A0 must take
  // three inputs. The count is set even when the call is refused, but out is written only on
  // success and then hands the buffer to the caller.
  if (!lut_[kA2B0] || !lut_[kB2A0] || direction == 0 || lut_[kB2A0]->GetInputChannels() != 3) return 1;
  float* buf = ICC_MakePCSSamples(pcs, lut_[kB2A0]->GetPrecision());
  if (!buf) return 1;
  PCSToDevice(pcs, buf, 4913, deviceSpace, intent);
  ICC_EncodeForTable(deviceSpace, buf, 4913, 1, false);
  for (int i = 0; i < 4 * 4913; ++i) buf[i] = ICC_RoundFloat(buf[i]);
  *out = buf;
  return 0;
}

int ICC_prfOutputColor::ExportTags(ICC_TagList& list) const {
  if (!desc_ || !desc_->GetTypeSignature() || !wtpt_ || !cprt_.GetTypeSignature() || !gamt_.GetTypeSignature())
    return 1;
  for (const ICC_supLut* l : lut_)
    if (!l) return 1;
  std::vector<ExportEntry> e;
  AddEntry(e, ICC_Sig("desc"), *desc_);
  AddEntry(e, ICC_Sig("wtpt"), *wtpt_);
  AddEntry(e, ICC_Sig("cprt"), cprt_);
  AddEntry(e, ICC_Sig("gamt"), gamt_);
  if (dmnd_) AddEntry(e, ICC_Sig("dmnd"), *dmnd_);
  if (dmdd_) AddEntry(e, ICC_Sig("dmdd"), *dmdd_);
  if (chad_) AddEntry(e, ICC_Sig("chad"), *chad_);
  for (int k = 0; k < kLutCount; ++k) AddEntry(e, kLutSigs[k], *lut_[k], lut_[k]);
  return WriteExport(e, list);
}

int ICC_prfDeviceLink::Load(ICC_IdentifyTag& dir, const ICC_Source& profile) {
  LoadCommonTags(dir, profile);
  if (!lut_[kA2B0]) return 1;
  ICC_Source p = dir.RequiredTagSource(2, profile);
  // An unreadable pseq does not refuse the link here, though ExportTags will refuse to write it.
  if (p.Valid()) pseq_.ReadFrom(p);
  ReadCprt(dir, profile, 3);
  return 0;
}

// A link's output is another device space, so the intent, media white and adaptation play no part.
void ICC_prfDeviceLink::DeviceToPCS(uint32_t s, float* px, int n, uint32_t p, uint32_t) const {
  if (lut_[kA2B0]) lut_[kA2B0]->Apply(s, px, n, p);
}

int ICC_prfDeviceLink::ExportTags(ICC_TagList& list) const {
  if (!desc_ || !desc_->GetTypeSignature() || !cprt_.GetTypeSignature() || !lut_[kA2B0] ||
      !pseq_.GetTypeSignature())
    return 1;
  std::vector<ExportEntry> e;
  AddEntry(e, ICC_Sig("desc"), *desc_);
  AddEntry(e, ICC_Sig("cprt"), cprt_);
  AddEntry(e, ICC_Sig("A2B0"), *lut_[kA2B0], lut_[kA2B0]);
  AddEntry(e, ICC_Sig("pseq"), pseq_);
  return WriteExport(e, list);
}
