#pragma once
// Small bases shared by the profile, tag and post-process classes: the common
// root with its allocation-failed flag, the two serial-counted bases, and the
// allocator that tag storage goes through.

#include <cstddef>
#include <cstdint>

class CMS_Unification {
 public:
  CMS_Unification() = default;
  virtual ~CMS_Unification() = default;
  virtual int Reserved1() { return 0; }
  virtual int Reserved2() { return 0; }
  virtual int Reserved3() { return 0; }

  uint8_t flag = 0;
  // Set by CMS_ProfileMemoryManager when an allocation for this object fails.
  uint8_t allocationFailed = 0;
};

class CMS_CounterASICTable : public CMS_Unification {};
class CMS_CounterColorProfile : public CMS_Unification {};

// Module-wide serials; 0 never names a valid object, so the counters skip it
// when they wrap.
uint32_t CMS_NextTableSerial();
uint32_t CMS_NextProfileSerial();

namespace cms_detail {
uint32_t& TableSerialCounter();
uint32_t& ProfileSerialCounter();
}  // namespace cms_detail

class CMS_ProfileMemoryManager {
 public:
  explicit CMS_ProfileMemoryManager(CMS_Unification* owner = nullptr) : owner_(owner) {}
  virtual ~CMS_ProfileMemoryManager() = default;
  CMS_ProfileMemoryManager(const CMS_ProfileMemoryManager&) = delete;
  CMS_ProfileMemoryManager& operator=(const CMS_ProfileMemoryManager&) = delete;

  static CMS_ProfileMemoryManager* Create();
  static void Destroy(CMS_ProfileMemoryManager* manager);

  void* Allocate(size_t n);
  void Free(void* block);

 private:
  CMS_Unification* owner_;
};
