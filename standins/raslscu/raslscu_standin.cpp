// Stand-in of the PCL driver's image module ZRASLSCU: its one entry, with an
// identity filter. The header is the 52-byte image header the graphics
// module hands over; its first 32-bit field (little-endian) is the byte
// count of the image, which is copied from in to out unchanged.

#include <cstring>

#include "platform/base/types.h"

#ifndef ZE_RASLSCU_WITHOUT_ENTRY
extern "C" ZE_EXPORT BOOL WINAPI KVT_img_proc_ex_2(void* work, const BYTE* header, const BYTE* in, BYTE* out) {
  (void)work;
  if (!header || !in || !out) return FALSE;
  const DWORD bytes = header[0] | header[1] << 8 | header[2] << 16 | static_cast<DWORD>(header[3]) << 24;
  std::memmove(out, in, bytes);
  return TRUE;
}
#else
extern "C" ZE_EXPORT BOOL WINAPI KVT_img_proc_other(void*) { return TRUE; }
#endif
