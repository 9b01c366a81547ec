// Stand-in preview module (ZEPRE.DLL): the program beside it names it in
// the preview file; it has nothing to offer the driver itself.

#include "platform/base/types.h"

extern "C" ZE_EXPORT int ZePreviewVersion() { return 1; }
