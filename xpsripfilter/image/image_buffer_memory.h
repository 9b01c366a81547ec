// The shared image memory: engine memory pool 11, which the image pipeline's
// stage threads share with the pipeline thread. Every allocation and every
// free in it happens under the pool's lock.
#pragma once

#include "platform/base/types.h"

// A block of the shared image memory (the pool is created, locked, on first
// use); null when no memory can be had.
void* AllocImageMemoryBlock(SIZE_T size);

// Returns a block to the shared image memory under its lock. Null and blocks
// freed after the pool was torn down are ignored.
void FreeImageMemoryBlock(void* block);
