#pragma once
// The ICC.1 file layout as the profile object keeps it: the 128-byte header,
// the tag directory with the required-tag list of the class identification,
// the writer-side tag list, and the in-memory tag sets of the builders.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "colour/cmm/icc_curve_tags.h"
#include "colour/cmm/icc_lut_tags.h"
#include "colour/cmm/icc_text_tags.h"
#include "colour/cmm/icc_utils.h"

// The header with every field in host order (the version bytes as in the
// file, major version in byte 0). Read and written field by field through the
// big-endian helpers, never by casting file bytes.
struct ICC_ProfileHeader {
  uint32_t size;
  uint32_t preferredCmm;
  uint8_t version[4];
  uint32_t deviceClass;
  uint32_t colourSpace;
  uint32_t pcs;
  uint16_t dateTime[6];
  uint32_t magic;
  uint32_t platform;
  uint16_t flags[2];
  uint32_t manufacturer;
  uint32_t model;
  uint16_t attributes[4];
  uint32_t renderingIntent;
  uint32_t illuminant[3];  // s15Fixed16 words
  uint32_t creator;
  uint32_t profileId[4];
  uint32_t reserved[7];

  static constexpr size_t kBytes = 128;
  // Zero except version 2, 'acsp', the D50 illuminant and the local time.
  void Init();
  void Clear();
  static ICC_ProfileHeader FromBytes(const uint8_t raw[kBytes]);
  void ToBytes(uint8_t raw[kBytes]) const;
};
static_assert(sizeof(ICC_ProfileHeader) == 128);
static_assert(offsetof(ICC_ProfileHeader, version) == 8);
static_assert(offsetof(ICC_ProfileHeader, deviceClass) == 12);
static_assert(offsetof(ICC_ProfileHeader, dateTime) == 24);
static_assert(offsetof(ICC_ProfileHeader, magic) == 36);
static_assert(offsetof(ICC_ProfileHeader, flags) == 44);
static_assert(offsetof(ICC_ProfileHeader, attributes) == 56);
static_assert(offsetof(ICC_ProfileHeader, renderingIntent) == 64);
static_assert(offsetof(ICC_ProfileHeader, illuminant) == 68);
static_assert(offsetof(ICC_ProfileHeader, creator) == 80);
static_assert(offsetof(ICC_ProfileHeader, profileId) == 84);
static_assert(offsetof(ICC_ProfileHeader, reserved) == 100);

class ICC_IdentifyTag {
 public:
  static constexpr uint32_t kMaxTags = 100;
  static constexpr int kMaxRequired = 20;
  struct Entry {
    uint32_t signature;
    uint32_t offset;  // from the start of the profile
    uint32_t size;
  };

  ICC_IdentifyTag() = default;
  virtual ~ICC_IdentifyTag() = default;

  // Reads the tag count and table from a window starting at profile byte 128.
  int ReadDirectory(ICC_Source& src);
  int Find(uint32_t signature) const;
  uint32_t TagSize(int i) const { return Valid(i) ? entries_[size_t(i)].size : 0; }
  // Address of entry i's data given the address of profile byte 128.
  const uint8_t* TagData(int i, const uint8_t* byte128) const;
  // Positions the file at entry i's data: the descriptor, or -1.
  int SeekTag(int i, int fd) const;
  // A window over entry i's data inside the profile window; invalid when the
  // entry lies outside it (the tag then reads as missing).
  ICC_Source TagSource(int i, const ICC_Source& profile) const;
  ICC_Source RequiredTagSource(int k, const ICC_Source& profile) const;
  uint32_t RequiredTagSize(int k) const { return TagSize(RequiredIndex(k)); }
  bool HasOwnData(int i, int j) const;
  int MatchRequired(int k);
  int RequiredIndex(int k) const { return k >= 0 && k < requiredCount_ ? requiredIndex_[k] : -1; }
  // Writes the required set of the header's class and answers the class code
  // (1 to 12), 0 when no set is complete.
  int Classify(uint32_t deviceClass, uint32_t pcs, uint32_t colourSpace);
  void Clear();

  uint32_t TagCount() const { return uint32_t(entries_.size()); }
  const Entry& At(int i) const { return entries_[size_t(i)]; }

 private:
  bool Valid(int i) const { return i >= 0 && size_t(i) < entries_.size(); }
  bool CheckSet(const uint32_t* set, int listed, int counted);

  std::vector<Entry> entries_;
  uint32_t required_[kMaxRequired] = {};
  int requiredIndex_[kMaxRequired] = {};
  int requiredCount_ = 0;
};

class ICC_TagList {
 public:
  struct Record {
    uint32_t signature;
    uint32_t offset;
    uint32_t size;
  };

  virtual ~ICC_TagList() = default;
  void Clear();
  int Allocate(uint32_t n);
  int SetSignature(uint32_t i, uint32_t signature);
  // data present: a copy of n bytes; data absent: entry i shares entry n's
  // data when n is an earlier entry that has some.
  int SetData(uint32_t i, const uint8_t* data, uint32_t n);

  uint32_t Count() const { return count_; }
  const Record& At(uint32_t i) const { return records_[i]; }
  // The bytes of entry i, following a share to the entry that holds them.
  const uint8_t* Data(uint32_t i) const;
  int Link(uint32_t i) const { return links_[i]; }

 private:
  uint32_t count_ = 0;
  std::vector<Record> records_;
  std::vector<std::unique_ptr<uint8_t[]>> blobs_;
  std::vector<int> links_;
};

struct ICC_MatrixTagSet {
  ICC_supDescription desc;
  ICC_ttpXYZ rXYZ, gXYZ, bXYZ;
  ICC_supCurve rTRC, gTRC, bTRC;
  ICC_ttpXYZ wtpt;
  ICC_ttpText cprt;
  ICC_ttpS15Fixed16Chromatic chad;
};

struct ICC_OutputTagSet {
  ICC_supDescription desc;
  ICC_supLut A2B0, B2A0, gamt, A2B1, B2A1, A2B2, B2A2;
  ICC_ttpXYZ wtpt;
  ICC_ttpText cprt;
  ICC_ttpS15Fixed16Chromatic chad;
};
