#pragma once
// The two deliverables of the XPS plug-in, ZEXW_UI (64-bit) and its
// PCL-family module ZEXV_UI, are one code over a family record: the names,
// folders and colour module of each, and the width of the reference slots
// in its files (ZEXV_UI keeps 4-byte slots, so its file layouts are the
// narrow ones of xps_layout.h). Each module selects its record at its entry;
// a program that links the libraries without a module runs as ZEXW_UI.

#include <cstddef>

#include "platform/base/types.h"

struct XpsFamilyRecord {
  const char16_t* family;        // the data folder's and help file's stem
  const char16_t* moduleName;
  const char16_t* dataFile;
  const char16_t* iniName;
  const char16_t* stringModule;  // the language modules
  const char16_t* dialogModule;
  const char16_t* colourModule;  // the printer's ColorModule3
  const char16_t* colourCache;   // the printer's CacheFile
  size_t referenceBytes;         // 8, or 4 for the narrow file layouts
};

inline constexpr XpsFamilyRecord kXpsWideFamily{u"ZEXW",        u"ZEXW_UI",      u"ZEXW.DAT",
                                                u"ZEXW.ini",    u"ZEXWS511.DLL", u"ZEXWR511.DLL",
                                                u"ZEXKCMSU.DLL", u"ZEXKCMS",     8};
inline constexpr XpsFamilyRecord kXpsPclFamily{u"ZEXV",        u"ZEXV_UI",      u"ZEXV.DAT",
                                               u"ZEXV.ini",    u"ZEXVS531.DLL", u"ZEXVR531.DLL",
                                               u"ZEXQCMSU.DLL", u"ZEXQCMS",     4};

// The family of the running module.
const XpsFamilyRecord& XpsFamily();
// Chooses the family (a module's entry, before it attaches the driver core).
void XpsSelectFamily(const XpsFamilyRecord& family);
inline bool XpsNarrowFamily() { return XpsFamily().referenceBytes == 4; }

inline constexpr char16_t kXpsNetOptionModule[] = u"ZRNETEXT.DLL";
