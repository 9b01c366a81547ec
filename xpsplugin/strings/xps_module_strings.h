#pragma once
// The plug-in module's own strings: the names of its module INI and of the
// INI's sections (the user-visible texts live in the language modules).
// The two modules' tables differ only in their family's INI name (the
// family record's iniName; this folder stands beside the model and does not
// include it).

#include <array>

#include "driver/core/module_state.h"
#include "platform/module/resource.h"

constexpr std::array<ZeStringResource, 10> XpsModuleStrings(const char16_t* iniName) {
  return {{
      {kStrWatermarkSection, u"Watermark"},
      {2044, u"Defined Overlay"},
      {2045, u"Custom Colors"},
      {2108, u"The printer software of this printer family."},
      {kStrMachineIni, iniName},
      {kStrUserPaperSection, u"UserDefPaper"},
      {kStrUserPaperCount, u"numDefine"},
      {kStrUserPaperEntry, u"PaperEntry"},
      {kStrUserPaperKey, u"Paper%d"},
      {kStrUserPaperUpdate, u"UpdateNo"},
  }};
}
