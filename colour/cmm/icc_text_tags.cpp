/*
 * Reads, builds, copies, prints and serialises ICC tags holding text, fixed-point arrays and XYZ
 * values, and applies white point arithmetic to pixels. Reading checks the type signature and
 * bounds the counts or the tag length before storing data; for the text and array types it also
 * sets the size that later decides whether and how much to serialise. The description holder peeks
 * at the signature to choose between two text forms, and each profile sequence element nests two
 * such holders. The chromatic tag needs its nine values first and then SetWhite; until then its
 * pixel transforms leave XYZ unchanged. Pixels are four floats apart and are changed in place.
 */
#include "colour/cmm/icc_text_tags.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kDesc = ICC_Sig("desc");
constexpr uint32_t kMluc = ICC_Sig("mluc");
constexpr uint32_t kText = ICC_Sig("text");
constexpr uint32_t kPseq = ICC_Sig("pseq");
constexpr uint32_t kSf32 = ICC_Sig("sf32");
constexpr uint32_t kXyzType = ICC_Sig("XYZ ");

// Reads n raw bytes into a string (zero-terminated after n), checking first
// that the window holds them so no count from the data sizes a buffer blindly.
bool ReadBytes(ICC_Source& src, ICC_String& s, uint32_t n) {
  if (n > src.Remaining()) return false;
  if (s.Resize(0) || (n && s.Resize(n))) return false;
  return n == 0 || src.Read(s.Text(), n);
}

}  // namespace

// ---- desc ------------------------------------------------------------------

uint32_t ICC_ttpTextDesc::ReadFrom(ICC_Source& src) {
  if (!ReadHeader(src, kDesc)) return 0;
  uint32_t a = 0, u = 0;
  uint8_t k = 0;
  // The count is bounded before ReadBytes sizes anything from it. The Unicode count below is in
  // two-byte units, so it is bounded first and doubled afterwards.
  if (!src.ReadU32(a) || a > kMaxCount || !ReadBytes(src, ascii_, a)) return 0;
  if (!src.ReadU32(unicodeLanguage_) || !src.ReadU32(u) || u > kMaxCount || !ReadBytes(src, unicode_, 2 * u))
    return 0;
  if (!src.ReadU16(scriptCode_) || !src.ReadU8(k) || k > kMacBytes) return 0;
  // The Macintosh area is always 67 bytes; only the k used ones are kept.
  if (mac_.Resize(kMacBytes) || k > src.Remaining() || (k && !src.Read(mac_.Text(), k))) return 0;
  // Steps over the unused part of the Macintosh area, or to the end of the window if that comes
  // first. With k = 10 there are 57 bytes to skip; a tag that ends after 20 of them is still
  // accepted.
  src.Skip(src.Remaining() < kMacBytes - k ? src.Remaining() : kMacBytes - k);
  asciiCount_ = a;
  unicodeCount_ = u;
  scriptCount_ = k;
  // The 90 fixed bytes are 8 of header, 4 of ASCII count, 8 of Unicode language and count, 3 of
  // script code and count, and the 67-byte Macintosh area. Five ASCII bytes and no Unicode give
  // 95. The full area is counted even when the window ended inside it.
  size = a + 2 * u + 90;
  return size;
}

uint32_t ICC_ttpTextDesc::SerializeInto(uint8_t* dst) const {
  // A size of zero marks a tag that was neither read nor set, and it contributes no bytes.
  // Otherwise dst must have room for size bytes, which is exactly what the steps below fill.
  if (size == 0) return 0;
  uint8_t* p = dst;
  p += WriteHeader(p);
  ICC_StoreBE32(p, asciiCount_);
  p += 4;
  if (asciiCount_) std::memcpy(p, ascii_.Text(), asciiCount_);
  p += asciiCount_;
  ICC_StoreBE32(p, unicodeLanguage_);
  ICC_StoreBE32(p + 4, unicodeCount_);
  p += 8;
  if (unicodeCount_) std::memcpy(p, unicode_.Text(), 2 * unicodeCount_);
  p += 2 * unicodeCount_;
  ICC_StoreBE16(p, scriptCode_);
  p[2] = scriptCount_;
  p += 3;
  // The whole area is cleared before the used bytes go in, because Serialize allocates its buffer
  // uninitialised and the padding would otherwise carry stray memory into the profile.
  std::memset(p, 0, kMacBytes);
  if (scriptCount_) std::memcpy(p, mac_.Text(), scriptCount_);
  p += kMacBytes;
  return uint32_t(p - dst);
}

