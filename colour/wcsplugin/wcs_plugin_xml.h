#pragma once
// The plug-in XML of a device-model profile: the model reads one number from
// it, the PrivateData element in the plug-in's own namespace.

#include "platform/base/types.h"
#include "platform/com/bstr.h"

namespace zewcs {

// The namespace the PrivateData element must be in to count.
inline constexpr char16_t kPluginNamespace[] = u"http://schemas.zep-printing.example/wcs/2008/devicemodelplugin";

// *value: the last PrivateData of the plug-in namespace read as a decimal
// integer, 0 when there is none. E_INVALIDARG when the markup does not parse.
HRESULT ReadPrivateData(BSTR xml, int* value);

}  // namespace zewcs
