/*
 * Writes a byte block into a newly created or emptied file, reporting creation failures.
 */
#include "colour/cmm/icc_tag.h"

#include <cstdio>

int ICC_WriteBytesToFile(const char* path, const uint8_t* bytes, uint32_t n) {
  FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return 1;
  if (n) std::fwrite(bytes, 1, n, f);
  std::fclose(f);
  return 0;
}
