// ZEXW_UI runs as the 64-bit family.
#include "xpsplugin/com/xps_com.h"

const XpsFamilyRecord& XpsModuleFamily() { return kXpsWideFamily; }
