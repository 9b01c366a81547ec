/*
 * Lays out, checks, copies and frees transform blocks, whose pointers all derive from the sizes
 * stored in the block. Relocation is the centre: initialising, copying and loading each put the
 * sizes in place first and then relocate. Blocks from outside pass the image check before that,
 * because relocation believes the sizes it finds. Clearing the addresses is the reverse step, for
 * images that are to be stored.
 */
#include "colour/cmm/cms_transform_block.h"

#include <cstring>
#include <initializer_list>

#include "colour/cmm/icc_utils.h"
#include "platform/memory/memory.h"

void CMS_RelocateTransformBlock(CMS_TransformBlock* b) {
  if (!b) return;
  for (int c = 0; c < 4; ++c) b->post.curve[c] = b->outputCurve[c];
  b->post.blackTable = b->blackTable;
  b->post.limitTable = b->limitTable;
  const uint32_t n = b->stageCount;
  CMS_StageRecord* stages = CMS_StageRecords(b);
  b->stages = n ? stages : nullptr;

  // After the stage records come all node tables, then all prime data, then scratch space. One
  // stage with 17 grid points, three inputs and byte values has 17^3 * 4 = 19652 table bytes: data
  // starts at 4976, scratch1 at 24628, scratch2 at 43828 and the stage scratch at 63028, ending at
  // 101428, the block size.
  uint8_t* at = reinterpret_cast<uint8_t*>(stages + n);
  for (uint32_t i = 0; i < n; ++i) {
    stages[i].data = stages[i].dataSize ? at : nullptr;
    at += stages[i].dataSize;
  }
  for (uint32_t i = 0; i < n; ++i) {
    stages[i].prime = stages[i].primeSize ? at : nullptr;
    at += stages[i].primeSize;
  }
  b->scratch1 = at;
  b->scratch2 = at + cms_block::kScratch8Bytes;
  // All stages share one scratch area, so its contents do not outlast the stage that is using it.
  for (uint32_t i = 0; i < n; ++i) stages[i].scratch = at + 2 * cms_block::kScratch8Bytes;
  b->converter = 0;
}

void CMS_ClearTransformAddresses(CMS_TransformBlock* b) {
  if (!b) return;
  // Rebuilds the record with null pointers but keeps the flags, which are data and not addresses.
  b->post = CMS_PostProcessRecord{.curve = {}, .blackTable = nullptr, .limitTable = nullptr, .flags = b->post.flags,
                                  .zero = b->post.zero};
  b->reservedHandle1 = b->reservedHandle2 = nullptr;
  b->stages = nullptr;
  b->converter = 0;
  b->scratch1 = b->scratch2 = nullptr;
  CMS_StageRecord* stages = CMS_StageRecords(b);
  for (uint32_t i = 0; i < b->stageCount; ++i) stages[i].data = stages[i].prime = stages[i].scratch = nullptr;
}

void CMS_InitTransformBlock(CMS_TransformBlock* b, uint32_t count, uint32_t size, const uint32_t* dataSizes,
                            const uint32_t* primeSizes) {
  // The size must already cover the fixed bytes, the stage records and all data and prime sizes;
  // nothing here checks it. Zeroing first also leaves each prime size 0 when no prime sizes are
  // given.
  std::memset(b, 0, size);
  b->size = size;
  b->stageCount = count;
  CMS_StageRecord* stages = CMS_StageRecords(b);
  for (uint32_t i = 0; i < count; ++i) {
    stages[i].dataSize = dataSizes[i];
    stages[i].inputSpace = icc_sig::kRgb;
    stages[i].outputSpace = icc_sig::kRgb;
    if (primeSizes) stages[i].primeSize = primeSizes[i];
  }
  // Must follow the loop above, since the addresses are computed from the sizes it stores.
  CMS_RelocateTransformBlock(b);
  b->outputChannels = 0;
  b->brightness = 0;
  b->contrast = 0;
  b->zero12 = 0;
  for (int i = 0; i < 256; ++i) b->brightnessCurve[i] = b->contrastCurve[i] = uint8_t(i);
}

