/*
 * Converts the 128-byte profile header to and from its fields, reads the tag directory, and
 * collects tags for export. After ReadDirectory, Classify matches the directory against the tag
 * set of a profile class and records where each listed tag was found; RequiredTagSource then looks
 * tags up by their position in that set. TagSource limits each tag to the bytes its entry claims.
 * An ICC_TagList must be sized with Allocate before its signatures and data are set.
 */
#include "colour/cmm/icc_profile_format.h"

#include <cstring>
#include <ctime>

// ---- header ----------------------------------------------------------------

void ICC_ProfileHeader::Clear() { std::memset(this, 0, sizeof *this); }

// Fields not set here stay 0 from Clear. The illuminant is scaled by 65536, so 63190 stands for
// about 0.9642 and 54061 for about 0.8249.
void ICC_ProfileHeader::Init() {
  Clear();
  version[0] = 2;
  magic = icc_sig::kAcsp;
  illuminant[0] = 63190;  // D50 as s15Fixed16
  illuminant[1] = 65536;
  illuminant[2] = 54061;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1. The time is local,
  // not UTC.
  dateTime[0] = uint16_t(local.tm_year + 1900);
  dateTime[1] = uint16_t(local.tm_mon + 1);
  dateTime[2] = uint16_t(local.tm_mday);
  dateTime[3] = uint16_t(local.tm_hour);
  dateTime[4] = uint16_t(local.tm_min);
  dateTime[5] = uint16_t(local.tm_sec);
}

// r must hold 128 bytes; the last reserved word is at 124. Loading field by field keeps the result
// independent of the host's byte order and of struct padding. The magic number is not checked
// here.
ICC_ProfileHeader ICC_ProfileHeader::FromBytes(const uint8_t* r) {
  ICC_ProfileHeader h;
  h.size = ICC_LoadBE32(r);
  h.preferredCmm = ICC_LoadBE32(r + 4);
  std::memcpy(h.version, r + 8, 4);
  h.deviceClass = ICC_LoadBE32(r + 12);
  h.colourSpace = ICC_LoadBE32(r + 16);
  h.pcs = ICC_LoadBE32(r + 20);
  for (int i = 0; i < 6; ++i) h.dateTime[i] = ICC_LoadBE16(r + 24 + 2 * i);
  h.magic = ICC_LoadBE32(r + 36);
  h.platform = ICC_LoadBE32(r + 40);
  h.flags[0] = ICC_LoadBE16(r + 44);
  h.flags[1] = ICC_LoadBE16(r + 46);
  h.manufacturer = ICC_LoadBE32(r + 48);
  h.model = ICC_LoadBE32(r + 52);
  for (int i = 0; i < 4; ++i) h.attributes[i] = ICC_LoadBE16(r + 56 + 2 * i);
  h.renderingIntent = ICC_LoadBE32(r + 64);
  for (int i = 0; i < 3; ++i) h.illuminant[i] = ICC_LoadBE32(r + 68 + 4 * i);
  h.creator = ICC_LoadBE32(r + 80);
  for (int i = 0; i < 4; ++i) h.profileId[i] = ICC_LoadBE32(r + 84 + 4 * i);
  for (int i = 0; i < 7; ++i) h.reserved[i] = ICC_LoadBE32(r + 100 + 4 * i);
  return h;
}

// Uses the same offsets as FromBytes and writes all 128 bytes; a change to one needs the same
// change in the other.
void ICC_ProfileHeader::ToBytes(uint8_t* r) const {
  ICC_StoreBE32(r, size);
  ICC_StoreBE32(r + 4, preferredCmm);
  std::memcpy(r + 8, version, 4);
  ICC_StoreBE32(r + 12, deviceClass);
  ICC_StoreBE32(r + 16, colourSpace);
  ICC_StoreBE32(r + 20, pcs);
  for (int i = 0; i < 6; ++i) ICC_StoreBE16(r + 24 + 2 * i, dateTime[i]);
  ICC_StoreBE32(r + 36, magic);
  ICC_StoreBE32(r + 40, platform);
  ICC_StoreBE16(r + 44, flags[0]);
  ICC_StoreBE16(r + 46, flags[1]);
  ICC_StoreBE32(r + 48, manufacturer);
  ICC_StoreBE32(r + 52, model);
  for (int i = 0; i < 4; ++i) ICC_StoreBE16(r + 56 + 2 * i, attributes[i]);
  ICC_StoreBE32(r + 64, renderingIntent);
  for (int i = 0; i < 3; ++i) ICC_StoreBE32(r + 68 + 4 * i, illuminant[i]);
  ICC_StoreBE32(r + 80, creator);
  for (int i = 0; i < 4; ++i) ICC_StoreBE32(r + 84 + 4 * i, profileId[i]);
  for (int i = 0; i < 7; ++i) ICC_StoreBE32(r + 100 + 4 * i, reserved[i]);
}

