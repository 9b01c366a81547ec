#pragma once
// Test helpers around Little CMS, the independent oracle: profiles saved to
// memory, tag lookup in raw profile bytes, and a minimal profile assembler
// for reading our serialised tags back with Little CMS.

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "colour/cmm/icc_utils.h"

namespace oracle {

struct ProfileCloser {
  void operator()(void* p) const {
    if (p) cmsCloseProfile(p);
  }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct PipelineFree {
  void operator()(cmsPipeline* p) const {
    if (p) cmsPipelineFree(p);
  }
};
using Pipeline = std::unique_ptr<cmsPipeline, PipelineFree>;

struct CurveFree {
  void operator()(cmsToneCurve* c) const {
    if (c) cmsFreeToneCurve(c);
  }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

inline std::vector<uint8_t> Save(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  if (!cmsSaveProfileToMem(p, nullptr, &n)) return {};
  std::vector<uint8_t> bytes(n);
  if (!cmsSaveProfileToMem(p, bytes.data(), &n)) return {};
  return bytes;
}

// (offset, size) of the first directory entry with this signature.
inline std::pair<uint32_t, uint32_t> FindTag(const std::vector<uint8_t>& profile, uint32_t sig) {
  if (profile.size() < 132) return {0, 0};
  uint32_t n = ICC_LoadBE32(&profile[128]);
  for (uint32_t i = 0; i < n && 132 + 12 * (i + 1) <= profile.size(); ++i) {
    const uint8_t* e = &profile[132 + 12 * i];
    if (ICC_LoadBE32(e) == sig) return {ICC_LoadBE32(e + 4), ICC_LoadBE32(e + 8)};
  }
  return {0, 0};
}

inline std::vector<uint8_t> TagBytes(const std::vector<uint8_t>& profile, uint32_t sig) {
  auto [off, size] = FindTag(profile, sig);
  if (!size || off + size > profile.size()) return {};
  return std::vector<uint8_t>(profile.begin() + off, profile.begin() + off + size);
}

struct TagBlob {
  uint32_t sig;
  std::vector<uint8_t> bytes;
};

// A version 2 profile of the given class/space/PCS holding the tags as given,
// each four-byte aligned.
inline std::vector<uint8_t> Assemble(uint32_t cls, uint32_t space, uint32_t pcs, const std::vector<TagBlob>& tags,
                                     uint32_t version = 0x02100000) {
  const uint32_t n = uint32_t(tags.size());
  uint32_t at = 128 + 4 + 12 * n;
  std::vector<uint8_t> out(at, 0);
  std::vector<std::pair<uint32_t, uint32_t>> where;
  for (const TagBlob& t : tags) {
    at = (at + 3) & ~3u;
    out.resize(at, 0);
    where.push_back({at, uint32_t(t.bytes.size())});
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    at = uint32_t(out.size());
  }
  out.resize((out.size() + 3) & ~size_t(3), 0);
  ICC_StoreBE32(&out[0], uint32_t(out.size()));
  ICC_StoreBE32(&out[8], version);
  ICC_StoreBE32(&out[12], cls);
  ICC_StoreBE32(&out[16], space);
  ICC_StoreBE32(&out[20], pcs);
  ICC_StoreBE32(&out[36], icc_sig::kAcsp);
  ICC_StoreBE32(&out[68], 0x0000F6D6);
  ICC_StoreBE32(&out[72], 0x00010000);
  ICC_StoreBE32(&out[76], 0x0000D32D);
  ICC_StoreBE32(&out[128], n);
  for (uint32_t i = 0; i < n; ++i) {
    ICC_StoreBE32(&out[132 + 12 * i], tags[i].sig);
    ICC_StoreBE32(&out[136 + 12 * i], where[i].first);
    ICC_StoreBE32(&out[140 + 12 * i], where[i].second);
  }
  return out;
}

}  // namespace oracle
