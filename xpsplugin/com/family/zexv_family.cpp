// ZEXV_UI runs as the PCL family, with its narrow file layouts.
#include "xpsplugin/com/xps_com.h"

const XpsFamilyRecord& XpsModuleFamily() { return kXpsPclFamily; }