// ---- directory -------------------------------------------------------------

int ICC_IdentifyTag::ReadDirectory(ICC_Source& src) {
  uint32_t count = 0;
  if (!src.ReadU32(count) || count > kMaxTags) return 1;
  entries_.clear();
  // Each entry takes 12 bytes. Checking this before the vector is created means a count larger
  // than the data can hold costs no allocation.
  if (uint64_t(count) * 12 > src.Remaining()) return 1;
  // Filled on the side, so a failed read leaves entries_ empty and not half filled.
  std::vector<Entry> fresh(count);
  for (Entry& e : fresh) {
    if (!src.ReadU32(e.signature) || !src.ReadU32(e.offset) || !src.ReadU32(e.size)) return 1;
  }
  entries_ = std::move(fresh);
  return 0;
}

// If a signature occurs twice, the first entry wins.
int ICC_IdentifyTag::Find(uint32_t signature) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].signature == signature) return int(i);
  return -1;
}

const uint8_t* ICC_IdentifyTag::TagData(int i, const uint8_t* byte128) const {
  if (!Valid(i) || !byte128) return nullptr;
  // Offsets count from the start of the profile but the pointer is at byte 128, so an offset of
  // 200 becomes byte128 + 72. The subtraction is signed because an offset below 128 gives a
  // negative step.
  return byte128 + (int64_t(entries_[size_t(i)].offset) - 128);
}

int ICC_IdentifyTag::SeekTag(int i, int fd) const {
  if (!Valid(i) || ICC_IsMemoryFd(fd)) return -1;
  return ICC_SeekCheck(fd, long(entries_[size_t(i)].offset)) == 0 ? fd : -1;
}

ICC_Source ICC_IdentifyTag::TagSource(int i, const ICC_Source& profile) const {
  if (!Valid(i)) return ICC_Source();
  const Entry& e = entries_[size_t(i)];
  // Summed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass the
  // test.
  if (uint64_t(e.offset) + e.size > profile.Size()) return ICC_Source();
  return profile.Sub(e.offset, e.size);
}

ICC_Source ICC_IdentifyTag::RequiredTagSource(int k, const ICC_Source& profile) const {
  return TagSource(RequiredIndex(k), profile);
}

// Compares offsets alone, not sizes. An invalid index counts as own data, so the caller does not
// share.
bool ICC_IdentifyTag::HasOwnData(int i, int j) const {
  if (!Valid(i) || !Valid(j)) return true;
  return entries_[size_t(i)].offset != entries_[size_t(j)].offset;
}

int ICC_IdentifyTag::MatchRequired(int k) {
  if (k < 0 || k >= requiredCount_) return 1;
  int i = Find(required_[k]);
  if (i < 0) return 1;
  requiredIndex_[k] = i;
  return 0;
}

// The first counted tags must be present; the rest of the list is optional. Each call overwrites
// the recorded set even when it fails, so the positions belong to the last set tried. The loop
// goes on after a miss to record the other tags.
bool ICC_IdentifyTag::CheckSet(const uint32_t* set, int listed, int counted) {
  requiredCount_ = listed;
  for (int k = 0; k < kMaxRequired; ++k) {
    required_[k] = k < listed ? set[k] : 0;
    requiredIndex_[k] = -1;
  }
  bool complete = true;
  for (int k = 0; k < counted; ++k)
    if (MatchRequired(k)) complete = false;
  // Listed but not counted positions are recorded when present.
  for (int k = counted; k < listed; ++k) MatchRequired(k);
  return complete;
}

namespace {

constexpr uint32_t S(const char (&s)[5]) { return ICC_Sig(s); }
// The order within these sets matters: the Load methods ask for tags by position, such as kTRC at
// 1 and cprt at 3 in the grey set.
constexpr uint32_t kMonoSet[] = {S("desc"), S("kTRC"), S("wtpt"), S("cprt"), S("chad")};
constexpr uint32_t kMatrixSet[] = {S("desc"), S("rXYZ"), S("gXYZ"), S("bXYZ"), S("rTRC"),
                                   S("gTRC"), S("bTRC"), S("wtpt"), S("cprt"), S("chad")};
constexpr uint32_t kInputSet[] = {S("desc"), S("A2B0"), S("wtpt"), S("cprt"), S("chad")};
constexpr uint32_t kDisplaySet[] = {S("desc"), S("A2B0"), S("B2A0"), S("wtpt"), S("cprt"), S("chad")};
constexpr uint32_t kOutputSet[] = {S("desc"), S("A2B0"), S("B2A0"), S("gamt"), S("A2B1"), S("B2A1"),
                                   S("A2B2"), S("B2A2"), S("wtpt"), S("cprt"), S("chad")};
constexpr uint32_t kLinkSet[] = {S("desc"), S("A2B0"), S("pseq"), S("cprt")};
constexpr uint32_t kAbstractSet[] = {S("desc"), S("A2B0"), S("wtpt"), S("cprt"), S("chad")};
constexpr uint32_t kNamedSet[] = {S("desc"), S("ncl2"), S("wtpt"), S("cprt"), S("chad")};

}  // namespace

