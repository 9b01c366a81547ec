#pragma once
// What the module area offers the rest of the platform (not the modules).

#include <cstddef>

#include "platform/base/types.h"

namespace ze::module {

// Drops what the resource code built for a module that is being unloaded.
void ForgetResources(HMODULE module);
// The size of the loaded resource whose data starts at `data`; false when
// no module's resource starts there.
bool ResourceSizeAt(const void* data, size_t& size);
// The numeric name of that resource; false for none or a named one.
bool ResourceIdAt(const void* data, UINT& id);

}  // namespace ze::module