namespace {

bool StageShapeFits(const uint8_t* r) {
  const uint32_t dataSize = CMS_LoadLE32(r + offsetof(CMS_StageRecord, dataSize));
  const uint32_t primeSize = CMS_LoadLE32(r + offsetof(CMS_StageRecord, primeSize));
  if (primeSize != 0 && primeSize != 40 && primeSize != 60 && primeSize != 80) return false;
  // Without a table there are no nodes to walk, so the shape fields are not checked.
  if (dataSize == 0) return true;
  const uint32_t bytes = CMS_LoadLE32(r + offsetof(CMS_StageRecord, bytesPerValue));
  const uint32_t in = CMS_LoadLE32(r + offsetof(CMS_StageRecord, inputChannels));
  const uint32_t out = CMS_LoadLE32(r + offsetof(CMS_StageRecord, outputChannels));
  const uint32_t grid = CMS_LoadLE32(r + offsetof(CMS_StageRecord, gridPoints));
  if ((bytes != 1 && bytes != 2) || (in != 3 && in != 4) || out < 1 || out > 4 || (grid != 17 && grid != 33))
    return false;
  uint64_t nodes = 1;
  for (uint32_t k = 0; k < in; ++k) nodes *= grid;
  if (uint64_t(dataSize) != nodes * 4 * bytes) return false;
  // The evaluators walk the table through the corner offsets: they must be
  // the grid's own, or a cell's corners would lie outside the table.
  uint32_t stride[4] = {};
  // The last input axis varies fastest. For three inputs and 17 grid points the strides are 1156,
  // 68 and 4, so corner 5 (axes 0 and 2) must be 1160. Corners 8 to 15 need a fourth input and
  // must be 0 here.
  for (int j = int(in) - 1, step = 4; j >= 0; --j, step *= int(grid)) stride[j] = uint32_t(step);
  for (uint32_t k = 1; k <= 15; ++k) {
    uint32_t want = 0;
    if (k < (1u << in))
      for (uint32_t j = 0; j < in; ++j)
        if (k & (1u << j)) want += stride[j];
    if (CMS_LoadLE32(r + offsetof(CMS_StageRecord, corner) + 4 * (k - 1)) != want) return false;
  }
  return true;
}

}  // namespace

bool CMS_CheckTransformImage(const uint8_t* image, uint32_t n) {
  using namespace cms_block;
  if (!image || n < kFixedBytes + sizeof(CMS_StageRecord)) return false;
  if (CMS_LoadLE32(image + offsetof(CMS_TransformBlock, size)) != n) return false;
  const uint32_t count = CMS_LoadLE32(image + offsetof(CMS_TransformBlock, stageCount));
  if (count < 1 || count > kMaxStages) return false;
  // The sum is 64-bit so that large claimed sizes cannot wrap round to n. The records must fit
  // before the loop reads them.
  uint64_t total = uint64_t(kFixedBytes) + uint64_t(sizeof(CMS_StageRecord)) * count;
  if (total > n) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = image + kStageRecordsAt + sizeof(CMS_StageRecord) * i;
    if (!StageShapeFits(r)) return false;
    total += CMS_LoadLE32(r + offsetof(CMS_StageRecord, dataSize));
    total += CMS_LoadLE32(r + offsetof(CMS_StageRecord, primeSize));
  }
  return total == n;
}

bool CMS_AcceptLoadedBlock(CMS_TransformBlock* b, uint32_t n) {
  if (!CMS_CheckTransformImage(reinterpret_cast<const uint8_t*>(b), n)) return false;
  CMS_RelocateTransformBlock(b);
  b->reservedHandle1 = nullptr;
  b->reservedHandle2 = nullptr;
  return true;
}

BOOL CMS_CopyTransformBlock(HGLOBAL h, void* dst, uint32_t* size) {
  if (!size) return FALSE;
  auto* b = static_cast<const CMS_TransformBlock*>(GlobalLock(h));
  if (!b) return FALSE;
  BOOL ok = FALSE;
  if (*size == 0) {
    *size = b->size;
    ok = TRUE;
  } else if (*size >= b->size && dst) {
    // The copy still holds the source's addresses until it is relocated. The clearing then starts
    // right after the post-process record and stops just before the stage count at 2752, so
    // neither is lost.
    std::memcpy(dst, b, b->size);
    auto* copy = static_cast<CMS_TransformBlock*>(dst);
    CMS_RelocateTransformBlock(copy);
    std::memset(reinterpret_cast<uint8_t*>(copy) + cms_block::kClearedFrom, 0,
                cms_block::kClearedTo - cms_block::kClearedFrom);
    ok = TRUE;
  }
  GlobalUnlock(h);
  return ok;
}

BOOL CMS_DeleteTransformBlock(HGLOBAL h) {
  if (!h) return FALSE;
  if (auto* b = static_cast<CMS_TransformBlock*>(GlobalLock(h))) {
    // These handles are stored inside the block, so they must be read and freed before the block
    // itself goes.
    for (HGLOBAL reserved : {b->reservedHandle2, b->reservedHandle1}) {
      if (reserved) {
        GlobalUnlock(reserved);
        GlobalFree(reserved);
      }
    }
  }
  GlobalUnlock(h);
  return GlobalFree(h) == nullptr ? TRUE : FALSE;
}