uint8_t* ICC_ttpTextDesc::Serialize(uint32_t* outSize) const {
  if (size == 0) {
    *outSize = 0;
    return nullptr;
  }
  uint8_t* out = new uint8_t[size];
  *outSize = SerializeInto(out);
  return out;
}

int ICC_ttpTextDesc::WriteFile(const char* path) const {
  FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return 1;
  uint8_t b[8];
  auto u32 = [&](uint32_t v) {
    ICC_StoreBE32(b, v);
    std::fwrite(b, 1, 4, f);
  };
  const uint8_t zero[2] = {0, 0};
  u32(typeSignature);
  u32(reserved);
  u32(asciiCount_);
  if (asciiCount_) {
    std::fwrite(ascii_.Text(), 1, asciiCount_ - 1, f);
    std::fwrite(zero, 1, 1, f);
  }
  u32(unicodeLanguage_);
  u32(unicodeCount_);
  if (unicodeCount_) {
    std::fwrite(unicode_.Text(), 1, 2 * unicodeCount_, f);
    std::fwrite(zero, 1, 2, f);
  }
  ICC_StoreBE16(b, scriptCode_);
  b[2] = scriptCount_;
  std::fwrite(b, 1, 3, f);
  if (scriptCount_) {
    std::fwrite(mac_.Text(), 1, scriptCount_, f);
    std::fwrite(zero, 1, 1, f);
  }
  std::fclose(f);
  return 0;
}

int ICC_ttpTextDesc::SetStrings(const char* ascii, const char* unicode, const char* mac, uint32_t languageCode,
                                uint16_t scriptCode) {
  const size_t macLen = mac ? std::strlen(mac) : 0;
  // All lengths are checked before a member changes, so an overlong string leaves the tag as it
  // was. The Macintosh text must fit its fixed area.
  if (macLen > kMacBytes) return 1;
  const size_t aLen = ascii ? std::strlen(ascii) : 0;
  const size_t uBytes = unicode ? std::strlen(unicode) : 0;
  if (aLen + 1 > kMaxCount || uBytes / 2 > kMaxCount) return 1;
  if (ascii_.Resize(uint32_t(aLen + 1))) return 1;
  if (aLen) std::memcpy(ascii_.Text(), ascii, aLen);
  const uint32_t u = uint32_t(uBytes / 2);
  if (unicode_.Resize(0) || (u && unicode_.Resize(2 * u))) return 1;
  if (u) std::memcpy(unicode_.Text(), unicode, 2 * u);
  if (mac_.Resize(kMacBytes)) return 1;
  if (macLen) std::memcpy(mac_.Text(), mac, macLen);
  // The ASCII count includes the terminating zero: "abc" is stored with count 4 and, without
  // Unicode text, makes a tag of 94 bytes. A null or empty string still counts 1.
  asciiCount_ = uint32_t(aLen + 1);
  unicodeCount_ = u;
  unicodeLanguage_ = languageCode;
  scriptCode_ = scriptCode;
  scriptCount_ = uint8_t(macLen);
  typeSignature = kDesc;
  reserved = 0;
  size = asciiCount_ + 2 * u + 90;
  return 0;
}

int ICC_ttpTextDesc::CopyTo(ICC_ttpTextDesc& t) const {
  if (ascii_.CopyTo(t.ascii_) || unicode_.CopyTo(t.unicode_) || mac_.CopyTo(t.mac_)) return 1;
  t.asciiCount_ = asciiCount_;
  t.unicodeLanguage_ = unicodeLanguage_;
  t.unicodeCount_ = unicodeCount_;
  t.scriptCode_ = scriptCode_;
  t.scriptCount_ = scriptCount_;
  t.typeSignature = typeSignature;
  t.reserved = 0;
  t.size = size;
  return 0;
}

