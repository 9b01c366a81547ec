#pragma once
// The element builders of fixed-page markup, one class per element family;
// each turns its element's attributes and children into one element object.

#include <memory>

#include "xpsripfilter/markup/stackable.h"

namespace zepstackable {

// The builder of an element id, with its element object made; null when the
// id is unknown or memory is short.
std::unique_ptr<XPS_Stackable> CreateElementBuilder(int element_id);

// What the page builder reads back from the root builder.
class XPS_FixedPageSize {
 public:
  virtual ~XPS_FixedPageSize() = default;
  virtual double Width() const = 0;
  virtual double Height() const = 0;
};

// The namespace URI whose declaration on a Path marks watermark content.
inline constexpr std::u16string_view kWatermarkNamespace = u"http://schemas.zep-printing.com/print/2008/03/xps/watermark";

}  // namespace zepstackable
