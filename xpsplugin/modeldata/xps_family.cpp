#include "xpsplugin/modeldata/xps_family.h"

namespace {
// Per module: each deliverable links its own copy of this library.
const XpsFamilyRecord* g_family = &kXpsWideFamily;
}  // namespace

const XpsFamilyRecord& XpsFamily() { return *g_family; }

void XpsSelectFamily(const XpsFamilyRecord& family) { g_family = &family; }
