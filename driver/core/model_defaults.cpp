/*
 * Fills the defaults block of a model's entry from a data file, driven by one table that gives
 * each setting its section, key, place in the block, way of reading and built-in value.
 * ReadModelDefaults sends the table through ReadKey, which takes the file's value when the key is
 * there and otherwise the value of a source block, so the result of one pass can serve as the
 * source of the next. BuiltInModelDefaults supplies a block made from the table alone. Around the
 * table, paper, cover source and compression fields are worked out from the capability record and
 * other lookups, and the shared file's watermarks are imported.
 */
#include "driver/core/model_defaults.h"

#include <cstddef>
#include <cstring>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/field_parsers.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "platform/files/profile.h"

namespace {

// Chooses the branch of ReadKey that turns the file's text into a value. Kinds without a case of
// their own there go through GetPrivateProfileIntW, so a new numeric kind is read that way unless
// it gets a case. MakeBuiltIn only tells kText from the rest and stores builtIn as it stands,
// without the short or low-byte step.
enum Kind {
  kInt,         // the profile's decimal reading, stored with the field's width
  // 65535 in the file becomes -1, 65536 becomes 0 and 40000 becomes -25536; the sign then fills
  // the upper half of the field.
  kIntAsShort,  // the same, taken as a 16-bit signed value in a 32-bit field
  // 300 (0x12C) becomes 44 (0x2C), and -1 becomes 255.
  kIntLowByte,  // the low 8 bits of the value
  kNumber,      // a number field (hexadecimal allowed)
  kText,        // a quoted string, cut to the field
};

// Ties a data file key to a raw place in ModelDefaults. Fields are reached by offset and width
// instead of by member, so one pair of routines serves all the numeric sizes; offset and width
// must come from the same field, or a write spills into its neighbour. A new setting needs its
// field and a row here and no other code, because MakeBuiltIn and ReadModelDefaults both walk the
// whole table.
struct DefaultKey {
  // Section and key have to match the spelling used in the data files, as with ORIENTAION and
  // UDSouceOption. A name that does not match is simply not found, and the setting then keeps the
  // source block's value with no error.
  const char16_t* section;
  const char16_t* key;
  // Doubles as the identity of a row: ReadKey picks out the settings with special rules by
  // comparing offsets, which works as long as no two rows share a field.
  size_t offset;
  // GetField and SetField work with numeric widths of 1, 2 and 4. For kText this is the size of
  // the whole array, two bytes to a character, terminator included.
  size_t width;  // bytes
  Kind kind;
  // Used by MakeBuiltIn only; ReadKey takes its fallback from the source block instead. The 0 in
  // text rows is not read.
  LONG builtIn;
  // Must not be null in a kText row, since MakeBuiltIn measures its length. Numeric rows leave it
  // null.
  const char16_t* builtInText;
};

// Every UD key, in block order (the order of the reads changes nothing of
// the block: each key has its own field).
const DefaultKey kDefaultKeys[] = {
    {u"PAPER", u"UDfitpage", offsetof(ModelDefaults, UDfitpage), sizeof(ModelDefaults::UDfitpage), kInt, 0, nullptr},
    {u"PAPER", u"UDCoverPrint", offsetof(ModelDefaults, UDCoverPrint), sizeof(ModelDefaults::UDCoverPrint), kInt, 0, nullptr},
    {u"PAPER", u"UDSource_Cover", offsetof(ModelDefaults, UDSource_Cover), sizeof(ModelDefaults::UDSource_Cover), kInt, 1, nullptr},
    {u"PAPER", u"UDCoverPrintThick", offsetof(ModelDefaults, UDCoverPrintThick), sizeof(ModelDefaults::UDCoverPrintThick), kInt, 0, nullptr},
    {u"PAPER", u"UDDriverSetting_Pinfof", offsetof(ModelDefaults, UDDriverSetting_Pinfof), sizeof(ModelDefaults::UDDriverSetting_Pinfof), kInt, 1, nullptr},
    {u"ORIENTAION", u"UDOrientation", offsetof(ModelDefaults, UDOrientation), sizeof(ModelDefaults::UDOrientation), kInt, 1, nullptr},
    {u"ORIENTAION", u"UDPortDirect", offsetof(ModelDefaults, UDPortDirect), sizeof(ModelDefaults::UDPortDirect), kInt, 0, nullptr},
    {u"ORIENTAION", u"UDLandDirect", offsetof(ModelDefaults, UDLandDirect), sizeof(ModelDefaults::UDLandDirect), kInt, 0, nullptr},
    {u"ORIENTAION", u"UDLongEdge", offsetof(ModelDefaults, UDLongEdge), sizeof(ModelDefaults::UDLongEdge), kInt, 1, nullptr},
    {u"COPIES", u"UDCopies", offsetof(ModelDefaults, UDCopies), sizeof(ModelDefaults::UDCopies), kInt, 1, nullptr},
    {u"COPIES", u"UDwJobType", offsetof(ModelDefaults, UDwJobType), sizeof(ModelDefaults::UDwJobType), kInt, 0, nullptr},
    {u"COPIES", u"UDfCollate", offsetof(ModelDefaults, UDfCollate), sizeof(ModelDefaults::UDfCollate), kInt, 0, nullptr},
    {u"REQUESTEVERY", u"UDdwJobTypeOption", offsetof(ModelDefaults, UDdwJobTypeOption), sizeof(ModelDefaults::UDdwJobTypeOption), kInt, 1, nullptr},
    {u"OPTION", u"UDSouceOption", offsetof(ModelDefaults, UDSouceOption), sizeof(ModelDefaults::UDSouceOption), kInt, 0, nullptr},
    {u"OPTION", u"UDautotray", offsetof(ModelDefaults, UDautotray), sizeof(ModelDefaults::UDautotray), kInt, 1, nullptr},
    {u"OPTION", u"UDsizechk", offsetof(ModelDefaults, UDsizechk), sizeof(ModelDefaults::UDsizechk), kInt, 1, nullptr},
    {u"OPTION", u"UDDuplex", offsetof(ModelDefaults, UDDuplex), sizeof(ModelDefaults::UDDuplex), kInt, 0, nullptr},
    {u"OPTION", u"UDHdd", offsetof(ModelDefaults, UDHdd), sizeof(ModelDefaults::UDHdd), kInt, 0, nullptr},
    {u"OPTION", u"UDJobSpool", offsetof(ModelDefaults, UDJobSpool), sizeof(ModelDefaults::UDJobSpool), kInt, 0, nullptr},
    {u"OPTION", u"UDFinisher", offsetof(ModelDefaults, UDFinisher), sizeof(ModelDefaults::UDFinisher), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDdwFinishingMode", offsetof(ModelDefaults, UDdwFinishingMode), sizeof(ModelDefaults::UDdwFinishingMode), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDmultipage", offsetof(ModelDefaults, UDmultipage), sizeof(ModelDefaults::UDmultipage), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDdwPageBorder", offsetof(ModelDefaults, UDdwPageBorder), sizeof(ModelDefaults::UDdwPageBorder), kInt, 1, nullptr},
    {u"LAYOUTTYPE", u"UDmultiPort", offsetof(ModelDefaults, UDmultiPort), sizeof(ModelDefaults::UDmultiPort), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDmultiLand", offsetof(ModelDefaults, UDmultiLand), sizeof(ModelDefaults::UDmultiLand), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDdwSignature", offsetof(ModelDefaults, UDdwSignature), sizeof(ModelDefaults::UDdwSignature), kInt, -1, nullptr},
    {u"LAYOUTTYPE", u"UD2UP", offsetof(ModelDefaults, UD2UP), sizeof(ModelDefaults::UD2UP), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDRightToLeft", offsetof(ModelDefaults, UDRightToLeft), sizeof(ModelDefaults::UDRightToLeft), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDSyncOrderBooklet", offsetof(ModelDefaults, UDSyncOrderBooklet), sizeof(ModelDefaults::UDSyncOrderBooklet), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDReverseBooklet", offsetof(ModelDefaults, UDReverseBooklet), sizeof(ModelDefaults::UDReverseBooklet), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDEnlarge", offsetof(ModelDefaults, UDEnlarge), sizeof(ModelDefaults::UDEnlarge), kInt, 0, nullptr},
    {u"LAYOUTTYPE", u"UDRegistMarks", offsetof(ModelDefaults, UDRegistMarks), sizeof(ModelDefaults::UDRegistMarks), kInt, 1, nullptr},
    {u"LAYOUTTYPE", u"UDdwRegistColor", offsetof(ModelDefaults, UDdwRegistColor), sizeof(ModelDefaults::UDdwRegistColor), kNumber, 0xC0C0C0, nullptr},
    {u"LAYOUTTYPE", u"UDOverlap", offsetof(ModelDefaults, UDOverlap), sizeof(ModelDefaults::UDOverlap), kInt, 1, nullptr},
    {u"LAYOUTTYPE", u"UDOverlapWidth", offsetof(ModelDefaults, UDOverlapWidth), sizeof(ModelDefaults::UDOverlapWidth), kInt, 100, nullptr},
    {u"LAYOUTTYPE", u"UDCstmX", offsetof(ModelDefaults, UDCstmX), sizeof(ModelDefaults::UDCstmX), kInt, 2, nullptr},
    {u"LAYOUTTYPE", u"UDCstmY", offsetof(ModelDefaults, UDCstmY), sizeof(ModelDefaults::UDCstmY), kInt, 2, nullptr},
    {u"LAYOUTTYPE", u"UDDirectionPort", offsetof(ModelDefaults, UDDirectionPort), sizeof(ModelDefaults::UDDirectionPort), kInt, 1, nullptr},
    {u"LAYOUTTYPE", u"UDDirectionAuto", offsetof(ModelDefaults, UDDirectionAuto), sizeof(ModelDefaults::UDDirectionAuto), kInt, 1, nullptr},
    {u"ETC", u"UDdmScale", offsetof(ModelDefaults, UDdmScale), sizeof(ModelDefaults::UDdmScale), kInt, 100, nullptr},
    {u"ETC", u"UDBandArea_Nup", offsetof(ModelDefaults, UDBandArea_Nup), sizeof(ModelDefaults::UDBandArea_Nup), kInt, 0, nullptr},
    {u"ETC", u"UDBandArea_BookLet", offsetof(ModelDefaults, UDBandArea_BookLet), sizeof(ModelDefaults::UDBandArea_BookLet), kInt, 0, nullptr},
    {u"ETC", u"UDBandWidth_Nup", offsetof(ModelDefaults, UDBandWidth_Nup), sizeof(ModelDefaults::UDBandWidth_Nup), kNumber, 0, nullptr},
    {u"ETC", u"UDBandWidth_BookLet", offsetof(ModelDefaults, UDBandWidth_BookLet), sizeof(ModelDefaults::UDBandWidth_BookLet), kNumber, 0, nullptr},
    {u"FINISHING", u"UDOutputBin", offsetof(ModelDefaults, UDOutputBin), sizeof(ModelDefaults::UDOutputBin), kInt, 0, nullptr},
    {u"PROCESSMODE", u"UDColorProcessMode", offsetof(ModelDefaults, UDColorProcessMode), sizeof(ModelDefaults::UDColorProcessMode), kInt, 0, nullptr},
    {u"DUPLEX", u"UDdmDuplex", offsetof(ModelDefaults, UDdmDuplex), sizeof(ModelDefaults::UDdmDuplex), kInt, 1, nullptr},
    {u"COLORMODECOLOR", u"UDhalftone", offsetof(ModelDefaults, UDhalftone), sizeof(ModelDefaults::UDhalftone), kInt, 0, nullptr},
    {u"COLORMODECOLOR", u"UDcoloradjust", offsetof(ModelDefaults, UDcoloradjust), sizeof(ModelDefaults::UDcoloradjust), kInt, 0, nullptr},
    {u"COLORMODECOLOR", u"UDcoloradjustOpt", offsetof(ModelDefaults, UDcoloradjustOpt), sizeof(ModelDefaults::UDcoloradjustOpt), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDfOverPrint", offsetof(ModelDefaults, UDfOverPrint), sizeof(ModelDefaults::UDfOverPrint), kInt, 0, nullptr},
    {u"BLACKFINISH", u"UDBlackFinish", offsetof(ModelDefaults, UDBlackFinish), sizeof(ModelDefaults::UDBlackFinish), kInt, 1, nullptr},
    {u"APCOLOR", u"UDfColor", offsetof(ModelDefaults, UDfColor), sizeof(ModelDefaults::UDfColor), kInt, 1, nullptr},
    {u"RESOLUTION", u"UDPrintQuality", offsetof(ModelDefaults, UDPrintQuality), sizeof(ModelDefaults::UDPrintQuality), kInt, 1, nullptr},
    {u"IMAGEQUALITY", u"UDImageThinOut", offsetof(ModelDefaults, UDImageThinOut), sizeof(ModelDefaults::UDImageThinOut), kInt, -3, nullptr},
    {u"DETAILSETTING", u"UDfDriverExpand", offsetof(ModelDefaults, UDfDriverExpand), sizeof(ModelDefaults::UDfDriverExpand), kInt, 100, nullptr},
    {u"DETAILSETTING", u"UDRop_MultiColor", offsetof(ModelDefaults, UDRop_MultiColor), sizeof(ModelDefaults::UDRop_MultiColor), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDAlMatte", offsetof(ModelDefaults, UDAlMatte), sizeof(ModelDefaults::UDAlMatte), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDSpoolEMF", offsetof(ModelDefaults, UDSpoolEMF), sizeof(ModelDefaults::UDSpoolEMF), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDTIFF", offsetof(ModelDefaults, UDTIFF), sizeof(ModelDefaults::UDTIFF), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDAdjLine", offsetof(ModelDefaults, UDAdjLine), sizeof(ModelDefaults::UDAdjLine), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDAP_Collate", offsetof(ModelDefaults, UDAP_Collate), sizeof(ModelDefaults::UDAP_Collate), kInt, 0, nullptr},
    {u"FONT", u"UDOUTorBIT", offsetof(ModelDefaults, UDOUTorBIT), sizeof(ModelDefaults::UDOUTorBIT), kInt, 1, nullptr},
    {u"WATERMARK", u"UDwFontSize", offsetof(ModelDefaults, UDwFontSize), sizeof(ModelDefaults::UDwFontSize), kInt, 72, nullptr},
    {u"WATERMARK", u"UDwAngle", offsetof(ModelDefaults, UDwAngle), sizeof(ModelDefaults::UDwAngle), kInt, 45, nullptr},
    {u"WATERMARK", u"UDszFont", offsetof(ModelDefaults, UDszFont), sizeof(ModelDefaults::UDszFont), kText, 0, u"Arial"},
    {u"WATERMARK", u"UDlfWeight", offsetof(ModelDefaults, UDlfWeight), sizeof(ModelDefaults::UDlfWeight), kInt, 400, nullptr},
    {u"WATERMARK", u"UDlfItalic", offsetof(ModelDefaults, UDlfItalic), sizeof(ModelDefaults::UDlfItalic), kInt, 0, nullptr},
    {u"WATERMARK", u"UDdwColor", offsetof(ModelDefaults, UDdwColor), sizeof(ModelDefaults::UDdwColor), kNumber, 0xC0C0C0, nullptr},
    {u"WATERMARK", u"UDxOffset", offsetof(ModelDefaults, UDxOffset), sizeof(ModelDefaults::UDxOffset), kInt, 0, nullptr},
    {u"WATERMARK", u"UDyOffset", offsetof(ModelDefaults, UDyOffset), sizeof(ModelDefaults::UDyOffset), kInt, 0, nullptr},
    {u"WATERMARK", u"UDBasePos", offsetof(ModelDefaults, UDBasePos), sizeof(ModelDefaults::UDBasePos), kInt, 3, nullptr},
    {u"WATERMARK", u"UDTrim", offsetof(ModelDefaults, UDTrim), sizeof(ModelDefaults::UDTrim), kInt, 0, nullptr},
    {u"WATERMARK", u"UDWM_XOffset", offsetof(ModelDefaults, UDWM_XOffset), sizeof(ModelDefaults::UDWM_XOffset), kInt, 118, nullptr},
    {u"WATERMARK", u"UDWM_YOffset", offsetof(ModelDefaults, UDWM_YOffset), sizeof(ModelDefaults::UDWM_YOffset), kInt, 118, nullptr},
    {u"PCENV", u"UDDocContents", offsetof(ModelDefaults, UDDocContents), sizeof(ModelDefaults::UDDocContents), kInt, 0, nullptr},
    {u"PCENV", u"UDEnvWarningDlg", offsetof(ModelDefaults, UDEnvWarningDlg), sizeof(ModelDefaults::UDEnvWarningDlg), kInt, 0, nullptr},
    {u"PCENV", u"UDFreeHdd_General32", offsetof(ModelDefaults, UDFreeHdd_General32), sizeof(ModelDefaults::UDFreeHdd_General32), kInt, 0, nullptr},
    {u"PCENV", u"UDFreeMem_General32", offsetof(ModelDefaults, UDFreeMem_General32), sizeof(ModelDefaults::UDFreeMem_General32), kInt, 0, nullptr},
    {u"PCENV", u"UDFreeGdi_General32", offsetof(ModelDefaults, UDFreeGdi_General32), sizeof(ModelDefaults::UDFreeGdi_General32), kInt, 0, nullptr},
    {u"PCENV", u"UDFreeHdd_DTP32", offsetof(ModelDefaults, UDFreeHdd_DTP32), sizeof(ModelDefaults::UDFreeHdd_DTP32), kInt, 0, nullptr},
    {u"PCENV", u"UDFreeMem_DTP32", offsetof(ModelDefaults, UDFreeMem_DTP32), sizeof(ModelDefaults::UDFreeMem_DTP32), kInt, 0, nullptr},
    {u"PCENV", u"UDFreeGdi_DTP32", offsetof(ModelDefaults, UDFreeGdi_DTP32), sizeof(ModelDefaults::UDFreeGdi_DTP32), kInt, 0, nullptr},
    {u"PCENV", u"UDEnableEnv", offsetof(ModelDefaults, UDEnableEnv), sizeof(ModelDefaults::UDEnableEnv), kInt, 0, nullptr},
    {u"ETC", u"UDTonerSave", offsetof(ModelDefaults, UDTonerSave), sizeof(ModelDefaults::UDTonerSave), kInt, 0, nullptr},
    {u"COLORMODE", u"UDColorDarkness", offsetof(ModelDefaults, UDColorDarkness), sizeof(ModelDefaults::UDColorDarkness), kInt, 0, nullptr},
    {u"COLORMODE", u"UDColorContrast", offsetof(ModelDefaults, UDColorContrast), sizeof(ModelDefaults::UDColorContrast), kInt, 0, nullptr},
    {u"COLORMODE", u"UDDarkness", offsetof(ModelDefaults, UDDarkness), sizeof(ModelDefaults::UDDarkness), kInt, 0, nullptr},
    {u"COLORMODE", u"UDContrast", offsetof(ModelDefaults, UDContrast), sizeof(ModelDefaults::UDContrast), kInt, 0, nullptr},
    {u"ORIENTAION", u"UDMPFisManual", offsetof(ModelDefaults, UDMPFisManual), sizeof(ModelDefaults::UDMPFisManual), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDMaintenanceCycle", offsetof(ModelDefaults, UDMaintenanceCycle), sizeof(ModelDefaults::UDMaintenanceCycle), kInt, 0, nullptr},
    {u"RESOLUTION", u"UDUiQuality", offsetof(ModelDefaults, UDUiQuality), sizeof(ModelDefaults::UDUiQuality), kInt, -3, nullptr},
    {u"FONT", u"UDUsePrinterFont", offsetof(ModelDefaults, UDUsePrinterFont), sizeof(ModelDefaults::UDUsePrinterFont), kInt, 1, nullptr},
    {u"DETAILSETTING", u"UDCMYDensity", offsetof(ModelDefaults, UDCMYDensity), sizeof(ModelDefaults::UDCMYDensity), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDPaperCut", offsetof(ModelDefaults, UDPaperCut), sizeof(ModelDefaults::UDPaperCut), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_PrtMode", offsetof(ModelDefaults, UDSLP_PrtMode), sizeof(ModelDefaults::UDSLP_PrtMode), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_AdjMode", offsetof(ModelDefaults, UDSLP_AdjMode), sizeof(ModelDefaults::UDSLP_AdjMode), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Start", offsetof(ModelDefaults, UDSLP_Start), sizeof(ModelDefaults::UDSLP_Start), kInt, 50000, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Cut", offsetof(ModelDefaults, UDSLP_Cut), sizeof(ModelDefaults::UDSLP_Cut), kInt, 50000, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Margin", offsetof(ModelDefaults, UDSLP_Margin), sizeof(ModelDefaults::UDSLP_Margin), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Cut_Disabled", offsetof(ModelDefaults, UDSLP_Cut_Disabled), sizeof(ModelDefaults::UDSLP_Cut_Disabled), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_CutFly", offsetof(ModelDefaults, UDSLP_CutFly), sizeof(ModelDefaults::UDSLP_CutFly), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_PrtRgnOFF", offsetof(ModelDefaults, UDSLP_PrtRgnOFF), sizeof(ModelDefaults::UDSLP_PrtRgnOFF), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProColorMode", offsetof(ModelDefaults, UDGProColorMode), sizeof(ModelDefaults::UDGProColorMode), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProInRGBProf", offsetof(ModelDefaults, UDGProInRGBProf), sizeof(ModelDefaults::UDGProInRGBProf), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProInCMYKProf", offsetof(ModelDefaults, UDGProInCMYKProf), sizeof(ModelDefaults::UDGProInCMYKProf), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProOutProfile", offsetof(ModelDefaults, UDGProOutProfile), sizeof(ModelDefaults::UDGProOutProfile), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProRndrIntent", offsetof(ModelDefaults, UDGProRndrIntent), sizeof(ModelDefaults::UDGProRndrIntent), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProPrecision", offsetof(ModelDefaults, UDGProPrecision), sizeof(ModelDefaults::UDGProPrecision), kInt, 0, nullptr},
    {u"COLORMATCHING", u"UDGProBlackMode", offsetof(ModelDefaults, UDGProBlackMode), sizeof(ModelDefaults::UDGProBlackMode), kInt, 0, nullptr},
    {u"FINISHING", u"UDfPunchUnit", offsetof(ModelDefaults, UDfPunchUnit), sizeof(ModelDefaults::UDfPunchUnit), kInt, 0, nullptr},
    {u"FINISHING", u"UDfPosition", offsetof(ModelDefaults, UDfPosition), sizeof(ModelDefaults::UDfPosition), kInt, 4, nullptr},
    {u"FINISHING", u"UDfStaplePos", offsetof(ModelDefaults, UDfStaplePos), sizeof(ModelDefaults::UDfStaplePos), kInt, 0, nullptr},
    {u"FINISHING", u"UDfPunchHole", offsetof(ModelDefaults, UDfPunchHole), sizeof(ModelDefaults::UDfPunchHole), kInt, 0, nullptr},
    {u"COLORMODE", u"UDColorTabPosition", offsetof(ModelDefaults, UDColorTabPosition), sizeof(ModelDefaults::UDColorTabPosition), kInt, 0, nullptr},
    {u"RESOLUTION", u"UDDepth", offsetof(ModelDefaults, UDDepth), sizeof(ModelDefaults::UDDepth), kInt, 5, nullptr},
    {u"COLORMODE", u"UDColorImageSmooth", offsetof(ModelDefaults, UDColorImageSmooth), sizeof(ModelDefaults::UDColorImageSmooth), kIntLowByte, 0, nullptr},
    {u"ETC", u"UDScaleField", offsetof(ModelDefaults, UDScaleField), sizeof(ModelDefaults::UDScaleField), kInt, 1, nullptr},
    {u"COLORMATCHING", u"UDGProTxeGraBlack", offsetof(ModelDefaults, UDGProTxeGraBlack), sizeof(ModelDefaults::UDGProTxeGraBlack), kInt, 1, nullptr},
    {u"DETAILSETTING", u"UDUseOffset", offsetof(ModelDefaults, UDUseOffset), sizeof(ModelDefaults::UDUseOffset), kIntAsShort, 0, nullptr},
    {u"DETAILSETTING", u"UDOffsetX", offsetof(ModelDefaults, UDOffsetX), sizeof(ModelDefaults::UDOffsetX), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDOffsetY", offsetof(ModelDefaults, UDOffsetY), sizeof(ModelDefaults::UDOffsetY), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDShowAPQuality", offsetof(ModelDefaults, UDShowAPQuality), sizeof(ModelDefaults::UDShowAPQuality), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDAPQuality", offsetof(ModelDefaults, UDAPQuality), sizeof(ModelDefaults::UDAPQuality), kInt, 0, nullptr},
    {u"OPTION", u"UDHideDuplex", offsetof(ModelDefaults, UDHideDuplex), sizeof(ModelDefaults::UDHideDuplex), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode", offsetof(ModelDefaults, UDValCode), sizeof(ModelDefaults::UDValCode), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_del", offsetof(ModelDefaults, UDValCode_del), sizeof(ModelDefaults::UDValCode_del), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_custom1", offsetof(ModelDefaults, UDValCode_custom1), sizeof(ModelDefaults::UDValCode_custom1), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_custom2", offsetof(ModelDefaults, UDValCode_custom2), sizeof(ModelDefaults::UDValCode_custom2), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_custom3", offsetof(ModelDefaults, UDValCode_custom3), sizeof(ModelDefaults::UDValCode_custom3), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_density", offsetof(ModelDefaults, UDValCode_density), sizeof(ModelDefaults::UDValCode_density), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_regions", offsetof(ModelDefaults, UDValCode_regions), sizeof(ModelDefaults::UDValCode_regions), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_off_lev", offsetof(ModelDefaults, UDValCode_off_lev), sizeof(ModelDefaults::UDValCode_off_lev), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_Lite", offsetof(ModelDefaults, UDValCode_Lite), sizeof(ModelDefaults::UDValCode_Lite), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_Access", offsetof(ModelDefaults, UDValCode_Access), sizeof(ModelDefaults::UDValCode_Access), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_Type", offsetof(ModelDefaults, UDValCode_Type), sizeof(ModelDefaults::UDValCode_Type), kInt, 0, nullptr},
    {u"VALCODE", u"UDValCode_Pass", offsetof(ModelDefaults, UDValCode_Pass), sizeof(ModelDefaults::UDValCode_Pass), kText, 0, u""},
    {u"WATERMARK", u"UDJobInfo", offsetof(ModelDefaults, UDJobInfo), sizeof(ModelDefaults::UDJobInfo), kInt, 0, nullptr},
    {u"ETC", u"UDSuperColor", offsetof(ModelDefaults, UDSuperColor), sizeof(ModelDefaults::UDSuperColor), kInt, 0, nullptr},
    {u"COLORMODE", u"UDColorDensity", offsetof(ModelDefaults, UDColorDensity), sizeof(ModelDefaults::UDColorDensity), kInt, 0, nullptr},
    {u"FONT", u"UDbDisableFontAlias", offsetof(ModelDefaults, UDbDisableFontAlias), sizeof(ModelDefaults::UDbDisableFontAlias), kInt, 0, nullptr},
    {u"BLACKFINISH", u"UDAutoColorBkMode", offsetof(ModelDefaults, UDAutoColorBkMode), sizeof(ModelDefaults::UDAutoColorBkMode), kInt, 1, nullptr},
    {u"DETAILSETTING", u"UDPatternSize", offsetof(ModelDefaults, UDPatternSize), sizeof(ModelDefaults::UDPatternSize), kInt, 1, nullptr},
    {u"COLORMODE", u"UDMonoStupDlg", offsetof(ModelDefaults, UDMonoStupDlg), sizeof(ModelDefaults::UDMonoStupDlg), kInt, 0, nullptr},
    {u"CUSTOMSIZE", u"UDCustomSizeMaxNum", offsetof(ModelDefaults, UDCustomSizeMaxNum), sizeof(ModelDefaults::UDCustomSizeMaxNum), kInt, 32, nullptr},
    {u"BLACKFINISH", u"UDPopBlkGen", offsetof(ModelDefaults, UDPopBlkGen), sizeof(ModelDefaults::UDPopBlkGen), kInt, 0, nullptr},
    {u"COPIES", u"UDCriptJobOnly", offsetof(ModelDefaults, UDCriptJobOnly), sizeof(ModelDefaults::UDCriptJobOnly), kInt, 0, nullptr},
    {u"UserAuth", u"UDUA_UseWinLogin", offsetof(ModelDefaults, UDUA_UseWinLogin), sizeof(ModelDefaults::UDUA_UseWinLogin), kInt, 0, nullptr},
    {u"UserAuth", u"UDUA_Guest", offsetof(ModelDefaults, UDUA_Guest), sizeof(ModelDefaults::UDUA_Guest), kInt, 0, nullptr},
    {u"UserAuth", u"UDUA_SaveUserInfo", offsetof(ModelDefaults, UDUA_SaveUserInfo), sizeof(ModelDefaults::UDUA_SaveUserInfo), kInt, 0, nullptr},
    {u"USERFREESIZE", u"UDFinisherMinSizeX", offsetof(ModelDefaults, UDFinisherMinSizeX), sizeof(ModelDefaults::UDFinisherMinSizeX), kInt, 762, nullptr},
    {u"USERFREESIZE", u"UDFinisherMinSizeY", offsetof(ModelDefaults, UDFinisherMinSizeY), sizeof(ModelDefaults::UDFinisherMinSizeY), kInt, 1200, nullptr},
    {u"USERFREESIZE", u"UDFinisherMaxSizeX", offsetof(ModelDefaults, UDFinisherMaxSizeX), sizeof(ModelDefaults::UDFinisherMaxSizeX), kInt, 3048, nullptr},
    {u"USERFREESIZE", u"UDFinisherMaxSizeY", offsetof(ModelDefaults, UDFinisherMaxSizeY), sizeof(ModelDefaults::UDFinisherMaxSizeY), kInt, 12000, nullptr},
    {u"OPTION", u"UDHideHDD", offsetof(ModelDefaults, UDHideHDD), sizeof(ModelDefaults::UDHideHDD), kInt, 0, nullptr},
    {u"CUSTOMSIZE", u"UDNTrapp", offsetof(ModelDefaults, UDNTrapp), sizeof(ModelDefaults::UDNTrapp), kInt, 0, nullptr},
    {u"COPIES", u"UDdmCollate", offsetof(ModelDefaults, UDdmCollate), sizeof(ModelDefaults::UDdmCollate), kInt, 0, nullptr},
    {u"COPIES", u"UDCollateStyle", offsetof(ModelDefaults, UDCollateStyle), sizeof(ModelDefaults::UDCollateStyle), kInt, 0, nullptr},
    {u"WATERMARK", u"UDFixWMK", offsetof(ModelDefaults, UDFixWMK), sizeof(ModelDefaults::UDFixWMK), kInt, 0, nullptr},
    {u"ETC", u"UDICMMethod", offsetof(ModelDefaults, UDICMMethod), sizeof(ModelDefaults::UDICMMethod), kInt, 0, nullptr},
    {u"ETC", u"UDICMIntent", offsetof(ModelDefaults, UDICMIntent), sizeof(ModelDefaults::UDICMIntent), kInt, 0, nullptr},
    {u"ETC", u"UDMonoRender", offsetof(ModelDefaults, UDMonoRender), sizeof(ModelDefaults::UDMonoRender), kInt, 5, nullptr},
    {u"ETC", u"UDBitmapDRTRender", offsetof(ModelDefaults, UDBitmapDRTRender), sizeof(ModelDefaults::UDBitmapDRTRender), kInt, 3, nullptr},
    {u"ETC", u"UDBitmapIDX1Render", offsetof(ModelDefaults, UDBitmapIDX1Render), sizeof(ModelDefaults::UDBitmapIDX1Render), kInt, 3, nullptr},
    {u"ETC", u"UDBitmapIDX4Render", offsetof(ModelDefaults, UDBitmapIDX4Render), sizeof(ModelDefaults::UDBitmapIDX4Render), kInt, 3, nullptr},
    {u"ETC", u"UDBitmapIDX8Render", offsetof(ModelDefaults, UDBitmapIDX8Render), sizeof(ModelDefaults::UDBitmapIDX8Render), kInt, 3, nullptr},
    {u"ETC", u"UDGraphicsRender", offsetof(ModelDefaults, UDGraphicsRender), sizeof(ModelDefaults::UDGraphicsRender), kInt, 3, nullptr},
    {u"ETC", u"UDTextRender", offsetof(ModelDefaults, UDTextRender), sizeof(ModelDefaults::UDTextRender), kInt, 3, nullptr},
    {u"OPTION", u"UDHideFinisher", offsetof(ModelDefaults, UDHideFinisher), sizeof(ModelDefaults::UDHideFinisher), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDDispTypeSLP", offsetof(ModelDefaults, UDDispTypeSLP), sizeof(ModelDefaults::UDDispTypeSLP), kInt, 0, nullptr},
    {u"PRINTERPREVIEW", u"UDPreview", offsetof(ModelDefaults, UDPreview), sizeof(ModelDefaults::UDPreview), kIntAsShort, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Start_UI", offsetof(ModelDefaults, UDSLP_Start_UI), sizeof(ModelDefaults::UDSLP_Start_UI), kIntAsShort, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Cut_UI", offsetof(ModelDefaults, UDSLP_Cut_UI), sizeof(ModelDefaults::UDSLP_Cut_UI), kIntAsShort, 0, nullptr},
    {u"OPTION", u"UDsizechk_MPT", offsetof(ModelDefaults, UDsizechk_MPT), sizeof(ModelDefaults::UDsizechk_MPT), kInt, -1, nullptr},
    {u"TONERSAVE", u"UDbTonerSave_100", offsetof(ModelDefaults, UDbTonerSave_100), sizeof(ModelDefaults::UDbTonerSave_100), kIntAsShort, 0, nullptr},
    {u"TONERSAVE", u"UDsTonerSaveItem", offsetof(ModelDefaults, UDsTonerSaveItem), sizeof(ModelDefaults::UDsTonerSaveItem), kInt, -1, nullptr},
    {u"OPTION", u"UDTrayNum", offsetof(ModelDefaults, UDTrayNum), sizeof(ModelDefaults::UDTrayNum), kInt, 0, nullptr},
    {u"DETAILSETTING", u"UDBlackLetter", offsetof(ModelDefaults, UDBlackLetter), sizeof(ModelDefaults::UDBlackLetter), kInt, 0, nullptr},
    {u"OPTION", u"UDICPrint_Name", offsetof(ModelDefaults, UDICPrint_Name), sizeof(ModelDefaults::UDICPrint_Name), kIntAsShort, 0, nullptr},
    {u"OPTION", u"UDNoRePrint", offsetof(ModelDefaults, UDNoRePrint), sizeof(ModelDefaults::UDNoRePrint), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_CutMode", offsetof(ModelDefaults, UDSLP_CutMode), sizeof(ModelDefaults::UDSLP_CutMode), kInt, 0, nullptr},
    {u"SUPERLONGPAPER", u"UDSLP_Disable", offsetof(ModelDefaults, UDSLP_Disable), sizeof(ModelDefaults::UDSLP_Disable), kInt, 0, nullptr},
    {u"OPTION", u"UDCardAuth", offsetof(ModelDefaults, UDCardAuth), sizeof(ModelDefaults::UDCardAuth), kInt, 0, nullptr},
    {u"REDONBLACKMODE", u"UDRedOnBlackStupDlg", offsetof(ModelDefaults, UDRedOnBlackStupDlg), sizeof(ModelDefaults::UDRedOnBlackStupDlg), kInt, 0, nullptr},
    {u"ETC", u"UDTrue_K_Save", offsetof(ModelDefaults, UDTrue_K_Save), sizeof(ModelDefaults::UDTrue_K_Save), kInt, 0, nullptr},
    {u"ETC", u"UDK_RGB_LimitColor", offsetof(ModelDefaults, UDK_RGB_LimitColor), sizeof(ModelDefaults::UDK_RGB_LimitColor), kNumber, 0x151515, nullptr},
    {u"ETC", u"UDK_RGB_LimitMono", offsetof(ModelDefaults, UDK_RGB_LimitMono), sizeof(ModelDefaults::UDK_RGB_LimitMono), kNumber, 0x151515, nullptr},
    {u"ETC", u"UDK_RGB_ThresholdColor", offsetof(ModelDefaults, UDK_RGB_ThresholdColor), sizeof(ModelDefaults::UDK_RGB_ThresholdColor), kNumber, 0x0A0A0A, nullptr},
    {u"ETC", u"UDK_RGB_ThresholdMono", offsetof(ModelDefaults, UDK_RGB_ThresholdMono), sizeof(ModelDefaults::UDK_RGB_ThresholdMono), kNumber, 0x0A0A0A, nullptr},
    {u"ETC", u"UDK_RGB_DensityColor", offsetof(ModelDefaults, UDK_RGB_DensityColor), sizeof(ModelDefaults::UDK_RGB_DensityColor), kNumber, 0x0A0A0A, nullptr},
    {u"ETC", u"UDK_RGB_DensityMono", offsetof(ModelDefaults, UDK_RGB_DensityMono), sizeof(ModelDefaults::UDK_RGB_DensityMono), kNumber, 0x0A0A0A, nullptr},
    {u"ETC", u"UDTonerSaveValueColor", offsetof(ModelDefaults, UDTonerSaveValueColor), sizeof(ModelDefaults::UDTonerSaveValueColor), kInt, 30, nullptr},
    {u"ETC", u"UDTonerSaveValueMono", offsetof(ModelDefaults, UDTonerSaveValueMono), sizeof(ModelDefaults::UDTonerSaveValueMono), kInt, 30, nullptr},
    {u"ETC", u"UDbMonoTonerSave", offsetof(ModelDefaults, UDbMonoTonerSave), sizeof(ModelDefaults::UDbMonoTonerSave), kIntAsShort, 0, nullptr},
};

// Reads a numeric field as a signed 32-bit value, put together byte by byte with the lowest first,
// so it needs no alignment and mirrors SetField. A value beyond the field's signed range does not
// come back as it went in: 50000 put in a 2-byte field is stored as the bytes 50 C3 and reads as
// -15536.
LONG GetField(const ModelDefaults& b, const DefaultKey& k) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&b) + k.offset;
  switch (k.width) {
    // The signed casts extend the sign in the narrow widths, so a stored -1 or -3 is still
    // negative when ReadKey hands it on as the fallback for a missing key.
    case 1: return static_cast<int8_t>(p[0]);
    case 2: return static_cast<int16_t>(p[0] | (p[1] << 8));
    // Takes four bytes for every width other than 1 or 2. That includes text fields, for which
    // ReadKey also makes this call and then ignores the number. The top byte is widened to DWORD
    // because shifting it by 24 as an int could run into the sign bit.
    default: return static_cast<LONG>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24));
  }
}

// Stores the low bytes of the value, lowest first, and drops the higher bytes that do not fit.
// 0xC0C0C0 in a 4-byte field becomes C0 C0 C0 00; -1 fills a field of 1, 2 or 4 bytes with FF.
void SetField(ModelDefaults& b, const DefaultKey& k, LONG v) {
  BYTE* p = reinterpret_cast<BYTE*>(&b) + k.offset;
  // The limit of 4 keeps the shift count below 32. In a field wider than that, the bytes behind
  // the fourth stay as they were.
  for (size_t i = 0; i < k.width && i < 4; ++i) p[i] = static_cast<BYTE>(static_cast<DWORD>(v) >> (8 * i));
}

// Stores text as 16-bit units, low byte first, cut so that one unit is left for the terminator. In
// a 10-byte field max is 10 / 2 - 1 = 4, so "Arial" would be kept as "Aria". The width must be at
// least 2, because max is unsigned and would wrap below that. With length 0 the text pointer is
// not used, so it may be null.
void SetText(ModelDefaults& b, const DefaultKey& k, const WCHAR* text, size_t length) {
  BYTE* p = reinterpret_cast<BYTE*>(&b) + k.offset;
  // Clearing the whole field first supplies the terminator, which the loop does not write, and
  // removes the tail of a longer text stored there before.
  std::memset(p, 0, k.width);
  const size_t max = k.width / 2 - 1;
  for (size_t i = 0; i < length && i < max; ++i) {
    p[2 * i] = static_cast<BYTE>(text[i]);
    p[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
}

// Carries raw bytes from one block to the same place in another, without conversion. The caller
// must keep offset plus n within ModelDefaults, and the two ranges must not overlap, since memcpy
// does not allow it.
void CopyBytes(ModelDefaults& to, const ModelDefaults& from, size_t offset, size_t n) {
  std::memcpy(reinterpret_cast<BYTE*>(&to) + offset, reinterpret_cast<const BYTE*>(&from) + offset, n);
}

// (v x 2540 + 1500) / 3000: 1/300 inch to 0.1 mm.
SHORT DotsToTenthMm(LONG v) { return static_cast<SHORT>((v * 2540 + 1500) / 3000); }

// The paper row of a paper id in the model's list, or null.
const PaperRow* RowOfPaper(const ModelCaps& caps, WORD paper) {
  // The lookup takes two steps: the id gives a position in the model's own list, and the entry at
  // that position gives a row of the common paper table. Each step is checked against its range,
  // so an id the model does not list, or a row number past the table, ends in null.
  LONG index = FindPaperSizeIndex(&caps, paper);
  if (index < 0 || index >= caps.papers.count.get()) return nullptr;
  DWORD row = caps.papers.rows[index].get();
  // The pointer leads into the common table itself and is not a copy, so it must not be kept
  // beyond FreeModelTable.
  return row < kMaxPapers ? &CommonPaperRows()[row] : nullptr;
}

// Settles one setting of the block. A missing key takes what the source block holds in the same
// field, and the adjustments that follow the reading apply to such an inherited number as well as
// to one from the file.
void ReadKey(ModelDefaults& block, const ModelDefaults& source, const DefaultKey& k, const std::u16string& file,
             int pass) {
  std::u16string text;
  // For text and number fields, presence alone decides between file and source: a key that is
  // there settles the value even when its text parses to nothing, and only an absent key falls
  // back.
  const bool present = ReadFileKey(file, k.section, k.key, text);
  LONG value = GetField(source, k);
  switch (k.kind) {
    case kText:
      if (!present) {
        // Copies the full width, terminator and padding included, so the inherited text matches
        // the source byte for byte.
        CopyBytes(block, source, k.offset, k.width);
        return;
      } else {
        // The parser works through a movable pointer to writable characters, which buf provides.
        // buf has to stay in scope until SetText has run, because s may point into it.
        ValueBuffer buf(text);
        LPWSTR c = buf.text;
        size_t length = 0;
        LPWSTR s = ParseQuotedStringField(&c, &length);
        // A null result from the parser is treated as length 0 and leaves the field empty. The
        // source's text is not brought back in that case, because the key was present.
        SetText(block, k, s, s ? length : 0);
      }
      return;
    case kNumber:
      if (present) {
        ValueBuffer buf(text);
        LPWSTR c = buf.text;
        // The parsed number stands even when it is 0; the value taken from the source above is
        // overwritten. UDdwColor and UDdwRegistColor are of this kind, which lets a file give them
        // in hexadecimal.
        value = static_cast<LONG>(ParseNumberField(&c));
      }
      break;
    default:
      // The profile call reads the key from the file again instead of using text, with the
      // inherited value as its default. It returns a UINT, and the cast turns 0xFFFFFFFF back into
      // a setting of -1.
      if (present) value = static_cast<LONG>(GetPrivateProfileIntW(k.section, k.key, value, file.c_str()));
      if (k.kind == kIntAsShort) value = static_cast<SHORT>(value);
      // The mask also undoes GetField's sign extension of an inherited value: a single stored byte
      // of 0xFF arrives as -1 and leaves as 255.
      if (k.kind == kIntLowByte) value &= 0xFF;
      break;
  }
  // Both special rules stand after the switch so that they also catch numbers that came from the
  // source block.
  if (k.offset == offsetof(ModelDefaults, UDwJobType)) value = 0;  // always 0, whatever the file says
  // In the custom file's pass this setting is stored turned round: 1 goes in as 0, and any other
  // number goes in as 1. A missing key is no exception, so a 0 inherited from the source becomes
  // 1. In other passes the value is stored as read.
  if (k.offset == offsetof(ModelDefaults, UDSpoolEMF) && pass == kCustomFilePass) value = value != 1 ? 1 : 0;
  SetField(block, k, value);
}

// Builds a block without touching any file. The memset has to come first: fields that no table row
// covers, such as the model name, the paper sizes and the passCopy fields, get no value in the
// loop and would otherwise be left undefined. Here they are 0.
ModelDefaults MakeBuiltIn() {
  ModelDefaults b;
  std::memset(&b, 0, sizeof b);
  for (const DefaultKey& k : kDefaultKeys) {
    if (k.kind == kText)
      SetText(b, k, k.builtInText, std::char_traits<char16_t>::length(k.builtInText));
    else
      SetField(b, k, k.builtIn);
  }
  return b;
}

}  // namespace

// The block is made on the first call and shared by later ones; C++ initialises a local static
// once even when threads arrive together. The result is a reference to that one block, so a caller
// that needs different values has to work on a copy.
const ModelDefaults& BuiltInModelDefaults() {
  static const ModelDefaults b = MakeBuiltIn();
  return b;
}

// Rebuilds entry.defaults from one file on top of source. entry.caps and the common paper table
// must be filled beforehand, because the paper and cover source fields are looked up in them;
// entry.caps itself is not changed. The order inside matters as well: the default paper's size and
// the table's settings are both used again further down. The pass number affects only UDSpoolEMF,
// through ReadKey.
void ReadModelDefaults(ModelEntry& entry, LPCWSTR model, const std::u16string& file, const ModelDefaults& source,
                       int pass) {
  ModelDefaults& b = entry.defaults;
  const ModelCaps& caps = entry.caps;
  b.modelName.set(model, 127);

  // The default paper: the list entry at "PaperOrder", its size again from
  // its row (A4 one dot taller, as the printers measure it).
  DWORD order = caps.papers.defaultIndex.get();
  // The index is compared with the count before it is used, so a default outside the list gives
  // paper id 0 and not a read past the rows. With 12 papers, index 11 is the last one accepted.
  WORD paper = order < caps.papers.count.get() ? GetPaperSizeId(&caps, static_cast<LONG>(order)) : 0;
  b.defaultPaperId.set(paper);
  // Id 0 means that there is no default paper: the lookup is skipped, and width and height below
  // become 0. An id for which no row is found ends the same way.
  const PaperRow* row = paper ? RowOfPaper(caps, paper) : nullptr;
  // A row width of 2480 dots gives (2480 x 2540 + 1500) / 3000 = 2100, which is 210.0 mm.
  b.defaultPaperWidth.set(row ? DotsToTenthMm(row->width.get()) : 0);
  // Paper id 9 is A4 in the Windows paper numbers. The extra dot decides the result there: 3507
  // dots would give 2969, while 3508 give 2970, the nominal 297.0 mm. The dot is added only to the
  // figure stored here, and the shared row keeps its height.
  b.defaultPaperHeight.set(row ? DotsToTenthMm(row->height.get() + (paper == 9 ? 1 : 0)) : 0);

  // Any step that uses a UD setting from the block has to stay below this loop, as the cover
  // source lookup does; above it the block still holds its earlier contents.
  for (const DefaultKey& k : kDefaultKeys) ReadKey(b, source, k, file, pass);

  // The shared data file's predefined watermarks go into the machine INI.
  std::u16string shared;
  {
    WCHAR name[kValueChars];
    // FALSE asks for the name without a folder, and DriverFilePath then makes the path from it. A
    // missing item has length 0, which leaves shared empty, so the import is skipped.
    if (ReadDriverDataString(u"Common", u"InitDataFile3", name, kValueChars, FALSE)) shared = DriverFilePath(name);
  }
  if (!shared.empty()) {
    // A missing numDefine reads as 0, and a negative one, which the call returns as a large UINT,
    // becomes negative again in the cast; neither starts an import. This step does not look at the
    // pass, so it runs on every call of this method.
    INT count = static_cast<INT>(GetPrivateProfileIntW(u"WatermarkList", u"numDefine", 0, shared.c_str()));
    if (count > 0) ImportDataFileWatermarks(shared.c_str(), count);
  }

  // UDSource_Cover is resolved to a source id through the model's capability record, using the
  // value the loop has just stored. The block keeps both the setting and the id, the latter cut to
  // 16 bits.
  b.coverSourceId.set(static_cast<SHORT>(GetPaperSourceId(&caps, b.UDSource_Cover.get())));
  // A model whose list has no usable row for paper id 278 gets the default paper's size instead,
  // and that is 0 if there is no default paper either. The long paper's height is converted as it
  // stands, without the dot added for A4.
  const PaperRow* longPaper = RowOfPaper(caps, 278);
  b.longPaperWidth.set(longPaper ? DotsToTenthMm(longPaper->width.get()) : b.defaultPaperWidth.get());
  b.longPaperHeight.set(longPaper ? DotsToTenthMm(longPaper->height.get()) : b.defaultPaperHeight.get());
  // One value carries two bytes: bits 0 to 7 go to compressionSupported and bits 8 to 15 to
  // compressionLevel, so 0x0302 gives 2 and 3. Higher bits are dropped. It is asked for by model
  // name, so neither `file` nor the source block has a say in it.
  DWORD compression = ReadCompressionCap(model);
  b.compressionSupported.set(static_cast<SHORT>(compression & 0xFF));
  b.compressionLevel.set(static_cast<SHORT>((compression >> 8) & 0xFF));
  // Decided by IsLetterCountry at the moment of this read, not by a key, so the block holds the
  // answer of that time until it is built again.
  b.letterCountry.set(IsLetterCountry() ? 1 : 0);
  b.zero2580.set(0);

  // No table row feeds the passCopy fields, so they are handed on from the source unchanged;
  // without these copies they would keep what the block held before the call. With the built-in
  // block as the source they are 0. The sizes written as plain numbers are byte counts and must
  // follow any change to the layout of ModelDefaults.
  CopyBytes(b, source, offsetof(ModelDefaults, passCopy310), 4);
  CopyBytes(b, source, offsetof(ModelDefaults, passCopy450), 2);
  CopyBytes(b, source, offsetof(ModelDefaults, passCopyText452), sizeof b.passCopyText452);
  CopyBytes(b, source, offsetof(ModelDefaults, passCopy612), 4);
  CopyBytes(b, source, offsetof(ModelDefaults, passCopy404), 8);
  CopyBytes(b, source, offsetof(ModelDefaults, passCopy572), 2);
}
