#pragma once
// The transform block: one fixed global-memory allocation that carries a
// whole colour transform (post-process record, tone curves, stage records,
// node tables, prime data and the converter's scratch space) with every
// pointer aimed into the block itself. It crosses modules inside escapes and
// is stored in cache files, so its layout is exact: little-endian, 8-byte
// pointers, offsets pinned below.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

static_assert(std::endian::native == std::endian::little, "the block is little-endian in memory");
static_assert(sizeof(void*) == 8, "the block carries 8-byte pointers");

// One stage of the chain: a regular grid of nodes over the stage's input
// space, four values per node (bytes or u16).
struct CMS_StageRecord {
  uint32_t dataSize;  // 0: the stage has no table
  uint32_t zero4;
  uint8_t* data;
  uint32_t bytesPerValue;  // 1 or 2
  uint32_t inputChannels;
  uint32_t outputChannels;
  uint32_t gridPoints;  // 17 or 33
  uint32_t inputSpace;  // ICC signature as a number
  uint32_t outputSpace;
  // Offsets, in node values, from a cell's base node to corner k (k = 1..15,
  // bit j of k a step along input axis j).
  uint32_t corner[15];
  uint32_t zero100;
  uint8_t* prime;
  uint32_t primeSize;  // 0, 40, 60 or 80
  uint32_t zero116;
  uint8_t* scratch;
};
static_assert(sizeof(CMS_StageRecord) == 128);
static_assert(offsetof(CMS_StageRecord, data) == 8);
static_assert(offsetof(CMS_StageRecord, bytesPerValue) == 16);
static_assert(offsetof(CMS_StageRecord, inputChannels) == 20);
static_assert(offsetof(CMS_StageRecord, outputChannels) == 24);
static_assert(offsetof(CMS_StageRecord, gridPoints) == 28);
static_assert(offsetof(CMS_StageRecord, inputSpace) == 32);
static_assert(offsetof(CMS_StageRecord, outputSpace) == 36);
static_assert(offsetof(CMS_StageRecord, corner) == 40);
static_assert(offsetof(CMS_StageRecord, prime) == 104);
static_assert(offsetof(CMS_StageRecord, primeSize) == 112);
static_assert(offsetof(CMS_StageRecord, scratch) == 120);

// Output post-process record; the evaluating module applies it.
struct CMS_PostProcessRecord {
  uint8_t* curve[4];
  uint16_t* blackTable;
  uint16_t* limitTable;
  uint32_t flags;
  uint32_t zero;
};
static_assert(sizeof(CMS_PostProcessRecord) == 56);

// The fixed part of the block; the stage records follow it directly.
struct CMS_TransformBlock {
  uint32_t size;
  uint32_t stagesValid;
  uint32_t outputChannels;
  uint32_t zero12;
  int32_t brightness;
  uint8_t brightnessCurve[256];
  int32_t contrast;
  uint8_t contrastCurve[256];
  CMS_PostProcessRecord post;
  uint8_t reserved592[2128];
  HGLOBAL reservedHandle1;
  HGLOBAL reservedHandle2;
  uint8_t reserved2736[16];
  uint32_t stageCount;
  uint32_t zero2756;
  CMS_StageRecord* stages;
  uint32_t primePresent;
  uint32_t zero2772;
  uint64_t converter;  // filled at run time by whoever evaluates the block
  uint8_t* scratch1;
  uint8_t* scratch2;
  uint8_t outputCurve[4][256];
  uint16_t blackTable[256];
  uint16_t limitTable[256];
};
static_assert(sizeof(CMS_TransformBlock) == 4848);
static_assert(offsetof(CMS_TransformBlock, brightness) == 16);
static_assert(offsetof(CMS_TransformBlock, brightnessCurve) == 20);
static_assert(offsetof(CMS_TransformBlock, contrast) == 276);
static_assert(offsetof(CMS_TransformBlock, contrastCurve) == 280);
static_assert(offsetof(CMS_TransformBlock, post) == 536);
static_assert(offsetof(CMS_TransformBlock, post) + offsetof(CMS_PostProcessRecord, blackTable) == 568);
static_assert(offsetof(CMS_TransformBlock, post) + offsetof(CMS_PostProcessRecord, limitTable) == 576);
static_assert(offsetof(CMS_TransformBlock, post) + offsetof(CMS_PostProcessRecord, flags) == 584);
static_assert(offsetof(CMS_TransformBlock, reserved592) == 592);
static_assert(offsetof(CMS_TransformBlock, reservedHandle1) == 2720);
static_assert(offsetof(CMS_TransformBlock, reservedHandle2) == 2728);
static_assert(offsetof(CMS_TransformBlock, stageCount) == 2752);
static_assert(offsetof(CMS_TransformBlock, stages) == 2760);
static_assert(offsetof(CMS_TransformBlock, primePresent) == 2768);
static_assert(offsetof(CMS_TransformBlock, converter) == 2776);
static_assert(offsetof(CMS_TransformBlock, scratch1) == 2784);
static_assert(offsetof(CMS_TransformBlock, scratch2) == 2792);
static_assert(offsetof(CMS_TransformBlock, outputCurve) == 2800);
static_assert(offsetof(CMS_TransformBlock, blackTable) == 3824);
static_assert(offsetof(CMS_TransformBlock, limitTable) == 4336);