void ICC_ttpTextDesc::Print() const {
  if (asciiCount_) std::printf("ASCII(%dbytes) : %s\n", int(asciiCount_), ascii_.Text() ? ascii_.Text() : "");
  if (unicodeCount_) {
    // UTF-16BE shown as its ASCII subset; anything else as '?'.
    std::string text;
    for (uint32_t i = 0; i < unicodeCount_; ++i) {
      const uint8_t* c = reinterpret_cast<const uint8_t*>(unicode_.Text()) + 2 * i;
      uint16_t cu = ICC_LoadBE16(c);
      if (cu == 0) break;
      text.push_back(cu < 0x80 ? char(cu) : '?');
    }
    std::printf("UNICode(%dbytes) : %s\n", int(unicodeCount_), text.c_str());
  }
  // The precision stops the output after the used bytes, so nothing behind them in the fixed area
  // is printed.
  if (scriptCount_) std::printf("Mac(%dbytes) : %.*s\n", int(scriptCount_), int(scriptCount_), mac_.Text());
}

// ---- mluc ------------------------------------------------------------------

uint32_t ICC_ttpMultiLocalUnicode::ReadFrom(ICC_Source& src) {
  // The old contents go first, so a refused read leaves no records or names from an earlier tag
  // behind.
  records_.clear();
  names_.clear();
  recordCount_ = 0;
  if (!ReadHeader(src, kMluc)) return 0;
  uint32_t count = 0, recSize = 0;
  if (!src.ReadU32(count)) return 0;
  // An empty table is accepted before the record size is looked at. The 16 bytes reported are the
  // header, the count and that unread record size word.
  if (count == 0) {
    size = 16;
    return 16;
  }
  // A record is two 16-bit codes and two 32-bit words, 12 bytes in all; other record sizes are
  // refused because the loop below reads exactly this layout.
  if (!src.ReadU32(recSize) || recSize != 12 || count > kMaxRecords) return 0;
  std::vector<NameRecord> recs(count);
  for (NameRecord& r : recs) {
    if (!src.ReadU16(r.languageCode) || !src.ReadU16(r.countryCode) || !src.ReadU32(r.length) ||
        !src.ReadU32(r.offset))
      return 0;
  }
  // Counts the strings as if each had its own storage: two records with strings of 10 and 6 bytes
  // give 16 + 24 + 16 = 56. Strings that overlap in the file are counted once per record.
  uint32_t total = 16 + 12 * count;
  std::vector<std::vector<uint8_t>> names(count);
  for (uint32_t i = 0; i < count; ++i) {
    const NameRecord& r = recs[i];
    if (r.length > kMaxNameBytes) return 0;
    // Each string gets a window of its own, so strings may lie in any order and src does not have
    // to move. A window shorter than the recorded length refuses the whole tag.
    ICC_Source at = src.Sub(r.offset, r.length);
    if (!at.Valid() || at.Size() != r.length) return 0;
    names[i].resize(r.length);
    if (r.length && !at.Read(names[i].data(), r.length)) return 0;
    total += r.length;
  }
  // The members are filled only once every record and string has been read, which keeps records_,
  // names_ and recordCount_ in step.
  records_ = std::move(recs);
  names_ = std::move(names);
  recordCount_ = int(count);
  recordSize_ = 12;
  size = total;
  return total;
}

int ICC_ttpMultiLocalUnicode::CopyTo(ICC_ttpMultiLocalUnicode& t) const {
  t.records_ = records_;
  t.names_ = names_;
  t.recordCount_ = recordCount_;
  t.recordSize_ = recordSize_;
  t.typeSignature = typeSignature;
  t.size = size;
  return 0;
}

void ICC_ttpMultiLocalUnicode::Print() const {
  for (int i = 0; i < recordCount_; ++i) {
    const NameRecord& r = records_[size_t(i)];
    std::printf("[%d]:\nlanguageCode=%d\n", i, r.languageCode);
    std::printf("countryCode=%d\n", r.countryCode);
    std::printf("nameLength=%d\n", int(r.length));
    std::printf("nameOffset=%d\n", int(r.offset));
  }
  for (int i = 0; i < recordCount_; ++i) {
    std::printf("data[%d]:\n", i);
    // Bytes are written one at a time, zeros included, so two-byte text is not cut off at its
    // first zero byte.
    for (uint8_t c : names_[size_t(i)]) std::printf("%c", c);
    std::printf("\n");
  }
}

// ---- description holder ----------------------------------------------------

