// ZEXV_UI's string table (and its test module's).
#include "xpsplugin/strings/xps_module_strings.h"

namespace {
constexpr std::array<ZeStringResource, 10> kStrings = XpsModuleStrings(u"ZEXV.ini");
}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, kStrings.data(), kStrings.size(),
                                                           nullptr, 0};
