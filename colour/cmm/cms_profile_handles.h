#pragma once
// Profile handles: fixed global-memory blocks holding the raw bytes of one
// ICC profile, read from a file or copied from memory.

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

// The layout of the Windows colour system's PROFILE record.
struct CMS_ProfileDescriptor {
  uint32_t type;  // 1: data is an ANSI file name; 2: data is the profile
  uint32_t zero4;
  const void* data;
  uint32_t size;  // type 2: bytes of the profile; type 1: must not be 0
  uint32_t zero20;
};
static_assert(sizeof(CMS_ProfileDescriptor) == 24);
static_assert(offsetof(CMS_ProfileDescriptor, data) == 8);
static_assert(offsetof(CMS_ProfileDescriptor, size) == 16);

namespace cms_profile {
constexpr uint32_t kFileName = 1, kMemory = 2;
}

HGLOBAL CMS_OpenProfile(const CMS_ProfileDescriptor* descriptor);
BOOL CMS_CloseProfile(HGLOBAL profile);
