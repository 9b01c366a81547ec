/*
 * Turns the raw bytes of a DEVMODE into readable text, driven by one static table that gives each
 * listed member its name, byte offset, byte size and kind. A caller takes the table and its length
 * from DevmodeFields, walks it, and hands an entry together with the start of the record to
 * FormatDevmodeField. The kind alone decides how the bytes are read: texts, byte blocks and hidden
 * fields return from their own branch, while numeric kinds go on to a shared loop that steps
 * through the field by the width from Width. Nothing here changes the record or keeps state
 * between calls.
 */
#include "driver/core/devmode_fields.h"

#include <cstdio>

#include "driver/core/devmode.h"

namespace {

// Builds one entry from a member. Offset and size come from the struct itself, so moving or
// resizing a member needs no edit here. Name and kind are typed by hand, and the kind must match
// the member's element type, because nothing compares it with the size. For an array member the
// size is that of the whole array, which is how FormatDevmodeField comes to print several numbers.
// The macro is undefined again right after the table.
#define F(member, name, kind) {name, offsetof(DriverDevmode, member), sizeof(DriverDevmode::member), FieldKind::kind}
// A new member must be added here by hand to appear in a listing, and the order of the entries is
// the order in which a caller walking the table meets them. Give a member that holds a password or
// another secret the kind kHidden, since kText and kBytes print the content. A kind with the wrong
// signedness still compiles but changes the printed value, for example 65535 instead of -1.
const DevmodeField kFields[] = {
    F(pub.dmDeviceName, "dmDeviceName", kText),
    F(pub.dmSpecVersion, "dmSpecVersion", kU16),
    F(pub.dmDriverVersion, "dmDriverVersion", kU16),
    F(pub.dmSize, "dmSize", kU16),
    F(pub.dmDriverExtra, "dmDriverExtra", kU16),
    F(pub.dmFields, "dmFields", kU32),
    F(pub.dmOrientation, "dmOrientation", kI16),
    F(pub.dmPaperSize, "dmPaperSize", kI16),
    F(pub.dmPaperLength, "dmPaperLength", kI16),
    F(pub.dmPaperWidth, "dmPaperWidth", kI16),
    F(pub.dmScale, "dmScale", kI16),
    F(pub.dmCopies, "dmCopies", kI16),
    F(pub.dmDefaultSource, "dmDefaultSource", kI16),
    F(pub.dmPrintQuality, "dmPrintQuality", kI16),
    F(pub.dmColor, "dmColor", kI16),
    F(pub.dmDuplex, "dmDuplex", kI16),
    F(pub.dmYResolution, "dmYResolution", kI16),
    F(pub.dmTTOption, "dmTTOption", kI16),
    F(pub.dmCollate, "dmCollate", kI16),
    F(pub.dmFormName, "dmFormName", kText),
    F(pub.dmLogPixels, "dmLogPixels", kU16),
    F(pub.dmBitsPerPel, "dmBitsPerPel", kU32),
    F(pub.dmPelsWidth, "dmPelsWidth", kU32),
    F(pub.dmPelsHeight, "dmPelsHeight", kU32),
    F(pub.dmDisplayFlags, "dmDisplayFlags", kU32),
    F(pub.dmDisplayFrequency, "dmDisplayFrequency", kU32),
    F(pub.dmICMMethod, "dmICMMethod", kU32),
    F(pub.dmICMIntent, "dmICMIntent", kU32),
    F(pub.dmMediaType, "dmMediaType", kU32),
    F(pub.dmDitherType, "dmDitherType", kU32),
    F(pub.dmReserved1, "dmReserved1", kU32),
    F(pub.dmReserved2, "dmReserved2", kU32),
    F(pub.dmPanningWidth, "dmPanningWidth", kU32),
    F(pub.dmPanningHeight, "dmPanningHeight", kU32),
    F(layoutMode, "layoutMode", kI32),
    F(pagesPerSheet, "pagesPerSheet", kI32),
    F(nupColumns, "nupColumns", kI32),
    F(nupRows, "nupRows", kI32),
    F(nupOrder, "nupOrder", kU32),
    F(pageBorder, "pageBorder", kI32),
    F(nupIndex, "nupIndex", kI32),
    F(longPaperFlags, "longPaperFlags", kI32),
    F(bookletSignature, "bookletSignature", kI32),
    F(bookletFlags, "bookletFlags", kU32),
    F(zero260, "zero260", kI32),
    F(zero264, "zero264", kI32),
    F(fitPaperId, "fitPaperId", kI32),
    F(fitFlags, "fitFlags", kU32),
    F(fitPaperWidth, "fitPaperWidth", kI16),
    F(fitPaperLength, "fitPaperLength", kI16),
    F(driverScale, "driverScale", kI32),
    F(scalingOff, "scalingOff", kI32),
    F(posterSheets, "posterSheets", kI32),
    F(posterColumns, "posterColumns", kI32),
    F(posterRows, "posterRows", kI32),
    F(posterFlags, "posterFlags", kU32),
    F(registrationColor, "registrationColor", kU32),
    F(overlapWidth, "overlapWidth", kI32),
    F(posterSizeIndex, "posterSizeIndex", kI32),
    F(zero316, "zero316", kI32),
    F(flag400, "flag400", kI32),
    F(jobInfoWatermarkFlags, "jobInfoWatermarkFlags", kU16),
    F(defaultCopies, "defaultCopies", kI16),
    F(manualDuplexPages, "manualDuplexPages", kI32),
    F(manualDuplex, "manualDuplex", kI16),
    F(outputBinCopy, "outputBinCopy", kI16),
    F(manualDuplex416, "manualDuplex416", kI16),
    F(manualDuplex418, "manualDuplex418", kI16),
    F(imageMode, "imageMode", kU16),
    F(darkness, "darkness", kI16),
    F(optionBits424, "optionBits424", kU16),
    F(selector426, "selector426", kI16),
    F(zero428, "zero428", kI16),
    F(colorFlag, "colorFlag", kU16),
    F(contrast, "contrast", kI16),
    F(selector434, "selector434", kI16),
    F(customWidth, "customWidth", kI16),
    F(customLength, "customLength", kI16),
    F(scalePreset, "scalePreset", kI16),
    F(patternScale, "patternScale", kI16),
    F(one448, "one448", kI16),
    F(paper264Option, "paper264Option", kI16),
    F(lowResolutionOption, "lowResolutionOption", kI16),
    F(selector454, "selector454", kI16),
    F(densitySelector, "densitySelector", kI16),
    F(mediaType, "mediaType", kU8),
    F(zero459, "zero459", kU8),
    F(flag460, "flag460", kI16),
    F(selector462, "selector462", kU16),
    F(zero464, "zero464", kI16),
    F(basePatternScale, "basePatternScale", kI16),
    F(zero468, "zero468", kI16),
    F(tonerSave, "tonerSave", kI16),
    F(watermarkFlags, "watermarkFlags", kU16),
    F(watermarkName, "watermarkName", kText),
    F(watermarkText, "watermarkText", kText),
    F(watermarkFace, "watermarkFace", kText),
    F(watermarkText2, "watermarkText2", kText),
    F(watermarkSize, "watermarkSize", kI16),
    F(watermarkAngle, "watermarkAngle", kI16),
    F(watermarkColor, "watermarkColor", kU32),
    F(watermarkX, "watermarkX", kI16),
    F(watermarkY, "watermarkY", kI16),
    F(watermarkItalic, "watermarkItalic", kU16),
    F(watermarkWeight, "watermarkWeight", kI32),
    F(watermarkCharSet, "watermarkCharSet", kU16),
    F(selector794, "selector794", kI16),
    F(printOffsetX, "printOffsetX", kI16),
    F(printOffsetY, "printOffsetY", kI16),
    F(autoTray, "autoTray", kI16),
    F(landscapeDirection, "landscapeDirection", kI16),
    F(one806, "one806", kI16),
    F(zero808, "zero808", kI16),
    F(renderMode, "renderMode", kI16),
    F(usePrinterFonts, "usePrinterFonts", kI16),
    F(fontMode, "fontMode", kI16),
    F(modelName, "modelName", kText),
    F(pageMemoryKB, "pageMemoryKB", kI32),
    F(firstPageBack, "firstPageBack", kI16),
    F(bandArea, "bandArea", kI16),
    F(bandAreaNup, "bandAreaNup", kI16),
    F(bandAreaBooklet, "bandAreaBooklet", kI16),
    F(bandWidth, "bandWidth", kI16),
    F(bandWidthNup, "bandWidthNup", kI16),
    F(bandWidthBooklet, "bandWidthBooklet", kI16),
    F(colorOutput, "colorOutput", kI16),
    F(blackFinishFlag, "blackFinishFlag", kI16),
    F(colorImageSmooth, "colorImageSmooth", kI16),
    F(flag904, "flag904", kI16),
    F(halftone, "halftone", kI16),
    F(colorTab, "colorTab", kI16),
    F(colorAdjust, "colorAdjust", kI16),
    F(colorAdjustOption, "colorAdjustOption", kI16),
    F(cmSettingsKind, "cmSettingsKind", kI16),
    F(cmSettingsNumber, "cmSettingsNumber", kI16),
    F(colorDarkness, "colorDarkness", kI16),
    F(colorContrast, "colorContrast", kI16),
    F(reductionByGraphics, "reductionByGraphics", kI16),
    F(printToFile, "printToFile", kI16),
    F(jobType, "jobType", kI16),
    F(outputBin, "outputBin", kI16),
    F(installedOptions, "installedOptions", kU16),
    F(uiQuality, "uiQuality", kI16),
    F(sourceOption, "sourceOption", kU16),
    F(colorMode, "colorMode", kI16),
    F(pin, "pin", kHidden),
    F(jobName, "jobName", kText),
    F(jobNameKept, "jobNameKept", kText),
    F(jobOptions, "jobOptions", kU32),
    F(blackFinishDerived, "blackFinishDerived", kI16),
    F(blackFinishMode, "blackFinishMode", kI16),
    F(overlayIds, "overlayIds", kI32),
    F(overlayPrinting, "overlayPrinting", kI16),
    F(sendColorFiles, "sendColorFiles", kI16),
    F(driverCollate, "driverCollate", kI16),
    F(colorProcessMode, "colorProcessMode", kI16),
    F(imageThinning, "imageThinning", kI16),
    F(portraitDirection, "portraitDirection", kI16),
    F(detailBits, "detailBits", kU16),
    F(renderOptions, "renderOptions", kU16),
    F(count1064, "count1064", kI16),
    F(overprint, "overprint", kU16),
    F(finishing, "finishing", kU32),
    F(stamp, "stamp", kU16),
    F(coverPrint, "coverPrint", kI16),
    F(coverSource, "coverSource", kI16),
    F(coverThickness, "coverThickness", kI16),
    F(defaultsCopy310, "defaultsCopy310", kI16),
    F(defaultsCopy312, "defaultsCopy312", kI16),
    F(mpTrayIsManual, "mpTrayIsManual", kI16),
    F(documentCheck, "documentCheck", kI16),
    F(envCheck, "envCheck", kI16),
    F(driverSettingIndex, "driverSettingIndex", kI16),
    F(driverSettingName, "driverSettingName", kText),
    F(driverSettingCount, "driverSettingCount", kI16),
    F(settingHasPaper, "settingHasPaper", kI16),
    F(envCheckOn, "envCheckOn", kI16),
    F(cmBlockT, "cmBlockT", kBytes),
    F(cmLengthT, "cmLengthT", kI16),
    F(cmBlockV, "cmBlockV", kBytes),
    F(cmLengthV, "cmLengthV", kI16),
    F(paperFeed, "paperFeed", kU16),
    F(noticeBits, "noticeBits", kU32),
    F(flateCompression, "flateCompression", kI16),
    F(flateLevel, "flateLevel", kI16),
    F(longEdgeState, "longEdgeState", kI16),
    F(watermarkPosition, "watermarkPosition", kI16),
    F(watermarkFrame, "watermarkFrame", kI16),
    F(cmyDensity, "cmyDensity", kI16),
    F(longPaperCut, "longPaperCut", kI16),
    F(longPaperWidth, "longPaperWidth", kI16),
    F(longPaperLength, "longPaperLength", kI16),
    F(longPaperPrintMode, "longPaperPrintMode", kI16),
    F(longPaperAdjustMode, "longPaperAdjustMode", kI16),
    F(longPaperStart, "longPaperStart", kI32),
    F(longPaperCutAt, "longPaperCutAt", kI32),
    F(longPaperMargin, "longPaperMargin", kU16),
    F(gproColor, "gproColor", kBytes),
    F(textGraphicsBlack, "textGraphicsBlack", kU8),
    F(punchUnit, "punchUnit", kU8),
    F(finishPosition, "finishPosition", kU8),
    F(staplePosition, "staplePosition", kU8),
    F(punchHoles, "punchHoles", kU8),
    F(jobText1, "jobText1", kText),
    F(jobText2, "jobText2", kText),
    F(jobText3, "jobText3", kHidden),
    F(jobText4, "jobText4", kText),
    F(letterCountry, "letterCountry", kI16),
    F(appQuality, "appQuality", kI16),
    F(codePrint, "codePrint", kI16),
    F(codePrintPassword, "codePrintPassword", kI16),
    F(codePrintCustom, "codePrintCustom", kI16),
    F(codePrintDensity, "codePrintDensity", kI16),
    F(codePrintRegions, "codePrintRegions", kI16),
    F(codePrintScrambled, "codePrintScrambled", kHidden),
    F(codePrintMode, "codePrintMode", kI16),
    F(codePrintLite, "codePrintLite", kI16),
    F(codePrintAccess, "codePrintAccess", kI16),
    F(codePrintType, "codePrintType", kI16),
    F(codePrintAnswer, "codePrintAnswer", kI16),
    F(codePrintPasswordText, "codePrintPasswordText", kHidden),
    F(jobInfoTextFlags, "jobInfoTextFlags", kU16),
    F(spoolBlocked, "spoolBlocked", kI16),
    F(colorOption2776, "colorOption2776", kI16),
    F(superColor, "superColor", kI16),
    F(flag2790, "flag2790", kI16),
    F(colorDensity, "colorDensity", kI16),
    F(fontAliasOff, "fontAliasOff", kI32),
    F(autoColorBlackMode, "autoColorBlackMode", kI16),
    F(patternSize, "patternSize", kI16),
    F(monoSetupDialog, "monoSetupDialog", kI16),
    F(colorModeKept, "colorModeKept", kI16),
    F(colorTabKept, "colorTabKept", kI16),
    F(customSizeMax, "customSizeMax", kI16),
    F(graphicsTrueBlackOff, "graphicsTrueBlackOff", kI16),
    F(uaUseLogin, "uaUseLogin", kI16),
    F(uaUserName, "uaUserName", kText),
    F(uaPassword, "uaPassword", kHidden),
    F(uaGuest, "uaGuest", kI16),
    F(uaSaveUserInfo, "uaSaveUserInfo", kI16),
    F(uaNotInDomain, "uaNotInDomain", kI16),
    F(applicationName, "applicationName", kText),
    F(trapping, "trapping", kI16),
    F(lpUiCut, "lpUiCut", kI16),
    F(lpUiPrintMode, "lpUiPrintMode", kI16),
    F(lpUiAdjustMode, "lpUiAdjustMode", kI16),
    F(lpUiStart, "lpUiStart", kI32),
    F(lpUiCutAt, "lpUiCutAt", kI32),
    F(lpUiMargin, "lpUiMargin", kU16),
    F(lpCustomStart, "lpCustomStart", kI32),
    F(lpCustomCut, "lpCustomCut", kI32),
    F(lpMarginConverted, "lpMarginConverted", kI16),
    F(lpWidthInch, "lpWidthInch", kI16),
    F(lpLengthInch, "lpLengthInch", kU16),
    F(lpUiWidthInch, "lpUiWidthInch", kI16),
    F(lpUiLengthInch, "lpUiLengthInch", kU16),
    F(lpCutOnFly, "lpCutOnFly", kI16),
    F(lpUiCutOnFly, "lpUiCutOnFly", kI16),
    F(lpPrintRegionOff, "lpPrintRegionOff", kI16),
    F(fixedWatermark, "fixedWatermark", kI16),
    F(uaAccessControl, "uaAccessControl", kI32),
    F(uaText1, "uaText1", kBytes),
    F(uaText2, "uaText2", kBytes),
    F(lpDisplayUnit, "lpDisplayUnit", kI16),
    F(preview, "preview", kI32),
    F(tonerSave100, "tonerSave100", kI32),
    F(tonerSaveItem, "tonerSaveItem", kI16),
    F(mptSizeCheck, "mptSizeCheck", kI16),
    F(installDuplex, "installDuplex", kI32),
    F(icPrintName, "icPrintName", kI32),
    F(lpCutMode, "lpCutMode", kI16),
    F(lpUiCutMode, "lpUiCutMode", kI16),
    F(lpDisabled, "lpDisabled", kI16),
    F(redOnBlackDialog, "redOnBlackDialog", kI16),
    F(trueBlackSave, "trueBlackSave", kU16),
    F(blackRgb, "blackRgb", kU32),
    F(tonerSaveColor, "tonerSaveColor", kI16),
    F(tonerSaveMono, "tonerSaveMono", kI16),
    F(monoTonerSave, "monoTonerSave", kI32),
};
#undef F

// Size in bytes of one element of a numeric kind, used as the step of the number loop in
// FormatDevmodeField.
size_t Width(FieldKind kind) {
  switch (kind) {
    case FieldKind::kI16: case FieldKind::kU16: return 2;
    case FieldKind::kI32: case FieldKind::kU32: return 4;
    // One byte is the width of kU8. The kinds kText, kBytes and kHidden also land here, but
    // FormatDevmodeField has returned for them before it asks for a width. A new wider numeric
    // kind needs its own case, or it would be printed byte by byte.
    default: return 1;
  }
}

}  // namespace