uint32_t ICC_supDescription::ReadFrom(ICC_Source& src) {
  Clear();
  // Peeking leaves the signature in place, because the chosen type reads and checks it again in
  // its own header. An unknown signature leaves the holder empty and answers 0.
  const uint32_t sig = src.PeekU32();
  if (sig == kDesc) {
    desc_ = std::make_unique<ICC_ttpTextDesc>();
    uint32_t got = desc_->ReadFrom(src);
    if (!got) desc_.reset();
    return got;
  }
  if (sig == kMluc) {
    mluc_ = std::make_unique<ICC_ttpMultiLocalUnicode>();
    uint32_t got = mluc_->ReadFrom(src);
    if (!got) mluc_.reset();
    return got;
  }
  return 0;
}

int ICC_supDescription::SetText(const char* ascii, const char* unicode, const char* mac, uint32_t languageCode,
                                uint16_t scriptCode) {
  // Text set here always becomes the desc form, replacing an mluc tag that was read earlier. On
  // failure the holder ends up empty and does not return to its former text.
  Clear();
  desc_ = std::make_unique<ICC_ttpTextDesc>();
  if (desc_->SetStrings(ascii, unicode, mac, languageCode, scriptCode)) {
    desc_.reset();
    return 1;
  }
  return 0;
}

int ICC_supDescription::CopyTo(ICC_supDescription& t) const {
  // The target is emptied before the source is looked at, so t must be a different object. Copying
  // an empty holder answers 1 and leaves t empty.
  t.Clear();
  if (desc_) {
    t.desc_ = std::make_unique<ICC_ttpTextDesc>();
    if (desc_->CopyTo(*t.desc_)) {
      t.Clear();
      return 1;
    }
    return 0;
  }
  if (mluc_) {
    t.mluc_ = std::make_unique<ICC_ttpMultiLocalUnicode>();
    if (mluc_->CopyTo(*t.mluc_)) {
      t.Clear();
      return 1;
    }
    return 0;
  }
  return 1;
}

uint32_t ICC_supDescription::GetTypeSignature() const {
  if (desc_) return desc_->GetTypeSignature();
  if (mluc_) return mluc_->GetTypeSignature();
  return 0;
}

void ICC_supDescription::Print() const {
  if (desc_)
    desc_->Print();
  else if (mluc_)
    mluc_->Print();
}

uint8_t* ICC_supDescription::Serialize(uint32_t* outSize) const {
  if (desc_) return desc_->Serialize(outSize);
  if (mluc_) return mluc_->Serialize(outSize);
  return nullptr;
}

uint32_t ICC_supDescription::SerializeInto(uint8_t* dst) const { return desc_ ? desc_->SerializeInto(dst) : 0; }

// ---- text ------------------------------------------------------------------

uint32_t ICC_ttpText::ReadFrom(ICC_Source& src) {
  // This type stores no character count; the text is whatever follows the 8 header bytes in the
  // window. A 20-byte tag holds 12 text bytes, so the window must be cut to the tag's exact size.
  const uint32_t tagSize = src.Size();
  if (tagSize < 8 || tagSize - 8 > kMaxBytes) return 0;
  if (!ReadHeader(src, kText) || !ReadBytes(src, text_, tagSize - 8)) return 0;
  size = tagSize;
  return tagSize;
}

uint8_t* ICC_ttpText::Serialize(uint32_t* outSize) const {
  const uint32_t n = text_.Length();
  // Holds after a successful read or SetText. A tag that was never filled has size 0 and is
  // refused here, with outSize left untouched, so callers must test the pointer first.
  if (size != n + 8) return nullptr;
  uint8_t* out = new uint8_t[size];
  WriteHeader(out);
  if (n) std::memcpy(out + 8, text_.Text(), n);
  *outSize = size;
  return out;
}

int ICC_ttpText::WriteFile(const char* path) const {
  FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return 1;
  uint8_t h[8];
  WriteHeader(h);
  std::fwrite(h, 1, 8, f);
  if (text_.Length()) {
    std::fwrite(text_.Text(), 1, text_.Length() - 1, f);
    const uint8_t zero = 0;
    std::fwrite(&zero, 1, 1, f);
  }
  std::fclose(f);
  return 0;
}