int ICC_IdentifyTag::Classify(uint32_t deviceClass, uint32_t pcs, uint32_t colourSpace) {
  const bool gray = colourSpace == icc_sig::kGray;
  switch (deviceClass) {
    case S("scnr"):
    case S("mntr"): {
      // Input classes get codes 1 to 3 and display classes 4 to 6, in the order grey, matrix,
      // table. A display profile with the full matrix set over XYZ is 3 + 2 = 5.
      const int base = deviceClass == S("scnr") ? 0 : 3;
      if (gray) return CheckSet(kMonoSet, 5, 4) ? base + 1 : 0;
      // The matrix set is tried before the tables, so a profile holding both becomes a matrix
      // profile. If it is incomplete, the table set below replaces what was recorded.
      if (pcs == icc_sig::kXyz && CheckSet(kMatrixSet, 10, 9)) return base + 2;
      if (deviceClass == S("scnr")) return CheckSet(kInputSet, 5, 4) ? 3 : 0;
      return CheckSet(kDisplaySet, 6, 5) ? 6 : 0;
    }
    case S("prtr"):
      if (gray) return CheckSet(kMonoSet, 5, 4) ? 7 : 0;
      return CheckSet(kOutputSet, 11, 10) ? 8 : 0;
    case S("link"):
      return CheckSet(kLinkSet, 4, 4) ? 9 : 0;
    case S("abst"):
      return CheckSet(kAbstractSet, 5, 5) ? 11 : 0;
    case S("nmcl"):
      return CheckSet(kNamedSet, 5, 5) ? 12 : 0;
    case S("spac"):
      return CheckSet(kDisplaySet, 6, 5) ? 6 : 0;
    default:
      return 0;
  }
}

void ICC_IdentifyTag::Clear() {
  entries_.clear();
  for (int k = 0; k < kMaxRequired; ++k) {
    required_[k] = 0;
    // -1 marks a tag as not found, since 0 is a valid directory index.
    requiredIndex_[k] = -1;
  }
  requiredCount_ = 0;
}

// ---- tag list --------------------------------------------------------------

void ICC_TagList::Clear() {
  records_.clear();
  blobs_.clear();
  links_.clear();
  count_ = 0;
}

// Discards any earlier content. Zero entries is a success and leaves the list empty.
int ICC_TagList::Allocate(uint32_t n) {
  Clear();
  if (n == 0) return 0;
  records_.assign(n, Record{0, 0, 0});
  blobs_.resize(n);
  links_.assign(n, -1);
  count_ = n;
  return 0;
}

int ICC_TagList::SetSignature(uint32_t i, uint32_t signature) {
  if (i >= count_ || records_.empty()) return 1;
  records_[i].signature = signature;
  return 0;
}

// With data, n is its size and the bytes are copied. With null data, n is the index of an earlier
// entry to share.
int ICC_TagList::SetData(uint32_t i, const uint8_t* data, uint32_t n) {
  if (i >= count_ || records_.empty()) return 1;
  blobs_[i].reset();
  links_[i] = -1;
  records_[i].size = 0;
  if (data) {
    // At least one byte is allocated, so an empty tag still has a blob and can be shared.
    blobs_[i].reset(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(blobs_[i].get(), data, n);
    records_[i].size = n;
    return 0;
  }
  // The target must own its bytes. A link to another link is refused, which is why Data needs to
  // follow just one step.
  if (n < i && blobs_[n]) {
    links_[i] = int(n);
    records_[i].size = records_[n].size;
    return 0;
  }
  return 1;
}

// The list keeps ownership of the bytes. The result is null for an entry whose data was not set.
const uint8_t* ICC_TagList::Data(uint32_t i) const {
  if (i >= count_) return nullptr;
  int at = links_[i] >= 0 ? links_[i] : int(i);
  return blobs_[size_t(at)].get();
}
