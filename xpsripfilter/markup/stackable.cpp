#include "xpsripfilter/markup/stackable.h"

#include "xpsripfilter/markup/name_char_classes.h"
#include "xpsripfilter/markup/name_tables.h"
#include "xpsripfilter/markup/stackable_builders.h"

namespace zepstackable {

using namespace zepxps;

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
  if (auto* r = dynamic_cast<XPS_Resourceable*>(builder->element_.get())) r->key = std::move(key);
  builder->has_key_ = true;
  return XpsOk();
}

}  // namespace zepstackable