int ICC_ttpText::SetText(const char* text) {
  const size_t len = text ? std::strlen(text) : 0;
  if (text_.Resize(uint32_t(len + 1))) return 1;
  if (len) std::memcpy(text_.Text(), text, len);
  reserved = 0;
  typeSignature = kText;
  // Eight header bytes, the characters and the terminating zero: "abc" gives 12, matching the
  // stored length of 4 plus 8 that Serialize checks.
  size = uint32_t(len + 9);
  return 0;
}

int ICC_ttpText::CopyTo(ICC_ttpText& t) const {
  if (text_.CopyTo(t.text_)) return 1;
  t.reserved = reserved;
  t.size = size;
  t.typeSignature = typeSignature;
  return 0;
}

void ICC_ttpText::Print() const { std::printf("%s\n", text_.Text() ? text_.Text() : ""); }

// ---- pseq ------------------------------------------------------------------

uint32_t ICC_subProfDesc::ReadFrom(ICC_Source& src) {
  // An element has no signature of its own: 20 fixed bytes are followed directly by two
  // descriptions. All later positions are computed from this start.
  const uint32_t start = src.Position();
  if (!src.ReadU32(manufacturer) || !src.ReadU32(model)) return 0;
  for (uint16_t& a : attributes)
    if (!src.ReadU16(a)) return 0;
  if (!src.ReadU32(technology)) return 0;
  // A refused description counts no bytes; the next one is tried right there.
  ICC_Source rest = src.From(src.Position());
  uint32_t m1 = manufacturerDesc.ReadFrom(rest);
  // The model description is looked for right behind the bytes the first one reported. If that was
  // 95, the window opens at start + 115; if it was refused, at start + 20.
  rest = src.From(start + 20 + m1);
  uint32_t m2 = modelDesc.ReadFrom(rest);
  // The position is held inside the window because a desc tag reports its full Macintosh area even
  // when the data ends early. The returned count is not shortened.
  src.SeekTo(start + 20 + m1 + m2 <= src.Size() ? start + 20 + m1 + m2 : src.Size());
  return 20 + m1 + m2;
}

uint32_t ICC_subProfDesc::SerializeInto(uint8_t* dst) const {
  ICC_StoreBE32(dst, manufacturer);
  ICC_StoreBE32(dst + 4, model);
  for (int i = 0; i < 4; ++i) ICC_StoreBE16(dst + 8 + 2 * i, attributes[i]);
  ICC_StoreBE32(dst + 16, technology);
  uint32_t n = 20;
  n += manufacturerDesc.SerializeInto(dst + n);
  n += modelDesc.SerializeInto(dst + n);
  return n;
}

uint32_t ICC_ttpProfSeqDesc::ReadFrom(ICC_Source& src) {
  uint32_t count = 0;
  if (!ReadHeader(src, kPseq) || !src.ReadU32(count) || count > kMaxDescriptions) return 0;
  descriptions_.clear();
  count_ = 0;
  uint32_t total = 12;
  for (uint32_t i = 0; i < count; ++i) {
    auto d = std::make_unique<ICC_subProfDesc>();
    uint32_t got = d->ReadFrom(src);
    // Zero means the 20 fixed bytes could not be read. Refused descriptions do not end the loop,
    // since such an element still reports 20.
    if (!got) return 0;
    total += got;
    descriptions_.push_back(std::move(d));
  }
  count_ = int(count);
  size = total;
  return total;
}

uint8_t* ICC_ttpProfSeqDesc::Serialize(uint32_t* outSize) const {
  if (size < 12) return nullptr;
  uint8_t* out = new uint8_t[size]();
  WriteHeader(out);
  ICC_StoreBE32(out + 8, uint32_t(count_));
  // Element sizes were counted when read; an mluc description contributes no
  // bytes here, so its share of the buffer stays zero.
  uint32_t at = 12;
  for (const auto& d : descriptions_) at += d->SerializeInto(out + at);
  *outSize = size;
  return out;
}

// ---- sf32 ------------------------------------------------------------------

