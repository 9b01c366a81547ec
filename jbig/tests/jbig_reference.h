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

// How often the coder met the cases that are hardest to get right: a carry
// that rolls held 0xFF bytes over to 0x00, and held 0xFF bytes let out as they are.
struct ReferenceEvents {
  size_t carriesThroughHeldFF = 0;
  size_t heldFFWithoutCarry = 0;
};

std::vector<Bytes> EncodeWithReference(const Plane& p, uint32_t l0, uint8_t tx, ReferenceEvents* events = nullptr);

}  // namespace jbigtest
