#pragma once
// The plug-in module's own strings: the names of its module INI and of the
// INI's sections (the user-visible texts live in the language modules).
// The two modules' tables differ only in their family's INI name.

#include <array>

#include "driver/core/module_state.h"
#include "platform/module/resource.h"
#include "xpsplugin/modeldata/xps_family.h"

constexpr std::array<ZeStringResource, 10> XpsModuleStrings(const XpsFamilyRecord& family) {
  return {{
      {kStrWatermarkSection, u"Watermark"},
      {2044, u"Defined Overlay"},
      {2045, u"Custom Colors"},
      {2108, u"The printer software of this printer family."},
      {kStrMachineIni, family.iniName},
      {kStrUserPaperSection, u"UserDefPaper"},
      {kStrUserPaperCount, u"numDefine"},
      {kStrUserPaperEntry, u"PaperEntry"},
      {kStrUserPaperKey, u"Paper%d"},
      {kStrUserPaperUpdate, u"UpdateNo"},
  }};
}