uint32_t ICC_ttpS15Fixed16Array::ReadFrom(ICC_Source& src) {
  // The number of values follows from the window size: a 44-byte tag holds (44 - 8) / 4 = 9
  // values, the count SetWhite requires. A remainder that is not a multiple of 4 is refused.
  const uint32_t tagSize = src.Size();
  if (tagSize < 8 || (tagSize - 8) % 4 != 0 || (tagSize - 8) / 4 > kMaxValues) return 0;
  if (!ReadHeader(src, kSf32)) return 0;
  const uint32_t n = (tagSize - 8) / 4;
  values_.assign(n, 0.0f);
  for (float& v : values_)
    if (!src.ReadS15Fixed16(v)) return 0;
  count_ = int(n);
  size = tagSize;
  return tagSize;
}

uint8_t* ICC_ttpS15Fixed16Array::Serialize(uint32_t* outSize) const {
  // An unfilled tag has count 0 and size 0, which does not equal 8, so it gives null. An array
  // that was set with no values has size 8 and serialises as a bare header.
  if (size != 4 * uint32_t(count_) + 8) return nullptr;
  uint8_t* out = new uint8_t[size]();
  WriteHeader(out);
  for (int i = 0; i < count_; ++i) ICC_WriteS15Fixed16(values_[size_t(i)], out + 8 + 4 * i);
  *outSize = size;
  return out;
}

int ICC_ttpS15Fixed16Array::SetValues(int count, const float* values) {
  if (count < 0 || uint32_t(count) > kMaxValues) return 1;
  values_.assign(values, values + count);
  count_ = count;
  typeSignature = kSf32;
  reserved = 0;
  size = 8 + 4 * uint32_t(count);
  return 0;
}

// ---- chromatic adaptation --------------------------------------------------

namespace {

// The Bradford matrix in row order, which turns XYZ into cone responses. It is used when the
// caller passes no cone matrix.
constexpr double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

void Identity(float m[9]) {
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

// Builds M = inverse(B) * D * B: go to cone space, scale each channel by target over source, and
// come back, so that S lands on T. Equal whites make D, and with it M, the identity. A caller's
// cone matrix must be invertible, and S must have a nonzero response in all three channels because
// each one is a divisor. The work is done in double and rounded to float only when stored.
void MakeAdaptation(const float S[3], const float T[3], float* m, float* inv, const double* cone,
                    bool transposed) {
  const double* b = cone ? cone : kBradford;
  double B[3][3], Binv[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) B[r][c] = b[3 * r + c];
  ICC_InvertMatrix3d(B, Binv);
  double rt[3], rs[3];
  for (int r = 0; r < 3; ++r) {
    rt[r] = B[r][0] * T[0] + B[r][1] * T[1] + B[r][2] * T[2];
    rs[r] = B[r][0] * S[0] + B[r][1] * S[1] + B[r][2] * S[2];
  }
  double D[3][3] = {{rt[0] / rs[0], 0, 0}, {0, rt[1] / rs[1], 0}, {0, 0, rt[2] / rs[2]}};
  double DB[3][3], M[3][3], Minv[3][3];
  ICC_MultiplyMatrix3d(D, B, DB);
  ICC_MultiplyMatrix3d(Binv, DB, M);
  ICC_InvertMatrix3d(M, Minv);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Row 0, column 1 goes to index 1 in row order and to index 3 when transposed. Either output
      // pointer may be null.
      int at = transposed ? 3 * c + r : 3 * r + c;
      if (m) m[at] = float(M[r][c]);
      if (inv) inv[at] = float(Minv[r][c]);
    }
  }
}

}  // namespace

void ICC_MakeAdaptationMatrix(const float from[3], const float to[3], float m[9], float inv[9],
                              const double cone[9]) {
  MakeAdaptation(from, to, m, inv, cone, false);
}

void ICC_MakeAdaptationMatrixTransposed(const float from[3], const float to[3], float m[9], float inv[9],
                                        const double cone[9]) {
  MakeAdaptation(from, to, m, inv, cone, true);
}

// The identity matrices make both pixel transforms usable before SetWhite; they then keep XYZ and
// only clear the fourth float. The initial white is D50.
ICC_ttpS15Fixed16Chromatic::ICC_ttpS15Fixed16Chromatic() : sourceWhite_{0.9642f, 1.0f, 0.8249f} {
  Identity(chad_);
  Identity(inverseChad_);
  Identity(adapt_);
  Identity(inverseAdapt_);
}

