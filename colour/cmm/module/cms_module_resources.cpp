// The module's resources: the file name of its colour table module and the
// built-in sRGB profile.

#include "colour/cmm/module/cms_srgb_profile_data.h"
#include "platform/module/resource.h"

namespace {

const char kTablesModuleName[] = "ZEHSCMDT.DLL";

const ZeStringResource kStrings[] = {{0, nullptr}};
const ZeDataResource kData[] = {
    {RT_RCDATA_ID, u"IDR_CMDT_DLLNAME", 0, kTablesModuleName, sizeof kTablesModuleName},
    {RT_RCDATA_ID, nullptr, 101, kCMS_SRGBProfile, sizeof kCMS_SRGBProfile},
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
