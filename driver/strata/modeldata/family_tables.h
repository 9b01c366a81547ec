#pragma once
// The model-data tables the Strata family and the XPS plug-in share: the
// Yes/No flag keys, the default-block keys and the paper name ids that both
// read the same way (the source rows: source_rows.h). Each family joins its
// own rows to the shared ones by key, so a family's table states only where
// it differs.

#include <algorithm>
#include <array>
#include <cstddef>

#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_model_files.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"

// The two sorted tables `a` and `b` as one, sorted by `key` (a's row first
// on a tie): a family's rows joined to the shared ones.
template <class T, size_t N, size_t M, class Key>
constexpr std::array<T, N + M> JoinByKey(const std::array<T, N>& a, const std::array<T, M>& b, Key key) {
  std::array<T, N + M> out{};
  size_t i = 0, j = 0, k = 0;
  while (i < N || j < M) out[k++] = (j == M || (i < N && !(key(b[j]) < key(a[i])))) ? a[i++] : b[j++];
  return out;
}

// Whether no two rows share a key: a family row on a shared row's key would
// give one field two keys.
template <class T, size_t N, class Key>
constexpr bool StrictlyIncreasing(const std::array<T, N>& a, Key key) {
  for (size_t i = 1; i < N; ++i)
    if (!(key(a[i - 1]) < key(a[i]))) return false;
  return true;
}

// The flag keys of [PRINTERINFO] whose bit both families read alike (by bit).
inline constexpr std::array<ModelFlagKey, 24> kSharedFlagKeys = {{
    {0x1, u"True1200"},          {0x2, u"ResidentFont"},         {0x8, u"A3Printer"},
    {0x10, u"NoWatermark"},      {0x20, u"Duplex"},              {0x40, u"DirectRaster"},
    {0x200, u"EnvRotate"},       {0x400, u"Collate"},            {0x800, u"FontSubstitution"},
    {0x1000, u"DuplexOption"},   {0x2000, u"Fast600"},           {0x4000, u"OnlyFast600"},
    {0x8000, u"Monochrome"},     {0x10000, u"ReversePortrait"},  {0x20000, u"MKK"},
    {0x40000, u"GL2"},           {0x200000, u"Finisher"},        {0x800000, u"WideUserDefinePaper"},
    {0x1000000, u"MPT_Duplex"},  {0x4000000, u"OptionTray"},     {0x8000000, u"OperationPanel"},
    {0x10000000, u"FastMonoPrint"}, {0x20000000, u"OfficeDocument"}, {0x40000000, u"PermanentOverlay"},
}};
constexpr DWORD FlagKeyBit(const ModelFlagKey& k) { return k.bit; }