uint32_t ICC_ttpS15Fixed16Chromatic::ReadFrom(ICC_Source& src) {
  // File values are in row order. SetWhite consults this flag when it unpacks them, so it has to
  // match however values_ was filled.
  rowOrder_ = true;
  return ICC_ttpS15Fixed16Array::ReadFrom(src);
}

// Derives both matrix pairs from the stored values and the white W. W is taken back through the
// inverse of the stored matrix to find the source white, and a Bradford adaptation from that white
// to W is then built. Call it again whenever the values or the white change. Without exactly nine
// values, or with a singular matrix, it answers 1 and keeps the earlier matrices.
int ICC_ttpS15Fixed16Chromatic::SetWhite(const float W[3]) {
  if (count_ != 9) return 1;
  double C[3][3], Cinv[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) C[r][c] = values_[size_t(rowOrder_ ? 3 * r + c : 3 * c + r)];
  if (ICC_InvertMatrix3d(C, Cinv)) return 1;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      chad_[3 * r + c] = float(C[r][c]);
      inverseChad_[3 * r + c] = float(Cinv[r][c]);
    }
    sourceWhite_[r] = float(Cinv[r][0] * W[0] + Cinv[r][1] * W[1] + Cinv[r][2] * W[2]);
  }
  ICC_MakeAdaptationMatrix(sourceWhite_, W, adapt_, inverseAdapt_, nullptr);
  return 0;
}

void ICC_ttpS15Fixed16Chromatic::Multiply(const float m[9], float* px, int count) {
  for (int i = 0; i < count; ++i, px += 4) {
    // The three inputs are copied first because the results overwrite them in place.
    float x = px[0], y = px[1], z = px[2];
    px[0] = m[0] * x + m[1] * y + m[2] * z;
    px[1] = m[3] * x + m[4] * y + m[5] * z;
    px[2] = m[6] * x + m[7] * y + m[8] * z;
    px[3] = 0.0f;
  }
}

void ICC_ttpS15Fixed16Chromatic::ToMediaWhite(float* px, int count) const {
  // Undoes the stored matrix, then applies the Bradford one. W itself goes to the source white and
  // back to W; other colours move only as far as the two adaptations differ.
  Multiply(inverseChad_, px, count);
  Multiply(adapt_, px, count);
}

void ICC_ttpS15Fixed16Chromatic::FromMediaWhite(float* px, int count) const {
  // The exact reverse of ToMediaWhite, so both the matrices and their order are inverted. Swapping
  // these two calls would break the round trip.
  Multiply(inverseAdapt_, px, count);
  Multiply(chad_, px, count);
}

int ICC_ttpS15Fixed16Chromatic::CopyTo(ICC_ttpS15Fixed16Chromatic& t) const {
  t.values_ = values_;
  t.count_ = count_;
  t.typeSignature = typeSignature;
  t.reserved = reserved;
  t.size = size;
  t.rowOrder_ = rowOrder_;
  std::memcpy(t.sourceWhite_, sourceWhite_, sizeof sourceWhite_);
  std::memcpy(t.chad_, chad_, sizeof chad_);
  std::memcpy(t.inverseChad_, inverseChad_, sizeof chad_);
  std::memcpy(t.adapt_, adapt_, sizeof chad_);
  std::memcpy(t.inverseAdapt_, inverseAdapt_, sizeof chad_);
  return 0;
}

// ---- XYZ -------------------------------------------------------------------

uint32_t ICC_ttpXYZ::ReadFrom(ICC_Source& src) {
  const uint32_t tagSize = src.Size();
  if (tagSize < 8) return 0;
  // Each value takes 12 bytes, so 20 bytes hold one value and 32 hold two. The division drops a
  // remainder, which the next test detects by multiplying back. A tag of 8 bytes is valid and
  // holds none.
  const uint32_t n = (tagSize - 8) / 12;
  if (tagSize != 12 * n + 8 || n > kMaxValues) return 0;
  if (!ReadHeader(src, kXyzType)) return 0;
  values_.assign(n, XYZ{0, 0, 0});
  for (XYZ& v : values_)
    if (!src.ReadS15Fixed16(v.X) || !src.ReadS15Fixed16(v.Y) || !src.ReadS15Fixed16(v.Z)) return 0;
  count_ = int(n);
  return 12 * n + 8;
}

