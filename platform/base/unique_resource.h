#pragma once
// One owner of a platform resource (a handle, a module, a global memory
// object): given back with `Close` when the owner ends or takes another,
// never twice. The handles, modules and memory areas name their own.

#include "platform/base/types.h"

namespace ze {

template <typename T>
constexpr bool IsHeld(T value) {
  return value != T();
}

template <typename T, auto Close, bool (*Held)(T) = &IsHeld<T>>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(T value) : value_(value) {}
  ~UniqueResource() { reset(); }
  UniqueResource(UniqueResource&& o) noexcept : value_(o.release()) {}
  UniqueResource& operator=(UniqueResource&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  T get() const { return value_; }
  explicit operator bool() const { return Held(value_); }
  T release() {
    T v = value_;
    value_ = T();
    return v;
  }
  void reset(T value = T()) {
    if (Held(value_)) Close(value_);
    value_ = value;
  }

 private:
  T value_ = T();
};

}  // namespace ze
