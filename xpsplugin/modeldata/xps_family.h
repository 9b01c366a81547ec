#pragma once
// The names of the two builds of the XPS plug-in's settings model: ZEXW_UI
// (64-bit) and its PCL-family build ZEXV_UI, which keeps 4-byte reference
// slots in its files. ZE_XPS_PCL_FAMILY chooses the second.

#include "platform/base/types.h"

#if defined(ZE_XPS_PCL_FAMILY)
inline constexpr char16_t kXpsFamily[] = u"ZEXV";
inline constexpr char16_t kXpsModuleName[] = u"ZEXV_UI";
inline constexpr char16_t kXpsDataFile[] = u"ZEXV.DAT";
inline constexpr char16_t kXpsIniName[] = u"ZEXV.ini";
inline constexpr char16_t kXpsStringModule[] = u"ZEXVS531.DLL";
inline constexpr char16_t kXpsDialogModule[] = u"ZEXVR531.DLL";
inline constexpr size_t kXpsReferenceBytes = 4;
#else
inline constexpr char16_t kXpsFamily[] = u"ZEXW";
inline constexpr char16_t kXpsModuleName[] = u"ZEXW_UI";
inline constexpr char16_t kXpsDataFile[] = u"ZEXW.DAT";
inline constexpr char16_t kXpsIniName[] = u"ZEXW.ini";
inline constexpr char16_t kXpsStringModule[] = u"ZEXWS511.DLL";
inline constexpr char16_t kXpsDialogModule[] = u"ZEXWR511.DLL";
inline constexpr size_t kXpsReferenceBytes = 8;
#endif
inline constexpr char16_t kXpsNetOptionModule[] = u"ZRNETEXT.DLL";
