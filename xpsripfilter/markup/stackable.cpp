/*
 * Supplies the builders' storage, their default start and end steps, and their creation by element
 * id. The class's operator new and delete go through a store per thread that keeps freed blocks by
 * rounded size, so the many short-lived builders of a page reuse a few blocks without locking.
 * CreateStackable checks the id and hands over to the factory of the concrete builders.
 */
#include "xpsripfilter/markup/stackable.h"

#include "xpsripfilter/markup/name_char_classes.h"
#include "xpsripfilter/markup/name_tables.h"
#include "xpsripfilter/markup/stackable_builders.h"

namespace zepstackable {

using namespace zepxps;

namespace {

// Freed builder blocks by size class (16 bytes each). A class keeps at most
// as many blocks as elements were ever open at once, up to a bound, so what
// stays held after a page is a few kilobytes.
class BuilderStore {
 public:
  static constexpr size_t kGrain = 16;
  static constexpr size_t kClasses = 64;  // blocks up to 1 KiB
  static constexpr size_t kKeptPerClass = 64;

  ~BuilderStore() {
    for (Class& c : classes_)
      for (size_t i = 0; i < c.count; ++i) ::operator delete(c.blocks[i]);
  }
  // Rounds up: 40 bytes fall in class 3, blocks of 48 bytes.
  static size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain; }
  void* Take(size_t size) {
    const size_t k = ClassOf(size);
    if (k < kClasses && classes_[k].count > 0) return classes_[k].blocks[--classes_[k].count];
    // Allocates the full class size, not the size asked for, since any later request of the same
    // class may receive this block. Class 64 and above, over 1008 bytes, bypasses the store.
    return ::operator new(k < kClasses ? k * kGrain : size, std::nothrow);
  }
  void Give(void* p, size_t size) {
    const size_t k = ClassOf(size);
    if (k < kClasses && classes_[k].count < kKeptPerClass) {
      classes_[k].blocks[classes_[k].count++] = p;
      return;
    }
    ::operator delete(p);
  }

 private:
  struct Class {
    void* blocks[kKeptPerClass];
    size_t count = 0;
  };
  Class classes_[kClasses];
};

BuilderStore& Store() {
  thread_local BuilderStore store;
  return store;
}

}  // namespace

void* XPS_Stackable::operator new(size_t size) {
  void* p = Store().Take(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void* XPS_Stackable::operator new(size_t size, const std::nothrow_t&) noexcept { return Store().Take(size); }

// The size must equal the one given to operator new, as it selects the class. The virtual
// destructor ensures this when a builder is deleted through a base pointer.
void XPS_Stackable::operator delete(void* p, size_t size) noexcept {
  if (p) Store().Give(p, size);
}

XpsStatus XPS_Stackable::OnStart(XPS_Stackable* parent) {
  dictionary_ = parent ? parent->dictionary_ : nullptr;
  return XpsOk();
}

XpsStatus XPS_Stackable::OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) { return XpsOk(); }

XpsStatus CreateStackable(int element_id, std::unique_ptr<XPS_Stackable>* builder) {
  builder->reset();
  if (element_id < 1 || element_id > kElementIdLast) return XpsFail(kXpsUnknownElement);
  *builder = CreateElementBuilder(element_id);
  if (!*builder) return XpsFail(kXpsCreateFailed);
  return XpsOk();
}

XpsStatus HandleKeyAttribute(std::u16string_view value, XPS_Stackable* builder) {
  std::u16string key;
  XpsStatus s = ValidateResourceKey(value, &key);
  if (s.failed()) return s;
  if (auto* r = dynamic_cast<XPS_Resourceable*>(builder->element_.get()))
    if (!r->key.Set(key)) return XpsFail(kXpsCreateFailed);
  builder->has_key_ = true;
  return XpsOk();
}

}  // namespace zepstackable
