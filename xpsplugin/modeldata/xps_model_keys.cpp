#include "xpsplugin/modeldata/xps_model_keys.h"

#include "driver/strata/modeldata/family_tables.h"

namespace {

// The plug-in's own keys, joined to the shared ones by offset: the MPT size
// check at 302 and the option fields behind it, its resolution, thinning,
// expansion and collation built-ins, and the duplex switches from 2406 on.
// clang-format off
constexpr std::array<XpsDefaultKey, 11> kOwnKeys = {{
    {302, 2, false, u"OPTION", u"UDMPTsizechk", 0},
    {304, 2, false, u"OPTION", u"UDDuplex", 0},
    {306, 2, false, u"OPTION", u"UDHdd", 0},
    {308, 2, false, u"OPTION", u"UDJobSpool", 0},
    {310, 2, false, u"OPTION", u"UDFinisher", 0},
    {418, 2, false, u"RESOLUTION", u"UDPrintQuality", -3},
    {420, 2, false, u"IMAGEQUALITY", u"UDImageThinOut", 100},
    {422, 2, false, u"DETAILSETTING", u"UDfDriverExpand", 0},
    {436, 2, false, u"DETAILSETTING", u"UDAP_Collate", 1},
    {2406, 2, false, u"OPTION", u"UDManualDuplex", 0},
    {2408, 2, false, u"OPTION", u"UDHideDuplex", 0},
}};
// clang-format on
constexpr auto kKeys = JoinByKey(kSharedDefaultKeys, kOwnKeys, DefaultKeyOffset);
static_assert(StrictlyIncreasing(kKeys, DefaultKeyOffset));

}  // namespace

const XpsDefaultKey* XpsDefaultKeys(size_t* count) {
  *count = kKeys.size();
  return kKeys.data();
}

const XpsModelDefaults& XpsBuiltInDefaults() {
  static const XpsModelDefaults image = [] {
    XpsModelDefaults d{};
    for (const XpsDefaultKey& k : kKeys) SetXpsDefault(d, k.offset, k.builtIn, k.width);
    return d;
  }();
  return image;
}
