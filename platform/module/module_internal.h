#pragma once
// Between the loader and the resource code of this area.

#include "platform/base/types.h"

namespace ze::module {

// Drops what the resource code built for a module that is being unloaded.
void ForgetResources(HMODULE module);

}  // namespace ze::module