// The table has static storage: it stays valid while the program runs and the caller must not free
// it. Null may be passed for count when the length is not wanted.
const DevmodeField* DevmodeFields(size_t* count) {
  // A number of entries, not of bytes; it follows the table when lines are added or removed.
  if (count) *count = sizeof kFields / sizeof kFields[0];
  return kFields;
}

// The record must have at least offset + bytes readable bytes from d on; neither this nor a null
// pointer is checked here. The field should be an entry of the table above, because its offset and
// size are used as they stand.
std::string FormatDevmodeField(const BYTE* d, const DevmodeField& f) {
  const BYTE* p = d + f.offset;
  std::string out;
  // Large enough for the longest piece written at once, a backslash, the letter u and four hex
  // digits: six characters and the terminator. A WORD cannot need more than four digits.
  char buf[16];
  switch (f.kind) {
    case FieldKind::kText: {
      out = "\"";
      // The condition i + 1 < f.bytes keeps both bytes of a character inside the field, so a text
      // that fills its field without a terminator ends at the field's edge instead of running into
      // the next member.
      for (size_t i = 0; i + 1 < f.bytes; i += 2) {
        // Puts the character together from its low and high byte, which works at any alignment of
        // d: the bytes 41 00 give 0x0041, the letter A.
        const WORD c = static_cast<WORD>(p[i] | (p[i + 1] << 8));
        if (c == 0) break;
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
          out.push_back(static_cast<char>(c));
        } else {
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        }
      }
      return out + "\"";
    }
    case FieldKind::kBytes:
      // Two digits a byte without separators, in memory order, so the text is exactly twice as
      // long as the field: the bytes 0A FF give 0aff. The whole block is printed, whatever a
      // separate length field says.
      for (size_t i = 0; i < f.bytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        out += buf;
      }
      return out;
    case FieldKind::kHidden:
      // Looks at the whole field, not just up to a terminator: one nonzero byte anywhere makes it
      // "set". The content and its length never reach the result.
      for (size_t i = 0; i < f.bytes; ++i)
        if (p[i]) return "set";
      return "empty";
    default:
      break;
  }
  // From here on the kind is numeric, so w is the size of one element and f.bytes / w the number
  // of elements.
  const size_t w = Width(f.kind);
  // Stops when no whole element is left, so a read never crosses the end of the field. A kI32
  // array of 12 bytes is read at 0, 4 and 8; a single kI16 member goes round once.
  for (size_t at = 0; at + w <= f.bytes; at += w) {
    // Wide enough for both 32-bit kinds: a kU32 of 0xFFFFFFFF prints as 4294967295 and a kI32 with
    // the same bytes as -1.
    long long v = 0;
    switch (f.kind) {
      // The type of the load decides the sign. The bytes FD FF print as -3 for kI16 and as 65533
      // for kU16, which matters for quality levels, where negative values are names and not
      // resolutions.
      case FieldKind::kI16: v = ze::LoadLe<int16_t>(p + at); break;
      case FieldKind::kU16: v = ze::LoadLe<uint16_t>(p + at); break;
      case FieldKind::kI32: v = ze::LoadLe<int32_t>(p + at); break;
      case FieldKind::kU32: v = ze::LoadLe<uint32_t>(p + at); break;
      default: v = p[at]; break;
    }
    // Puts the blank before the second and later numbers only; to_string never gives an empty
    // text, so an empty result means the first element.
    if (!out.empty()) out.push_back(' ');
    out += std::to_string(v);
  }
  return out;
}
