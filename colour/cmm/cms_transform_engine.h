#pragma once
// The transform engine: a chain of profiles becomes the stages of one
// transform block (each profile sampled once on a regular grid), and a block
// converts pixels by tetrahedral (three inputs) or pentahedral (four inputs)
// interpolation in integer arithmetic.
//
// Pixels: an 8-bit pixel is one u32 with channel c in byte c; a 16-bit pixel
// is four u16. Stages answer 0 on success and 1 on failure; evaluators the
// pixel count, or -1 for a stage layout they do not serve (pixels untouched).

#include <cstdint>

#include "colour/cmm/cms_transform_block.h"
#include "platform/base/types.h"

class ICC_Profile;

// count 0 makes the identity block (profiles and intents ignored).
HGLOBAL CMS_BuildTransformBlock(ICC_Profile* profiles, int count, const uint32_t* intents, int primeWhite);

int CMS_ComputeStageSizes(ICC_Profile* profiles, int count, uint32_t* sizes);
int CMS_ComputePrimeSizes(ICC_Profile* profiles, int count, uint32_t* sizes);
// Grid points of a chain's last stage: 17 only for a profile that answers the
// colour model's 6 to a probe and has a 17-point table of its own.
int CMS_OutputStageGrid(ICC_Profile& profile);
int CMS_FillStages(ICC_Profile* profiles, int count, const uint32_t* intents, CMS_StageRecord* first);

int CMS_SampleDeviceStage(ICC_Profile& profile, uint32_t intent, CMS_StageRecord* record, int grid, int bytes);
int CMS_SampleProofStage(ICC_Profile& profile, uint32_t intent, CMS_StageRecord* record, int grid, int bytes);
int CMS_SampleOutputStage(ICC_Profile& profile, uint32_t intent, CMS_StageRecord* record, int grid, int bytes);
// `samples`: four floats per node, in node order. Device values outside 0..1
// (or NaN) are clamped before they become node values.
void CMS_StoreStage(CMS_StageRecord* record, int grid, int bytes, const float* samples, int nodes,
                    uint32_t inputSpace, uint32_t outputSpace, int inputChannels, int outputChannels);

int CMS_EvalStageU8(const CMS_StageRecord* record, uint32_t* pixels, int count);
int CMS_EvalFirstStage(const CMS_StageRecord* record, const uint32_t* pixels, uint16_t* out, int count);
int CMS_EvalMiddleStage(const CMS_StageRecord* record, uint16_t* pixels, int count);
int CMS_EvalLastStage(const CMS_StageRecord* record, const uint16_t* pixels, uint32_t* out, int count);

// Fills every stage's prime data with white and black and their results.
int CMS_PrimeStageCache(CMS_StageRecord* first, int stageCount);

// Converts `count` 8-bit pixels through every stage of the block, in chain
// order, into `out` (which may be `in`). The post-process and tone curves are
// not applied: they belong to the module that applies the block. A block
// without valid stages copies the pixels. Answers count, or -1.
int CMS_ApplyTransformBlock(const CMS_TransformBlock* block, const uint32_t* in, uint32_t* out, int count);
