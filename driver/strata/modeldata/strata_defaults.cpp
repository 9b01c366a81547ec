#include "driver/strata/modeldata/strata_defaults.h"

#include "driver/strata/modeldata/family_tables.h"

namespace {

// The family's own keys, joined to the shared ones by offset: its option
// fields from 302 on (no MPT size check there), its resolution, thinning,
// expansion and collation built-ins, the colour darkness and contrast, and
// the fields from 2406 on.
// clang-format off
constexpr std::array<StrataDefaultKey, 19> kOwnKeys = {{
    {302, 2, false, u"OPTION", u"UDDuplex", 0},
    {304, 2, false, u"OPTION", u"UDHdd", 0},
    {306, 2, false, u"OPTION", u"UDJobSpool", 0},
    {308, 2, false, u"OPTION", u"UDFinisher", 0},
    {418, 2, false, u"RESOLUTION", u"UDPrintQuality", 1},
    {420, 2, false, u"IMAGEQUALITY", u"UDImageThinOut", -3},
    {422, 2, false, u"DETAILSETTING", u"UDfDriverExpand", 100},
    {436, 2, false, u"DETAILSETTING", u"UDAP_Collate", 0},
    {610, 2, false, u"COLORMODE", u"UDColorDarkness", 0},
    {612, 2, false, u"COLORMODE", u"UDColorContrast", 0},
    {614, 2, false, u"COLORMODE", u"UDDarkness", 128},
    {616, 2, false, u"COLORMODE", u"UDContrast", 128},
    {2406, 2, false, u"MISC", u"UDIgnoreDmColorFlg", 0},
    {2408, 2, false, u"ETC", u"UDbAnoto", 0},
    {2410, 2, false, u"MISC", u"UDbIgnoreAPScale", 0},
    {2412, 4, false, u"PRINTERPREVIEW", u"UDPreview", 0},
    {2416, 4, false, u"ETC", u"UDTrueBk_TonerSave", 0},
    {2420, 2, false, u"OPTION", u"UDMPTsizechk", 0},
    {2422, 2, false, u"ETC", u"UDbScaleCenter", 1},
}};
// clang-format on
constexpr auto kKeys = JoinByKey(kSharedDefaultKeys, kOwnKeys, DefaultKeyOffset);
static_assert(StrictlyIncreasing(kKeys, DefaultKeyOffset));

}  // namespace

const StrataDefaultKey* StrataDefaultKeys(size_t* count) {
  *count = kKeys.size();
  return kKeys.data();
}
