#pragma once
// Printer transforms from the colour model: the caller's parameter block
// configures the model, which is sampled into a source profile (RGB to XYZ)
// and a resident printer profile (a 17- or 33-point table from RGB to CMY or
// CMYK), and the transform engine flattens both into a two-stage block with
// the output post-process and the tone curves.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "colour/cmm/ccm_profile.h"
#include "colour/cmm/icc_profile.h"
#include "platform/base/types.h"

class CMS_CCM;
class ICC_supLut;

// The parameter block of the CCM exports: 32-bit fields in host order except
// the adjustment record, whose words at block offsets 24..91 and 216..251
// arrive big-endian (the words at 92..215 are used as they stand).
struct CMS_CCMParams {
  int32_t useColourModel;  // 0: the identity block
  int32_t tableMode;
  int32_t xResolution, yResolution;
  int32_t tableKind;
  int32_t matchingMode;
  uint8_t adjustRecord[228];
  int32_t blackMode;  // 3: three-colour output
  int32_t blackFlag;
  int32_t blackValue;
  int32_t keepFourthChannel;
  int32_t depthClass;
};
static_assert(sizeof(CMS_CCMParams) == 272);
static_assert(offsetof(CMS_CCMParams, matchingMode) == 20);
static_assert(offsetof(CMS_CCMParams, adjustRecord) == 24);
static_assert(offsetof(CMS_CCMParams, blackMode) == 252);
static_assert(offsetof(CMS_CCMParams, depthClass) == 268);

// The adjustment argument; all 16 bytes are part of the cache key.
struct CMS_CCMAdjust {
  int32_t brightness;  // -100..100
  int32_t contrast;    // -100..100
  int32_t level;       // above 0: the finer, colorimetrically sampled table
  int32_t reserved;
};
static_assert(sizeof(CMS_CCMAdjust) == 16);

// The resolution class of a resolution pair (dots per inch).
int CMS_CCMResolutionClass(int xResolution, int yResolution);

// NULL for null params or any failing step (the model's configuration
// included); the caller's block is never changed.
HGLOBAL CMS_BuildCCMTransform(const CMS_CCMParams* params, const CMS_CCMAdjust* adjust, uint32_t flags,
                              int32_t primeWhite);

// Builders answer 0 on success and 1 on failure.
int CMS_BuildCCMSourceProfile(ICC_ccmProfile& profile, const CMS_CCM& model, int n);
int CMS_BuildResidentProfileGrid(ICC_ccmProfile& profile, CMS_CCM& model, int G, int nodeBytes, bool fine);

// The skin-tone adjustment on samples in the 16-bit scale (four floats each).
void CMS_ApplySkinAdjust(float* samples, int count);
bool CMS_InSkinBox(const double v[3]);
void CMS_SkinBoxPosition(const double v[3], double t[3]);
double CMS_SkinBoxWeight(const double t[3]);

// Evens out the grey axis of a three-output table of G points per axis.
int CMS_SmoothGreyAxis(ICC_supLut& table, int G);
void CMS_BalanceSix(int values[6], int d0, int d1);
void CMS_ShiftSix(int values[6], int offset);
void CMS_SpreadOverflow(int values[6]);
void CMS_SpreadUnderflow(int values[6]);
void CMS_SortSixDescending(const int values[6], int order[6]);
void CMS_SortSixAscending(const int values[6], int order[6]);
