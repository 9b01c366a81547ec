/*
 * Gives path figures and path geometries their storage from the markup pool, and makes deep copies
 * of figures, geometries and resource dictionaries. Copying runs downwards: a geometry clones its
 * figures, and a figure clones its segments. Dictionaries are chained through outer, and a lookup
 * hands out a clone, so the stored entry stays with its dictionary.
 */
#include "xpsripfilter/markup/element_model.h"

#include <new>

#include "xpsripfilter/frame/mempool.h"

namespace zepxps {
namespace {

void* MarkupPoolAlloc(size_t size) noexcept {
  MemPool* pool = GetMemPool(kPoolMarkup);
  void* p = pool ? MemPoolAllocOrMarker(pool, size) : nullptr;
  // The pool reports failure with a marker value, which must become null here because both forms
  // of operator new test for null.
  return IsMemPoolFailure(p) ? nullptr : p;
}

void MarkupPoolFree(void* p) noexcept {
  if (p) MemPoolFree(p, GetMemPool(kPoolMarkup));
}

template <class T>
std::vector<std::unique_ptr<T>> CloneAll(const std::vector<std::unique_ptr<T>>& from) {
  std::vector<std::unique_ptr<T>> to;
  to.reserve(from.size());
  // The cast relies on Clone returning an object of the same kind as its source.
  for (const auto& e : from) to.emplace_back(static_cast<T*>(e->Clone().release()));
  return to;
}

}  // namespace

XPS_PathFigure::XPS_PathFigure(const XPS_PathFigure& other)
    : is_closed(other.is_closed), is_filled(other.is_filled), start(other.start), segments(CloneAll(other.segments)) {}

std::unique_ptr<XPS_Element> XPS_PathFigure::Clone() const { return std::make_unique<XPS_PathFigure>(*this); }
void* XPS_PathFigure::operator new(size_t size, const std::nothrow_t&) noexcept { return MarkupPoolAlloc(size); }
void* XPS_PathFigure::operator new(size_t size) {
  void* p = MarkupPoolAlloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void XPS_PathFigure::operator delete(void* p) noexcept { MarkupPoolFree(p); }

XPS_PathGeometry::XPS_PathGeometry(const XPS_PathGeometry& other)
    : XPS_Geometry(other),
      fill_rule(other.fill_rule),
      transform(other.transform ? std::make_unique<XPS_MatrixTransform>(*other.transform) : nullptr),
      figures(CloneAll(other.figures)) {}

std::unique_ptr<XPS_Element> XPS_PathGeometry::Clone() const { return std::make_unique<XPS_PathGeometry>(*this); }
void* XPS_PathGeometry::operator new(size_t size, const std::nothrow_t&) noexcept { return MarkupPoolAlloc(size); }
void* XPS_PathGeometry::operator new(size_t size) {
  void* p = MarkupPoolAlloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void XPS_PathGeometry::operator delete(void* p) noexcept { MarkupPoolFree(p); }

std::unique_ptr<XPS_Element> XPS_ResourceDictionary::Clone() const {
  auto copy = std::make_unique<XPS_ResourceDictionary>();
  // Only the pointer is copied, so both dictionaries share the same enclosing one.
  copy->outer = outer;
  for (const auto& [k, v] : entries) copy->entries.emplace(k, static_cast<XPS_Resourceable*>(v->Clone().release()));
  return copy;
}

bool XPS_ResourceDictionary::Add(std::unique_ptr<XPS_Resourceable> entry) {
  // The key is copied first, because entry is given away in the next call. A duplicate key returns
  // false and keeps the earlier entry.
  std::u16string k = entry->key;
  return entries.emplace(std::move(k), std::move(entry)).second;
}

std::unique_ptr<XPS_Element> XPS_ResourceDictionary::FindResource(std::u16string_view key) const {
  // The search goes from the inside out, so an inner entry hides an outer one with the same key.
  for (const XPS_ResourceDictionary* d = this; d; d = d->outer) {
    auto it = d->entries.find(key);
    if (it != d->entries.end()) return it->second->Clone();
  }
  return nullptr;
}

}  // namespace zepxps