namespace cms_block {
constexpr uint32_t kStageRecordsAt = 4848;
constexpr uint32_t kScratchPixels = 4800;
constexpr uint32_t kScratch8Bytes = kScratchPixels * 4;       // 19200
constexpr uint32_t kStageScratchBytes = kScratchPixels * 8;   // 38400
constexpr uint32_t kFixedBytes = kStageRecordsAt + 2 * kScratch8Bytes + kStageScratchBytes;  // 81648
static_assert(kFixedBytes == 81648);
// The bytes a copy clears: the reserved area with both reserved handles.
constexpr uint32_t kClearedFrom = 592, kClearedTo = 2752;
// More stages than any chain builds; it bounds what a cache file may claim.
constexpr uint32_t kMaxStages = 16;
}  // namespace cms_block

inline CMS_StageRecord* CMS_StageRecords(CMS_TransformBlock* b) {
  return reinterpret_cast<CMS_StageRecord*>(reinterpret_cast<uint8_t*>(b) + cms_block::kStageRecordsAt);
}
inline const CMS_StageRecord* CMS_StageRecords(const CMS_TransformBlock* b) {
  return reinterpret_cast<const CMS_StageRecord*>(reinterpret_cast<const uint8_t*>(b) + cms_block::kStageRecordsAt);
}

// Re-points every pointer of the block at the block's own address (after a
// build, a copy or a load) and clears the converter slot. Trusts the stage
// sizes: check a block of outside origin with CMS_CheckTransformImage first.
void CMS_RelocateTransformBlock(CMS_TransformBlock* block);

// Zeroes every pointer and handle of the block, for an image that leaves the
// process (a cache file): addresses mean nothing elsewhere, and a file that
// carries none is the same on every run. The loader relocates.
void CMS_ClearTransformAddresses(CMS_TransformBlock* block);

// Zeroes `size` bytes at `block`, writes the size, the stage count and each
// stage's data and prime size, relocates, and sets both tone curves to the
// identity. `primeSizes` may be null (no prime data).
void CMS_InitTransformBlock(CMS_TransformBlock* block, uint32_t stageCount, uint32_t size, const uint32_t* dataSizes,
                            const uint32_t* primeSizes);

// True when `n` bytes read from outside form a block whose size word, stage
// count and stage sizes add up exactly to n and describe stages this engine
// builds (corner offsets included), so relocating it keeps every pointer
// inside the block and evaluating it every read inside its tables.
bool CMS_CheckTransformImage(const uint8_t* image, uint32_t n);

// Makes `n` bytes read from outside into a usable block in place: false when
// CMS_CheckTransformImage refuses them; else relocated, with the reserved
// handles cleared, since handles stored by another process are not ours.
bool CMS_AcceptLoadedBlock(CMS_TransformBlock* block, uint32_t n);

// Little-endian field access for images that are not yet trusted.
inline uint32_t CMS_LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void CMS_StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Size query (*size 0: the block size is stored, nothing copied) or copy into
// a buffer of at least the block size, relocated, with bytes 592 to 2751
// cleared. FALSE for a null size, a handle that cannot be locked or a buffer
// too small (the size is then left as it was).
BOOL CMS_CopyTransformBlock(HGLOBAL transform, void* destination, uint32_t* size);
// Frees the reserved handles and the block; TRUE when the block was freed.
BOOL CMS_DeleteTransformBlock(HGLOBAL transform);
