/*
 * Stores integer samples behind one abstract interface, so table and curve code can work without
 * knowing whether a sample takes one or two bytes. Resize obtains storage from the vector's own
 * memory manager, Load fills it with raw file bytes, and SwapFromBigEndian must then run once
 * before the samples are used. Get and Set check the index, whereas the multi-sample getters leave
 * that to the caller.
 */
#pragma once
// Sample vectors: the node arrays of lookup tables and the sample arrays of
// built curves, one or two bytes per sample, held in host order.

#include <cstdint>
#include <cstdio>

#include "colour/cmm/cms_objects.h"
#include "colour/cmm/icc_utils.h"

class ICC_supUINTVector {
 public:
  ICC_supUINTVector() : memory_(CMS_ProfileMemoryManager::Create()) {}
  virtual ~ICC_supUINTVector() { CMS_ProfileMemoryManager::Destroy(memory_); }
  ICC_supUINTVector(const ICC_supUINTVector&) = delete;
  ICC_supUINTVector& operator=(const ICC_supUINTVector&) = delete;

  virtual int Resize(int n) = 0;
  virtual int Count() const { return count_; }
  virtual int Get(int i) const = 0;
  virtual float GetFloat(int i) const { return float(Get(i)); }
  virtual void Set(int i, int v) = 0;
  // Reads `bytes` bytes in file order into the storage; bytes, or 0 when they
  // do not fit or did not arrive.
  virtual uint32_t Load(ICC_Source& src, uint32_t bytes) = 0;
  virtual int ElementSize() const = 0;
  virtual void SwapFromBigEndian() = 0;
  virtual int WriteToFile(FILE* f) const = 0;
  virtual uint32_t WriteBigEndian(uint8_t* dst) const = 0;
  virtual int Get4(int i, int out[4]) const = 0;
  virtual int Get2(int i, int out[2]) const = 0;
  virtual int GetN(int i, int n, int* out) const = 0;
  // Null unless the subclass has this width, so a caller can find out which direct access is
  // available.
  virtual const uint8_t* Pointer8(int i) const { return nullptr; }
  virtual const uint16_t* Pointer16(int i) const { return nullptr; }

 protected:
  CMS_ProfileMemoryManager* memory_;
  int count_ = 0;
};

template <typename T>
class ICC_TypedVector : public ICC_supUINTVector {
 public:
  // ~T(0) is computed as int and gives -1; the cast back to T makes it 255 or 65535.
  static constexpr int kMax = T(~T(0));

  // Must happen here, because the base destructor that runs next destroys the manager owning the
  // samples.
  ~ICC_TypedVector() override { Release(); }

  int Resize(int n) override {
    // Old samples are freed first and never carried over, so a failed call leaves the vector
    // empty. Zero is a valid size and returns success.
    Release();
    if (!memory_ || n < 0) return 1;
    if (n == 0) return 0;
    data_ = static_cast<T*>(memory_->Allocate(size_t(n) * sizeof(T)));
    if (!data_) return 1;
    count_ = n;
    return 0;
  }
  int Get(int i) const override { return InRange(i) ? int(data_[i]) : 0; }
  void Set(int i, int v) override {
    // Clamps instead of wrapping: in an 8-bit vector 300 is stored as 255 and -5 as 0.
    if (InRange(i)) data_[i] = T(v < 0 ? 0 : v > kMax ? kMax : v);
  }
  uint32_t Load(ICC_Source& src, uint32_t bytes) override {
    // The product is taken in 64 bits so it cannot wrap. Fewer bytes than the storage holds are
    // accepted, and the remaining samples keep their contents.
    if (!data_ || bytes > uint64_t(count_) * sizeof(T)) return 0;
    return src.Read(data_, bytes) ? bytes : 0;
  }
  int ElementSize() const override { return int(sizeof(T)); }
  void SwapFromBigEndian() override {
    if constexpr (sizeof(T) == 2) {
      for (int i = 0; i < count_; ++i) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(data_ + i);
        // Assembles the value from its bytes, so it is right on any host. On a little-endian host
        // a second call would swap the samples back.
        data_[i] = ICC_LoadBE16(b);
      }
    }
  }
  int WriteToFile(FILE* f) const override {
    if (!data_ || count_ == 0) return 0;
    for (int i = 0; i < count_; ++i) {
      uint8_t b[2];
      if constexpr (sizeof(T) == 2) {
        ICC_StoreBE16(b, data_[i]);
      } else {
        b[0] = data_[i];
      }
      std::fwrite(b, 1, sizeof(T), f);
    }
    // Counts samples, whereas WriteBigEndian returns bytes; dst there must hold count_ times the
    // element size.
    return count_;
  }
  uint32_t WriteBigEndian(uint8_t* dst) const override {
    if (!data_ || count_ == 0) return 0;
    for (int i = 0; i < count_; ++i) {
      if constexpr (sizeof(T) == 2)
        ICC_StoreBE16(dst + 2 * i, data_[i]);
      else
        dst[i] = data_[i];
    }
    return uint32_t(count_) * sizeof(T);
  }
  int Get4(int i, int out[4]) const override { return GetN(i, 4, out); }
  int Get2(int i, int out[2]) const override { return GetN(i, 2, out); }
  int GetN(int i, int n, int* out) const override {
    int last = 0;
    // The index is not checked: i to i + n - 1 must lie inside the vector. The last sample read is
    // returned, or 0 when n is 0.
    for (int k = 0; k < n; ++k) last = out[k] = int(data_[i + k]);
    return last;
  }

  int CopyTo(ICC_TypedVector& other) const {
    if (!data_ || count_ == 0 || !other.memory_) return 1;
    // Resize frees the target's samples, so other must be a different vector. An empty source
    // returns 1 before the target is touched.
    if (other.Resize(count_)) return 1;
    for (int i = 0; i < count_; ++i) other.data_[i] = data_[i];
    return 0;
  }
  T* Data() { return data_; }
  const T* Data() const { return data_; }

 protected:
  bool InRange(int i) const { return data_ && i >= 0 && i < count_; }
  void Release() {
    if (data_ && memory_) memory_->Free(data_);
    // Clearing both members makes a repeated Release harmless and lets InRange reject every index.
    data_ = nullptr;
    count_ = 0;
  }
  T* data_ = nullptr;
};

class ICC_UINT8Vector final : public ICC_TypedVector<uint8_t> {
 public:
  // Only sample i itself is checked, and the pointer is valid until the next Resize.
  const uint8_t* Pointer8(int i) const override { return InRange(i) ? data_ + i : nullptr; }
};

class ICC_UINT16Vector final : public ICC_TypedVector<uint16_t> {
 public:
  const uint16_t* Pointer16(int i) const override { return InRange(i) ? data_ + i : nullptr; }
};
