// Stand-in of the super-colour data module (SuperColor3): the graphics module
// only loads it and hands its module handle to the colour module's
// super-colour conversions, which never read it here.

#include "platform/base/types.h"

extern "C" ZE_EXPORT DWORD WINAPI StandinSuperColourVersion() { return 1; }
