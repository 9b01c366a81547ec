#pragma once
// Cache files of printer transforms: the caller's parameter block and
// adjustment as the key, a version text, the prime flag, then the block image.

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

namespace cms_cache {
constexpr uint32_t kParamsBytes = 272, kAdjustBytes = 16, kVersionBytes = 20;
constexpr char kVersion[] = "2.0.7.X_2(x64)";
}  // namespace cms_cache

// The fixed head of a cache file, little-endian.
struct CMS_CacheFileHead {
  uint8_t params[cms_cache::kParamsBytes];
  uint8_t adjust[cms_cache::kAdjustBytes];
  char version[cms_cache::kVersionBytes];
  uint8_t prime[4];  // i32, the primeWhite argument
};
static_assert(sizeof(CMS_CacheFileHead) == 312);
static_assert(offsetof(CMS_CacheFileHead, adjust) == 272);
static_assert(offsetof(CMS_CacheFileHead, version) == 288);
static_assert(offsetof(CMS_CacheFileHead, prime) == 308);

// Builds a transform for (params, adjust, flags, primeWhite); NULL on failure.
using CMS_TransformBuilder = HGLOBAL (*)(const void* params, const void* adjust, uint32_t flags, int32_t primeWhite);

// A valid cache file at `path` (ANSI) for the same parameters, adjustment
// (null: 16 zero bytes), version and prime flag is read and relocated;
// otherwise the builder runs and its block is written to the file. A null
// path builds without a file. NULL when params are null or the build fails
// (an existing file is then left untouched).
HGLOBAL CMS_CreateCachedTransform(const void* params, const void* adjust, uint32_t flags, int32_t primeWhite,
                                  const char* path, CMS_TransformBuilder build);
