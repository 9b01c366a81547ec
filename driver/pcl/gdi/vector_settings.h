#pragma once
// The settings the vector road's header and page writers keep asking for.

#include <algorithm>
#include <initializer_list>

#include "driver/pcl/gdi/pdev.h"

constexpr const char* kPjlUel = "\x1B%-12345X";

inline bool IsEnvModeModel(const PclPdev* p) { return p->caps.flags.get() & kCapEnvMode; }
inline bool IsShortMenuModel(const PclPdev* p) { return p->caps.flags.get() & kCapShortMenu; }
inline SHORT DevmodePaper(const PclPdev* p) { return p->devmode.pub.dmPaperSize.get(); }
inline bool ColourOutput(const PclPdev* p) { return p->devmode.colorOutput.get() == 1; }
// The DEVMODE's paper is wider than long (the envelope models' mark).
inline bool PaperWiderThanLong(const PclPdev* p) {
  return p->devmode.pub.dmPaperWidth.get() > p->devmode.pub.dmPaperLength.get();
}
inline bool OneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
