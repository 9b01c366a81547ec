// Stand-in colour data-table module: the version string and every table a
// filter's table manager requires, at their exact sizes, with small valid
// dithers. Optional tables exist only as their "LINEAR" entries, which the
// manager uses in place of every missing composed name.
//
// Dither layouts (little-endian 32-bit words):
//   colour 1 bit: header; 4 x {W, H, W*H thresholds}
//   colour 2 bit: header; 4 x {entry code 4, A, B, packed A x B level table
//                 of 2-bit entries, W, H, spare, W*H cells}
//   mono: header and one plane of the same layouts.
// The other tables are zero but for the few constants a colour model reads
// (printer white and the cone matrices in OTHERTBL).

#include <algorithm>
#include <cstring>

#include "platform/module/resource.h"

namespace {

constexpr DWORD kOtherTableSize = 392252;
constexpr DWORD kMkkCurveSize = 1028;
constexpr DWORD kDcsFilterSize = 796;
constexpr DWORD kPcaSize = 77888;
constexpr DWORD kDcsConvertSize = 14512;
constexpr DWORD kDcsGradationSize = 64;
constexpr DWORD kDcsTargetSize = 80;
constexpr DWORD kDitherInfoSize = 5;
constexpr DWORD kCcmAdjustSize = 228;
constexpr DWORD kCcmLutSize = 57724;

constexpr DWORD kCell = 4;                   // W = H = 4
constexpr DWORD kLevels = 256;               // B: one row per input level
constexpr DWORD kCellValues = kCell * kCell; // A
constexpr DWORD kLevelTableBytes = kCellValues * kLevels * 2 / 8;
constexpr DWORD kPlane1Bit = 8 + kCell * kCell;
constexpr DWORD kPlane2Bit = 12 + kLevelTableBytes + 12 + kCell * kCell;

constexpr BYTE kBayer[kCell * kCell] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Zero-filled, large enough for every table that has no content of its own.
BYTE g_zeros[kOtherTableSize];
BYTE g_other[kOtherTableSize];
BYTE g_color1[4 + 4 * kPlane1Bit];
BYTE g_color2[4 + 4 * kPlane2Bit];
BYTE g_mono1[4 + kPlane1Bit];
BYTE g_mono2[4 + kPlane2Bit];
BYTE g_mkk[kMkkCurveSize];
// Plane flag bytes: the low byte is the JBIG adaptive-template offset of the
// plane. Offsets 1 to 4 would put the AT pixel on a pixel the two-line
// template already holds; plane 0 uses a moved AT pixel clear of them.
const BYTE kDitherInfo[kDitherInfoSize] = {8, 0, 0, 0, 0};

BYTE* Put32(BYTE* at, DWORD v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
  return at + 4;
}

void PutFloat(BYTE* at, float f) {
  DWORD v;
  std::memcpy(&v, &f, 4);
  Put32(at, v);
}

BYTE* Plane1Bit(BYTE* at) {
  at = Put32(Put32(at, kCell), kCell);
  for (DWORD i = 0; i < kCell * kCell; ++i) *at++ = static_cast<BYTE>(kBayer[i] * 16 + 8);
  return at;
}

BYTE* Plane2Bit(BYTE* at) {
  at = Put32(Put32(Put32(at, 4), kCellValues), kLevels);
  // Level of input v at cell value c: an even split of 0..255 into four
  // levels, the cells spreading the thresholds.
  for (DWORD v = 0; v < kLevels; ++v) {
    for (DWORD c = 0; c < kCellValues; c += 4) {
      BYTE packed = 0;
      for (DWORD j = 0; j < 4; ++j) {
        const DWORD t = ((c + j) * 2 + 1) * 255 / (2 * kCellValues);
        const DWORD level = std::min<DWORD>(3, (v * 3 + t) / 255);
        packed = static_cast<BYTE>(packed << 2 | level);
      }
      *at++ = packed;
    }
  }
  at = Put32(Put32(Put32(at, kCell), kCell), 0);
  for (DWORD i = 0; i < kCell * kCell; ++i) *at++ = kBayer[i];
  return at;
}

struct Builder {
  Builder() {
    BYTE* at = Put32(g_color1, 1);
    for (int p = 0; p < 4; ++p) at = Plane1Bit(at);
    at = Put32(g_color2, 1);
    for (int p = 0; p < 4; ++p) at = Plane2Bit(at);
    Plane1Bit(Put32(g_mono1, 1));
    Plane2Bit(Put32(g_mono2, 1));
    // An identity output curve: 257 little-endian words 0..65535 in steps.
    for (DWORD i = 0; i < kMkkCurveSize / 4; ++i) Put32(g_mkk + 4 * i, i * 256);
    // D50 white and identity cone matrices.
    PutFloat(g_other + 256, 0.9642f), PutFloat(g_other + 260, 1.0f), PutFloat(g_other + 264, 0.8249f);
    for (int m = 0; m < 2; ++m)
      for (int i = 0; i < 3; ++i) PutFloat(g_other + 55664 + 36 * m + 16 * i, 1.0f);
  }
};
const Builder g_builder;

#define TABLE(name, data, size) {RT_RCDATA_ID, u##name, 0, data, size}

const ZeStringResource kStrings[] = {{1, u"1.0.3.X"}};

const ZeDataResource kData[] = {
    TABLE("MKK1_OUT3", g_mkk, kMkkCurveSize),
    TABLE("MKK2_OUT3", g_mkk, kMkkCurveSize),
    TABLE("MKK1_OUT4", g_mkk, kMkkCurveSize),
    TABLE("MKK2_OUT4", g_mkk, kMkkCurveSize),
    TABLE("OTHERTBL", g_other, kOtherTableSize),
    TABLE("DCSFILTER_LINEAR", g_zeros, kDcsFilterSize),
    TABLE("PCASR_LINEAR", g_zeros, kPcaSize),
    TABLE("PCACU_LINEAR", g_zeros, kPcaSize),
    TABLE("DCSCONVERT_LINEAR", g_zeros, kDcsConvertSize),
    TABLE("DCSGRD_LINEAR", g_zeros, kDcsGradationSize),
    TABLE("DCSTRG_LINEAR", g_zeros, kDcsTargetSize),
    TABLE("DITHER_PAP_HIGH_1BIT_BST", g_color1, sizeof g_color1),
    TABLE("DITHER_PAP_NORM_1BIT_BST", g_color1, sizeof g_color1),
    TABLE("DITHER_PAP_NORM_2BIT_BST", g_color2, sizeof g_color2),
    TABLE("DITHERMONO_PAP_HIGH_1BIT_BST", g_mono1, sizeof g_mono1),
    TABLE("DITHERMONO_PAP_NORM_1BIT_BST", g_mono1, sizeof g_mono1),
    TABLE("DITHERMONO_PAP_NORM_2BIT_BST", g_mono2, sizeof g_mono2),
    TABLE("TAUX_LINEAR", kDitherInfo, kDitherInfoSize),
    TABLE("CCMNT", g_zeros, kCcmAdjustSize),
    TABLE("CCMNV", g_zeros, kCcmAdjustSize),
    TABLE("CCMLUT3_PAP_HIGH_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_HIGH_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_2BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_2BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_HIGH_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_HIGH_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_2BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_2BIT_BST_MKK2", g_zeros, kCcmLutSize),
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
