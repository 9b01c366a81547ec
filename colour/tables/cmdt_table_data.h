/*
 * Names the byte size of each table and declares the arrays that hold them, so that the directory
 * code can take their addresses. The numbered arrays of a family share one size, and the choice
 * between them is made where the directory is built, not here. The arrays are plain bytes, so a
 * reader has to decode multi-byte values itself and should take a table's length from the
 * constant, because sizeof counts one byte more.
 */
#pragma once
// The module's constant tables, generated at build time by
// make_colour_tables.py in their stored, little-endian layouts. Each array
// has one byte more than its table (the generator writes string literals).

#include <cstddef>

namespace cmdt {
constexpr size_t kOtherTblSize = 392252;
constexpr size_t kCcmParamSize = 240;
constexpr size_t kBkTblSize = 1040;
constexpr size_t kGammaTblSize = 1024;
// 520 bytes ahead of the nodes, 24 x 24 x 24 nodes of 4 bytes (55296) and a tail of 1912 bytes
// make 57728.
constexpr size_t kCcmLutSize = 57728;
constexpr size_t kFilterConfSize = 800;
// Two sets of 4 x 25 rows of 384 bytes take 76800, and four blocks of 272 bytes follow: 76800 +
// 1088 = 77888.
constexpr size_t kDatarfCSize = 77888;
constexpr size_t kConvertSize = 14512;
constexpr size_t kGradatDensitySize = 64;
constexpr size_t kTargetDensitySize = 80;
}  // namespace cmdt

extern const unsigned char kCmdtOtherTbl[cmdt::kOtherTblSize + 1];
extern const unsigned char kCmdtCcmParam0[cmdt::kCcmParamSize + 1], kCmdtCcmParam1[cmdt::kCcmParamSize + 1];
extern const unsigned char kCmdtBkTbl0[cmdt::kBkTblSize + 1], kCmdtBkTbl1[cmdt::kBkTblSize + 1],
    kCmdtBkTbl2[cmdt::kBkTblSize + 1], kCmdtBkTbl3[cmdt::kBkTblSize + 1];
extern const unsigned char kCmdtGammaTbl0[cmdt::kGammaTblSize + 1], kCmdtGammaTbl1[cmdt::kGammaTblSize + 1],
    kCmdtGammaTbl2[cmdt::kGammaTblSize + 1], kCmdtGammaTbl3[cmdt::kGammaTblSize + 1];
extern const unsigned char kCmdtConvert0[cmdt::kConvertSize + 1], kCmdtConvert1[cmdt::kConvertSize + 1],
    kCmdtConvert2[cmdt::kConvertSize + 1], kCmdtConvert3[cmdt::kConvertSize + 1];
extern const unsigned char kCmdtGradatDensity0[cmdt::kGradatDensitySize + 1],
    kCmdtGradatDensity1[cmdt::kGradatDensitySize + 1], kCmdtGradatDensity2[cmdt::kGradatDensitySize + 1],
    kCmdtGradatDensity3[cmdt::kGradatDensitySize + 1];
extern const unsigned char kCmdtTargetDensity0[cmdt::kTargetDensitySize + 1],
    kCmdtTargetDensity1[cmdt::kTargetDensitySize + 1], kCmdtTargetDensity2[cmdt::kTargetDensitySize + 1],
    kCmdtTargetDensity3[cmdt::kTargetDensitySize + 1];
extern const unsigned char kCmdtDatarfC0[cmdt::kDatarfCSize + 1], kCmdtDatarfC1[cmdt::kDatarfCSize + 1],
    kCmdtDatarfC2[cmdt::kDatarfCSize + 1];
extern const unsigned char kCmdtFilterConf[cmdt::kFilterConfSize + 1];
extern const unsigned char kCmdtCcmLutA0[cmdt::kCcmLutSize + 1], kCmdtCcmLutA1[cmdt::kCcmLutSize + 1],
    kCmdtCcmLutA2[cmdt::kCcmLutSize + 1], kCmdtCcmLutA3[cmdt::kCcmLutSize + 1], kCmdtCcmLutA4[cmdt::kCcmLutSize + 1],
    kCmdtCcmLutA5[cmdt::kCcmLutSize + 1];
extern const unsigned char kCmdtCcmLutB0[cmdt::kCcmLutSize + 1], kCmdtCcmLutB1[cmdt::kCcmLutSize + 1];
