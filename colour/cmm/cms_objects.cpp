/*
 * Hands out non-zero serials from two independent counters and wraps malloc and free for tag
 * storage.
 */
#include "colour/cmm/cms_objects.h"

#include <cstdlib>
#include <new>

namespace {
uint32_t g_tableSerial = 0;
uint32_t g_profileSerial = 0;

uint32_t Next(uint32_t& counter) {
  ++counter;
  // After 0xFFFFFFFF the increment gives 0, which is replaced by 1.
  if (counter == 0) counter = 1;
  return counter;
}
}  // namespace

uint32_t& cms_detail::TableSerialCounter() { return g_tableSerial; }
uint32_t& cms_detail::ProfileSerialCounter() { return g_profileSerial; }

uint32_t CMS_NextTableSerial() { return Next(g_tableSerial); }
uint32_t CMS_NextProfileSerial() { return Next(g_profileSerial); }

CMS_ProfileMemoryManager* CMS_ProfileMemoryManager::Create() {
  return new (std::nothrow) CMS_ProfileMemoryManager();
}

void CMS_ProfileMemoryManager::Destroy(CMS_ProfileMemoryManager* manager) { delete manager; }

void* CMS_ProfileMemoryManager::Allocate(size_t n) {
  // Asking for at least one byte means that null signals only failure. Without an owner, as after
  // Create, that null is the sole sign.
  void* p = std::malloc(n ? n : 1);
  if (!p && owner_) owner_->allocationFailed = 1;
  return p;
}

void CMS_ProfileMemoryManager::Free(void* block) { std::free(block); }
