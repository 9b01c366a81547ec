#pragma once
// The one evaluator of ternary raster operations, shared by the engine's
// blits and the rasterising DC of platform/ui: bit i of a ROP3 code is the
// result for pattern = bit 2 of i, source = bit 1, destination = bit 0,
// applied bitwise over bytes.

#include <cstddef>

#include "platform/base/types.h"

namespace ze::gdi {

// out = rop(p, s, d) over `bytes`; out may be d.
void Rop3Bytes(BYTE rop, const BYTE* p, const BYTE* s, const BYTE* d, BYTE* out, size_t bytes);
// The ROP3 of an R2 mix 1..16 (pen P against destination D).
BYTE Rop2ToRop3(int rop2);

}  // namespace ze::gdi
