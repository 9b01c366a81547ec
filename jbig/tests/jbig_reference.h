#pragma once
// A plain T.82 encoder for the tests: pixel by pixel, the one-bit RENORME
// loop, no fast path, with the module's conventions (the moved AT pixel, the
// typical-prediction start, the trailing-zero rule). For tx 0 it writes
// jbigkit's bytes; for a moved AT pixel, which jbigkit's encoder cannot be
// told, it is what the module's stripes are held to byte for byte.

#include <cstdint>
#include <vector>

#include "jbig/tests/jbig_oracle.h"

namespace jbigtest {

std::vector<Bytes> EncodeWithReference(const Plane& p, uint32_t l0, uint8_t tx);

}  // namespace jbigtest
