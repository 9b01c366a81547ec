#pragma once
// The builders ("stackables") of fixed-page markup: one per open element on
// the page builder's element stack. A builder collects its element's
// attributes and children and, at the end tag, hands the finished element
// object to the builder of the enclosing element.

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>

#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/markup/xps_status.h"

namespace wdkw {
class XPSDrvPPM;
}
namespace zepxps {
class ElementStack;
}

namespace zepstackable {

using zepxps::XpsStatus;

class XPS_Stackable {
 public:
  // Builders live exactly as long as their element is open: their storage
  // is recycled from element to element instead of going back to the heap.
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, size_t size) noexcept;

  explicit XPS_Stackable(int element_id) : element_id_(element_id) {}
  virtual ~XPS_Stackable() = default;
  XPS_Stackable(const XPS_Stackable&) = delete;
  XPS_Stackable& operator=(const XPS_Stackable&) = delete;

  // One attribute of the start tag; an id the builder does not take answers
  // 0xA0011016.
  virtual XpsStatus OnAttribute(int attribute_id, std::u16string_view value) = 0;
  // A completed child element; the builder takes the object.
  virtual XpsStatus OnChild(int child_id, std::unique_ptr<zepxps::XPS_Element> child) = 0;
  // Once, after creation and before any attribute: the dictionary in scope
  // is the parent's.
  virtual XpsStatus OnStart(XPS_Stackable* parent);
  // At the end tag, before the parent's OnChild. The manager is null for the
  // root at the end of the document.
  virtual XpsStatus OnEnd(XPS_Stackable* parent, wdkw::XPSDrvPPM* manager);
  virtual bool ReturnTrue() const { return true; }

  int ElementId() const { return element_id_; }
  zepxps::XPS_Element* Element() const { return element_.get(); }
  std::unique_ptr<zepxps::XPS_Element> TakeElement() { return std::move(element_); }
  const zepxps::XPS_ResourceDictionary* DictionaryInScope() const { return dictionary_; }
  XPS_Stackable* Parent() const { return parent_; }
  zepxps::ElementStack* Stack() const { return stack_; }
  bool HasKey() const { return has_key_; }
  bool HasName() const { return has_name_; }

  void SetStack(zepxps::ElementStack* stack, XPS_Stackable* parent) { stack_ = stack, parent_ = parent; }

 protected:
  friend XpsStatus HandleKeyAttribute(std::u16string_view value, XPS_Stackable* builder);

  int element_id_;
  std::unique_ptr<zepxps::XPS_Element> element_;
  const zepxps::XPS_ResourceDictionary* dictionary_ = nullptr;
  XPS_Stackable* parent_ = nullptr;
  zepxps::ElementStack* stack_ = nullptr;
  bool has_key_ = false;
  bool has_name_ = false;
};

// The builder of an element id (1..41); 0xA0011014 for any other id.
XpsStatus CreateStackable(int element_id, std::unique_ptr<XPS_Stackable>* builder);

// "x:Key": a valid key name is stored in the element object (when it can be
// a resource) and marks the builder as keyed; else 0xA0011011.
XpsStatus HandleKeyAttribute(std::u16string_view value, XPS_Stackable* builder);

}  // namespace zepstackable