uint8_t* ICC_ttpXYZ::Serialize(uint32_t* outSize) const {
  // The length comes from count_ and not from size. With no values this still yields an 8-byte
  // header.
  const uint32_t n = 12 * uint32_t(count_) + 8;
  uint8_t* out = new uint8_t[n]();
  WriteHeader(out);
  for (int i = 0; i < count_; ++i) {
    const XYZ& v = values_[size_t(i)];
    ICC_WriteS15Fixed16(v.X, out + 8 + 12 * i);
    ICC_WriteS15Fixed16(v.Y, out + 12 + 12 * i);
    ICC_WriteS15Fixed16(v.Z, out + 16 + 12 * i);
  }
  *outSize = n;
  return out;
}

int ICC_ttpXYZ::SetValues(int count, const float* t) {
  if (count < 0 || uint32_t(count) > kMaxValues) return 1;
  values_.resize(size_t(count));
  for (int i = 0; i < count; ++i) values_[size_t(i)] = XYZ{t[3 * i], t[3 * i + 1], t[3 * i + 2]};
  count_ = count;
  typeSignature = kXyzType;
  return 0;
}

ICC_ttpXYZ::XYZ ICC_ttpXYZ::GetValue(int i) const {
  // An index outside the stored values answers the D50 white, about 0.9642, 1, 0.8249, written as
  // exact s15Fixed16 fractions. Callers cannot tell this fallback from a stored value.
  if (i < 0 || i >= count_) return XYZ{63190.0f / 65536.0f, 1.0f, 54061.0f / 65536.0f};
  return values_[size_t(i)];
}

int ICC_ttpXYZ::CopyTo(ICC_ttpXYZ& t) const {
  t.values_ = values_;
  t.count_ = count_;
  t.typeSignature = typeSignature;
  t.size = size;
  return 0;
}

int ICC_ttpXYZMediaWhite::ScaleToMediaWhite(float* px, int count) const {
  const float* ref = referenceWhite_;
  // The reference white is the divisor here, so a zero in it is refused before a pixel is touched.
  // With reference Y 1 and media Y 0.9, a pixel Y of 0.5 becomes 0.45.
  if (count_ < 1 || ref[0] == 0.0f || ref[1] == 0.0f || ref[2] == 0.0f) return 1;
  const XYZ mw = values_[0];
  const float s[3] = {mw.X / ref[0], mw.Y / ref[1], mw.Z / ref[2]};
  for (int i = 0; i < count; ++i, px += 4)
    for (int c = 0; c < 3; ++c) px[c] = px[c] * s[c];
  return 0;
}

int ICC_ttpXYZMediaWhite::ScaleFromMediaWhite(float* px, int count) const {
  if (count_ < 1) return 1;
  const XYZ mw = values_[0];
  // The inverse scaling divides by the media white, so that is the one tested for zeros. The 0.45
  // from the opposite direction returns to 0.5.
  if (mw.X == 0.0f || mw.Y == 0.0f || mw.Z == 0.0f) return 1;
  const float* ref = referenceWhite_;
  const float s[3] = {ref[0] / mw.X, ref[1] / mw.Y, ref[2] / mw.Z};
  for (int i = 0; i < count; ++i, px += 4)
    for (int c = 0; c < 3; ++c) px[c] = px[c] * s[c];
  return 0;
}

int ICC_ttpXYZMediaWhite::ClipToReferenceWhite(float* px, int count) const {
  const float* ref = referenceWhite_;
  // The media white takes no part in the clipping, yet a tag without values is still refused, as
  // in the scaling methods.
  if (count_ < 1 || ref[0] == 0.0f || ref[1] == 0.0f || ref[2] == 0.0f) return 1;
  for (int i = 0; i < count; ++i, px += 4)
    for (int c = 0; c < 3; ++c)
      if (px[c] > ref[c] - 0.0001f) px[c] = ref[c];
  return 0;
}

void ICC_ttpXYZMediaWhite::ClipToD50(float* px, int count) {
  for (int i = 0; i < count; ++i, px += 4) {
    if (px[0] > 0.9641f) px[0] = 0.9642f;
    if (px[1] > 0.9999f) px[1] = 1.0f;
    if (px[2] > 0.8248f) px[2] = 0.8249f;
  }
}
