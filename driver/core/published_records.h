#pragma once
// The record table of a settings model: records never move (each is its own
// allocation), published in a fixed table that look-ups walk without the
// lock while a load adds a model under it. A record's address stays valid
// until Clear (module detach), so no reader is left holding a freed one.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>

template <class Record, size_t Capacity>
class PublishedRecords {
 public:
  // The first published record `match` accepts, or null.
  template <typename Match>
  Record* First(Match match) const {
    const size_t n = count_.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i)
      if (Record* r = records_[i].load(std::memory_order_acquire); r && match(*r)) return r;
    return nullptr;
  }

  // The record a capability record belongs to: its own when it is one of
  // the table's (null unless loaded), else what `byName` finds for its
  // model name (a caller's copy).
  template <class Caps, typename ByName>
  const Record* OwnerOf(const Caps* caps, ByName byName) const {
    if (!caps) return nullptr;
    if (const Record* own = First([&](const Record& r) { return &r.caps == caps; }))
      return own->loaded.get() == 1 ? own : nullptr;
    const std::u16string name = caps->modelName.str();
    return byName(name.c_str());
  }

  // A zeroed record, prepared by `init` and only then published (the caller
  // holds the lock). Null when the table is full or memory ran out: the
  // table is as before, never holding a half-made record.
  template <typename Init>
  Record* Publish(Init init) {
    const size_t n = count_.load(std::memory_order_relaxed);
    if (n >= Capacity) return nullptr;
    std::unique_ptr<Record> fresh(new (std::nothrow) Record());
    if (!fresh) return nullptr;
    init(*fresh);
    Record* r = fresh.release();
    records_[n].store(r, std::memory_order_release);
    count_.store(n + 1, std::memory_order_release);
    return r;
  }

  size_t Count() const { return count_.load(std::memory_order_acquire); }

  // Frees every record (under the lock, when no reader is left).
  void Clear() {
    const size_t n = count_.exchange(0);
    for (size_t i = 0; i < n; ++i) delete records_[i].exchange(nullptr);
  }

 private:
  std::atomic<Record*> records_[Capacity] = {};
  std::atomic<size_t> count_{0};
};