// The default-block keys both families read alike: the same offset, width,
// section, key and built-in value (by offset).
// clang-format off
inline constexpr std::array<StrataDefaultKey, 98> kSharedDefaultKeys = {{
    {256, 4, false, u"PAPER", u"UDfitpage", 0},
    {268, 2, false, u"PAPER", u"UDCoverPrint", 0},
    {270, 2, false, u"PAPER", u"UDSource_Cover", 1},
    {274, 2, false, u"PAPER", u"UDCoverPrintThick", 0},
    {276, 2, false, u"PAPER", u"UDDriverSetting_Pinfof", 1},
    {278, 2, false, u"ORIENTAION", u"UDOrientation", 1},
    {280, 2, false, u"ORIENTAION", u"UDPortDirect", 0},
    {282, 2, false, u"ORIENTAION", u"UDLandDirect", 0},
    {284, 2, false, u"ORIENTAION", u"UDLongEdge", 1},
    {286, 2, false, u"COPIES", u"UDCopies", 1},
    {288, 2, false, u"COPIES", u"UDwJobType", 0},
    {290, 2, false, u"COPIES", u"UDfCollate", 0},
    {292, 4, false, u"REQUESTEVERY", u"UDdwJobTypeOption", 1},
    {296, 2, false, u"OPTION", u"UDSouceOption", 0},
    {298, 2, false, u"OPTION", u"UDautotray", 1},
    {300, 2, false, u"OPTION", u"UDsizechk", 1},
    {316, 4, false, u"LAYOUTTYPE", u"UDdwFinishingMode", 0},
    {320, 4, false, u"LAYOUTTYPE", u"UDmultipage", 0},
    {324, 4, false, u"LAYOUTTYPE", u"UDdwPageBorder", 1},
    {328, 4, false, u"LAYOUTTYPE", u"UDmultiPort", 0},
    {332, 4, false, u"LAYOUTTYPE", u"UDmultiLand", 0},
    {336, 4, false, u"LAYOUTTYPE", u"UDdwSignature", -1},
    {340, 4, false, u"LAYOUTTYPE", u"UD2UP", 0},
    {344, 4, false, u"LAYOUTTYPE", u"UDRightToLeft", 0},
    {348, 4, false, u"LAYOUTTYPE", u"UDEnlarge", 0},
    {352, 4, false, u"LAYOUTTYPE", u"UDRegistMarks", 1},
    {356, 4, true, u"LAYOUTTYPE", u"UDdwRegistColor", 0xc0c0c0},
    {360, 4, false, u"LAYOUTTYPE", u"UDOverlap", 1},
    {364, 4, false, u"LAYOUTTYPE", u"UDOverlapWidth", 100},
    {368, 4, false, u"LAYOUTTYPE", u"UDCstmX", 2},
    {372, 4, false, u"LAYOUTTYPE", u"UDCstmY", 2},
    {376, 4, false, u"LAYOUTTYPE", u"UDDirectionPort", 1},
    {380, 4, false, u"LAYOUTTYPE", u"UDDirectionAuto", 1},
    {384, 2, false, u"ETC", u"UDdmScale", 100},
    {386, 2, false, u"ETC", u"UDBandArea_Nup", 0},
    {388, 2, false, u"ETC", u"UDBandArea_BookLet", 0},
    {390, 2, true, u"ETC", u"UDBandWidth_Nup", 0},
    {392, 2, true, u"ETC", u"UDBandWidth_BookLet", 0},
    {394, 2, false, u"FINISHING", u"UDOutputBin", 0},
    {400, 2, false, u"PROCESSMODE", u"UDColorProcessMode", 0},
    {402, 2, false, u"DUPLEX", u"UDdmDuplex", 1},
    {404, 2, false, u"COLORMODE", u"UDcolormode", 0},
    {406, 2, false, u"COLORMODECOLOR", u"UDhalftone", 0},
    {408, 2, false, u"COLORMODECOLOR", u"UDcoloradjust", 0},
    {410, 2, false, u"COLORMODECOLOR", u"UDcoloradjustOpt", 0},
    {412, 2, false, u"DETAILSETTING", u"UDfOverPrint", 0},
    {414, 2, false, u"BLACKFINISH", u"UDBlackFinish", 1},
    {416, 2, false, u"APCOLOR", u"UDfColor", 1},
    {424, 2, false, u"DETAILSETTING", u"UDRop_MultiColor", 0},
    {426, 2, false, u"DETAILSETTING", u"UDAlMatte", 0},
    {428, 2, false, u"DETAILSETTING", u"UDGraphicsBlackCMYK", 0},
    {430, 2, false, u"DETAILSETTING", u"UDSpoolEMF", 0},
    {432, 2, false, u"DETAILSETTING", u"UDTIFF", 0},
    {434, 2, false, u"DETAILSETTING", u"UDAdjLine", 0},
    {438, 2, false, u"FONT", u"UDOUTorBIT", 1},
    {482, 2, false, u"WATERMARK", u"UDwFontSize", 72},
    {484, 2, false, u"WATERMARK", u"UDwAngle", 45},
    {552, 4, false, u"WATERMARK", u"UDlfWeight", 400},
    {556, 1, false, u"WATERMARK", u"UDlfItalic", 0},
    {560, 4, true, u"WATERMARK", u"UDdwColor", 0xc0c0c0},
    {568, 4, false, u"WATERMARK", u"UDxOffset", 0},
    {572, 4, false, u"WATERMARK", u"UDyOffset", 0},
    {576, 2, false, u"WATERMARK", u"UDBasePos", 3},
    {578, 2, false, u"WATERMARK", u"UDTrim", 0},
    {580, 2, false, u"WATERMARK", u"UDWM_XOffset", 118},
    {582, 2, false, u"WATERMARK", u"UDWM_YOffset", 118},
    {584, 2, false, u"PCENV", u"UDDocContents", 0},
    {586, 2, false, u"PCENV", u"UDEnvWarningDlg", 0},
    {588, 2, false, u"PCENV", u"UDFreeHdd_General32", 0},
    {590, 2, false, u"PCENV", u"UDFreeMem_General32", 0},
    {592, 2, false, u"PCENV", u"UDFreeGdi_General32", 0},
    {594, 2, false, u"PCENV", u"UDFreeHdd_DTP32", 0},
    {596, 2, false, u"PCENV", u"UDFreeMem_DTP32", 0},
    {598, 2, false, u"PCENV", u"UDFreeGdi_DTP32", 0},
    {600, 2, false, u"PCENV", u"UDEnableEnv", 0},
    {608, 2, false, u"ETC", u"UDTonerSave", 0},
    {618, 2, false, u"ORIENTAION", u"UDMPFisManual", 0},
    {2364, 2, false, u"DETAILSETTING", u"UDMaintenanceCycle", 0},
    {2366, 2, false, u"MISC", u"UDDizaling", 1},
    {2368, 2, false, u"MISC", u"UDPrintMode", 0},
    {2370, 2, false, u"MISC", u"UDExpand", 0},
    {2372, 2, false, u"MISC", u"UDfBanding", 1},
    {2374, 2, false, u"MISC", u"UDfHbrMode", 1},
    {2376, 2, false, u"MISC", u"UDfPaperKind", 0},
    {2378, 2, false, u"MISC", u"UDfUserDefPaper", 0},
    {2380, 2, false, u"MISC", u"UDPrDensity", -3},
    {2382, 2, false, u"OPTION", u"UDIntraySize", 0},
    {2384, 2, false, u"MISC", u"UDScaleField", 1},
    {2386, 2, false, u"COLORMODE", u"UDColorDensity", 0},
    {2388, 2, false, u"ETC", u"UDSuperColor", 0},
    {2390, 2, false, u"MISC", u"UDBlankPaper_Skip", 0},
    {2392, 2, false, u"WATERMARK", u"UDJobInfo", 0},
    {2394, 2, false, u"USERFREESIZE", u"UDDispType", 0},
    {2396, 2, false, u"ETC", u"UDIgnoreDCS", 0},
    {2398, 2, false, u"COLORMODE", u"UDMonoStupDlg", 0},
    {2400, 2, false, u"RESOLUTION", u"UDUiQuality", -3},
    {2402, 2, false, u"MISC", u"UDICMMethod", 0},
    {2404, 2, false, u"MISC", u"UDICMIntent", 0},
}};
// clang-format on
constexpr WORD DefaultKeyOffset(const StrataDefaultKey& k) { return k.offset; }

