#pragma once
// Placeholder builders, one generic class driven by a table per element id,
// until the element-specific builders exist. They take each element's XPS
// attributes (any other id fails with 0xA0011016, a repeat with 0xA0011012),
// check every value with the attribute parsers, resolve resource references
// and colours at the end tag, keep resource dictionaries, and accept any
// child.

#include <memory>

#include "xpsripfilter/markup/stackable.h"

namespace zepstackable {

std::unique_ptr<XPS_Stackable> CreatePlaceholderStackable(int element_id);

}  // namespace zepstackable
