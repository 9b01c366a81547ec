/*
 * Loads a colour profile from a named file or from memory into a global block of its own. The
 * caller owns the returned handle and gives it back through CMS_CloseProfile; null stands for
 * every kind of failure.
 */
#include "colour/cmm/cms_profile_handles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files/paths.h"
#include "platform/memory/memory.h"

namespace {

// Lets unique_ptr close the file on each early return.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// The whole file, or NULL: a read that comes up short is a failure.
HGLOBAL ReadProfileFile(const char* name) {
  std::string native;
  if (!ze::files::ToNativePath(std::string_view(name), native)) return nullptr;
  std::unique_ptr<FILE, FileCloser> f(std::fopen(native.c_str(), "rb"));
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return nullptr;
  const long size = std::ftell(f.get());
  // This rejects empty files and a failed ftell, which returns -1.
  if (size <= 0 || size > 0x7FFFFFFF || std::fseek(f.get(), 0, SEEK_SET) != 0) return nullptr;
  ze::GlobalBlock h(GlobalAlloc(GMEM_FIXED, SIZE_T(size)));
  void* p = h ? GlobalLock(h.get()) : nullptr;
  if (!p) return nullptr;
  const bool whole = std::fread(p, 1, size_t(size), f.get()) == size_t(size);
  GlobalUnlock(h.get());
  // release hands the block to the caller; after a short read it stays with h.
  return whole ? h.release() : nullptr;
}

}  // namespace

HGLOBAL CMS_OpenProfile(const CMS_ProfileDescriptor* d) {
  if (!d || d->size == 0 || !d->data) return nullptr;
  if (d->type == cms_profile::kFileName) {
    const char* name = static_cast<const char*>(d->data);
    return name[0] ? ReadProfileFile(name) : nullptr;
  }
  if (d->type != cms_profile::kMemory) return nullptr;
  ze::GlobalBlock h(GlobalAlloc(GMEM_FIXED, d->size));
  void* p = h ? GlobalLock(h.get()) : nullptr;
  if (!p) return nullptr;
  // The block is a copy, so later changes to the descriptor's data do not reach it.
  std::memcpy(p, d->data, d->size);
  GlobalUnlock(h.get());
  return h.release();
}

BOOL CMS_CloseProfile(HGLOBAL profile) {
  // A null handle is accepted and also reports TRUE.
  if (profile) GlobalFree(profile);
  return TRUE;
}
