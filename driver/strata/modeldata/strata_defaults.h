/*
 * Describes the model's default block as rows that tie a byte offset to a section and key, and
 * gives access to its fields by offset. StrataDefaultKeys hands out the table, the sdef constants
 * name the same offsets for code that needs one field, and StrataDefault and SetStrataDefault read
 * and write the block's bytes. Neither accessor consults the table, so the caller has to pass the
 * right width.
 */
#pragma once
// The default block's fields (offsets from the block's start) and the data-
// file key of each: the model's default settings, read from its
// DefaultFile and then its CustomFile.

#include <cstddef>

#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"

// The rows of the table rise strictly by offset, so no two share a field; a new row has to keep
// that order.
struct StrataDefaultKey {
  WORD offset;
  BYTE width;        // 1, 2 or 4 bytes
  bool numberText;   // read as text and parsed (hexadecimal allowed)
  const char16_t* section;
  const char16_t* key;
  LONG builtIn;
};

// Every keyed field, in the order the files are read.
const StrataDefaultKey* StrataDefaultKeys(size_t* count);

// The fields the rules read, by name.
namespace sdef {
// The distance to the next name does not tell a field's width: UDFinisher at 308 has two bytes,
// though the next name stands at 316.
constexpr WORD UDfitpage = 256, defaultPaperId = 260, defaultPaperWidth = 264, defaultPaperLength = 266;
constexpr WORD UDCoverPrint = 268, UDSource_Cover = 270, coverSourceId = 272, UDCoverPrintThick = 274;
constexpr WORD UDDriverSetting_Pinfof = 276, UDOrientation = 278, UDPortDirect = 280, UDLandDirect = 282;
constexpr WORD UDLongEdge = 284, UDCopies = 286, UDwJobType = 288, UDfCollate = 290, UDdwJobTypeOption = 292;
constexpr WORD UDSouceOption = 296, UDautotray = 298, UDsizechk = 300, UDDuplex = 302, UDHdd = 304;
constexpr WORD UDJobSpool = 306, UDFinisher = 308, UDdwFinishingMode = 316, UDmultipage = 320;
constexpr WORD UDdwPageBorder = 324, UDmultiPort = 328, UDmultiLand = 332, UDdwSignature = 336, UD2UP = 340;
constexpr WORD UDRightToLeft = 344, UDEnlarge = 348, UDRegistMarks = 352, UDdwRegistColor = 356, UDOverlap = 360;
constexpr WORD UDOverlapWidth = 364, UDCstmX = 368, UDCstmY = 372, UDDirectionPort = 376, UDDirectionAuto = 380;
constexpr WORD UDdmScale = 384, UDBandArea_Nup = 386, UDBandArea_BookLet = 388, UDBandWidth_Nup = 390;
constexpr WORD UDBandWidth_BookLet = 392, UDOutputBin = 394, UDColorProcessMode = 400, UDdmDuplex = 402;
constexpr WORD UDcolormode = 404, UDhalftone = 406, UDcoloradjust = 408, UDcoloradjustOpt = 410;
constexpr WORD UDfOverPrint = 412, UDBlackFinish = 414, UDfColor = 416, UDPrintQuality = 418;
constexpr WORD UDImageThinOut = 420, UDfDriverExpand = 422, UDRop_MultiColor = 424, UDAlMatte = 426;
constexpr WORD UDGraphicsBlackCMYK = 428, UDSpoolEMF = 430, UDTIFF = 432, UDAdjLine = 434, UDAP_Collate = 436;
constexpr WORD UDOUTorBIT = 438, watermarkFont = 486, UDEnvWarningDlg = 586, UDEnableEnv = 600;
constexpr WORD UDTonerSave = 608, UDColorDarkness = 610, UDColorContrast = 612, UDDarkness = 614;
constexpr WORD UDContrast = 616, UDMPFisManual = 618, UDMaintenanceCycle = 2364, UDDizaling = 2366;
constexpr WORD UDPrintMode = 2368, UDExpand = 2370, UDfHbrMode = 2374, UDfPaperKind = 2376;
constexpr WORD UDfUserDefPaper = 2378, UDPrDensity = 2380, UDIntraySize = 2382, UDScaleField = 2384;
constexpr WORD UDColorDensity = 2386, UDSuperColor = 2388, UDBlankPaper_Skip = 2390, UDDispType = 2394;
constexpr WORD UDIgnoreDCS = 2396, UDMonoStupDlg = 2398, UDUiQuality = 2400, UDICMMethod = 2402;
constexpr WORD UDICMIntent = 2404, UDIgnoreDmColorFlg = 2406, UDbAnoto = 2408, UDbIgnoreAPScale = 2410;
// UDPreview and UDTrueBk_TonerSave have four bytes in the key table and need width 4 in the
// accessors; the default width would reach only their low half.
constexpr WORD UDPreview = 2412, UDTrueBk_TonerSave = 2416, UDMPTsizechk = 2420, UDbScaleCenter = 2422;
}  // namespace sdef

// A field of the block by offset (little-endian, sign-extended).
inline LONG StrataDefault(const StrataModelDefaults& d, WORD offset, int width = 2) {
  // There is no bounds check: offset plus width must stay inside the block.
  const BYTE* p = reinterpret_cast<const BYTE*>(&d) + offset;
  if (width == 4) return ze::LoadLe<int32_t>(p);
  // A single byte comes back as 0 to 255, whereas two bytes keep their sign: 0xFFFD reads as -3.
  if (width == 1) return p[0];
  return ze::LoadLe<int16_t>(p);
}
// The value is cut to the width without notice: 70000 stored in two bytes reads back as 4464. Too
// large a width spills into the next field, so four bytes written at UDDuplex (302) would also
// overwrite UDHdd (304).
inline void SetStrataDefault(StrataModelDefaults& d, WORD offset, LONG value, int width = 2) {
  BYTE* p = reinterpret_cast<BYTE*>(&d) + offset;
  if (width == 4) ze::StoreLe<int32_t>(p, static_cast<int32_t>(value));
  else if (width == 1) p[0] = static_cast<BYTE>(value);
  else ze::StoreLe<int16_t>(p, static_cast<int16_t>(value));
}