// The paper name string ids: the name id and the help (second) string id of
// each built-in paper, searched from the paper's own row on (row 0's pair
// when absent). The help ids of the last three rows are the family's.
struct BuiltInPaperIds {
  WORD id, nameId, helpId;
};
constexpr size_t kBuiltInPaperRows = 54;
using BuiltInPaperTable = std::array<BuiltInPaperIds, kBuiltInPaperRows>;
// The rows with the given help ids for papers 281, 282 and 283.
constexpr BuiltInPaperTable MakeBuiltInPapers(WORD help281, WORD help282, WORD help283);
void FindBuiltInPaperIds(const BuiltInPaperTable& table, WORD paperId, size_t from, WORD* nameId, WORD* helpId);

// ---- the table builder --------------------------------------------------

constexpr BuiltInPaperTable MakeBuiltInPapers(WORD help281, WORD help282, WORD help283) {
  // Paper id and name string id; the help id is 9000 + name - 300 unless given.
  struct Row {
    WORD id, name, help;
  };
  constexpr Row kRows[kBuiltInPaperRows] = {
      {9, 300, 0},   {11, 301, 0},  {70, 302, 0},  {13, 303, 0},  {263, 304, 0}, {1, 305, 0},   {5, 306, 0},
      {14, 307, 0},  {7, 308, 0},   {43, 309, 0},  {82, 310, 0},  {73, 311, 0},  {74, 312, 0},  {91, 313, 0},
      {264, 314, 0}, {27, 315, 0},  {28, 316, 0},  {20, 317, 0},  {37, 321, 0},  {256, 320, 0}, {19, 322, 0},
      {30, 323, 0},  {266, 324, 0}, {8, 325, 0},   {12, 326, 0},  {267, 327, 0}, {268, 328, 0}, {3, 329, 0},
      {269, 330, 0}, {270, 331, 0}, {271, 332, 0}, {30, 323, 0},  {256, 320, 0}, {8, 318, 0},   {12, 319, 0},
      {69, 310, 0},  {272, 333, 0}, {273, 334, 0}, {274, 335, 0}, {257, 340, 0}, {258, 341, 0}, {259, 342, 0},
      {260, 343, 0}, {261, 344, 0}, {262, 345, 0}, {275, 349, 0}, {276, 350, 0}, {277, 351, 0},
      {278, 354, 9052}, {279, 355, 9053}, {280, 356, 9054}, {281, 357, 1}, {282, 358, 2}, {283, 359, 3}};
  BuiltInPaperTable out{};
  for (size_t i = 0; i < kBuiltInPaperRows; ++i) {
    const Row& r = kRows[i];
    WORD help = r.help == 1 ? help281 : r.help == 2 ? help282 : r.help == 3 ? help283 : r.help;
    if (!help) help = static_cast<WORD>(9000 + r.name - 300);
    out[i] = {r.id, r.name, help};
  }
  return out;
}
