/*
 * Keeps built transforms in files and returns a stored one when its head matches the request. A
 * lookup makes the expected head, compares it with the file's, and reads the block only if the
 * file length agrees with the block's own size word. On a miss the builder runs and its result is
 * written out with addresses cleared. Cache trouble is never fatal: a file that cannot be read or
 * written costs only a rebuild.
 */
#include "colour/cmm/cms_transform_cache.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colour/cmm/cms_transform_block.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenFile(const char* path, const char* mode) {
  std::string native;
  if (!ze::files::ToNativePath(std::string_view(path), native)) return nullptr;
  return File(std::fopen(native.c_str(), mode));
}

// Zeroing the head first fixes the bytes after the version text, so equal keys give equal heads.
// The params pointer must offer 272 readable bytes.
void MakeHead(CMS_CacheFileHead& head, const void* params, const uint8_t adjust[16], int32_t primeWhite) {
  std::memset(&head, 0, sizeof head);
  std::memcpy(head.params, params, sizeof head.params);
  std::memcpy(head.adjust, adjust, sizeof head.adjust);
  std::memcpy(head.version, cms_cache::kVersion, sizeof cms_cache::kVersion);
  CMS_StoreLE32(head.prime, uint32_t(primeWhite));
}

bool HeadMatches(const uint8_t raw[sizeof(CMS_CacheFileHead)], const CMS_CacheFileHead& want) {
  const uint8_t* w = reinterpret_cast<const uint8_t*>(&want);
  constexpr size_t kVersionAt = offsetof(CMS_CacheFileHead, version), kPrimeAt = offsetof(CMS_CacheFileHead, prime);
  if (std::memcmp(raw, w, kVersionAt) != 0) return false;  // parameters and adjustment
  if (std::memcmp(raw + kPrimeAt, w + kPrimeAt, 4) != 0) return false;
  // The version text compares up to its terminator.
  const char* stored = reinterpret_cast<const char*>(raw + kVersionAt);
  // The length is bounded because a damaged file may lack the terminator. The stored text must be
  // exactly 14 characters long; whatever follows its terminator is ignored.
  return strnlen(stored, cms_cache::kVersionBytes) == sizeof cms_cache::kVersion - 1 &&
         std::memcmp(stored, cms_cache::kVersion, sizeof cms_cache::kVersion - 1) == 0;
}

// The cached block, or NULL when the file is absent, another version or key,
// or does not hold exactly one block that fits its own stage sizes.
HGLOBAL ReadCached(FILE* f, const CMS_CacheFileHead& want) {
  if (std::fseek(f, 0, SEEK_END) != 0) return nullptr;
  const long fileSize = std::ftell(f);
  if (fileSize < 0 || std::fseek(f, 0, SEEK_SET) != 0) return nullptr;
  // Reads the head and the first word of the block, its size, in one go: 312 + 4 bytes.
  uint8_t raw[sizeof(CMS_CacheFileHead) + 4];
  if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return nullptr;
  const uint32_t blockSize = CMS_LoadLE32(raw + sizeof(CMS_CacheFileHead));
  // The length must match exactly: a block of 101428 bytes needs a file of 101740. This catches
  // short writes before anything is allocated.
  if (uint64_t(fileSize) != uint64_t(blockSize) + sizeof(CMS_CacheFileHead)) return nullptr;
  if (!HeadMatches(raw, want)) return nullptr;
  if (blockSize < cms_block::kFixedBytes + sizeof(CMS_StageRecord)) return nullptr;
  // Goes back to the start of the block, because the size word already read is part of it.
  if (std::fseek(f, long(sizeof(CMS_CacheFileHead)), SEEK_SET) != 0) return nullptr;
  // Fixed memory, since the block holds pointers into itself that a move would break.
  ze::GlobalBlock h(GlobalAlloc(GMEM_FIXED, blockSize));
  auto* b = h ? static_cast<CMS_TransformBlock*>(GlobalLock(h.get())) : nullptr;
  if (!b) return nullptr;
  // The order matters: only a completely read block is checked and relocated.
  const bool accepted = std::fread(b, 1, blockSize, f) == blockSize && CMS_AcceptLoadedBlock(b, blockSize);
  GlobalUnlock(h.get());
  return accepted ? h.release() : nullptr;
}

void WriteCache(const char* path, const CMS_CacheFileHead& head, HGLOBAL h) {
  auto* b = static_cast<const CMS_TransformBlock*>(GlobalLock(h));
  if (!b) return;
  std::vector<uint8_t> image(reinterpret_cast<const uint8_t*>(b), reinterpret_cast<const uint8_t*>(b) + b->size);
  GlobalUnlock(h);
  // Works on the copy, because the caller goes on using the live block and its pointers.
  CMS_ClearTransformAddresses(reinterpret_cast<CMS_TransformBlock*>(image.data()));
  if (File f = OpenFile(path, "wb")) {
    // Write errors leave a short file, which the next read refuses.
    if (std::fwrite(&head, 1, sizeof head, f.get()) == sizeof head) std::fwrite(image.data(), 1, image.size(), f.get());
  }
}

}  // namespace

HGLOBAL CMS_CreateCachedTransform(const void* params, const void* adjust, uint32_t flags, int32_t primeWhite,
                                  const char* path, CMS_TransformBuilder build) {
  if (!params || !build) return nullptr;
  uint8_t key[cms_cache::kAdjustBytes] = {};
  // The key has zeros for a null adjustment, while the builder is still given the null itself.
  if (adjust) std::memcpy(key, adjust, sizeof key);
  if (!path) return build(params, adjust, flags, primeWhite);

  CMS_CacheFileHead head;
  MakeHead(head, params, key, primeWhite);
  // The file closes at the end of this if, before WriteCache opens the same path for writing.
  if (File f = OpenFile(path, "rb")) {
    if (HGLOBAL cached = ReadCached(f.get(), head)) return cached;
  }
  ze::GlobalBlock h(build(params, adjust, flags, primeWhite));
  // A block that cannot be locked counts as a failed build, so the existing file is not
  // overwritten.
  if (!h || !GlobalLock(h.get())) return nullptr;
  GlobalUnlock(h.get());
  WriteCache(path, head, h.get());
  return h.release();
}
