#pragma once
// What tells the two builds of the plug-in apart: ZEXKCP00 is compiled with
// ZE_WCS_ZEXK=1, ZEXLCP00 without.

#include "platform/com/unknown.h"

namespace zewcs {

#if defined(ZE_WCS_ZEXK) && ZE_WCS_ZEXK
constexpr CLSID CLSID_ZepDeviceModelPlugin = {0x81C11AD0, 0x7E50, 0x41C7, {0xB2, 0xE6, 0xEA, 0xCE, 0xCE, 0x1A, 0x6E, 0x3B}};
constexpr float kWhiteSnapTolerance = 1.8f;
#else
constexpr CLSID CLSID_ZepDeviceModelPlugin = {0xDE33EDA3, 0xC39D, 0x4C7A, {0x94, 0xF7, 0x82, 0xB2, 0x0C, 0x1D, 0x10, 0x6A}};
constexpr float kWhiteSnapTolerance = 0.01f;
#endif

}  // namespace zewcs
