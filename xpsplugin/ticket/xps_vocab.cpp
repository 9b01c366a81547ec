/*
 * Holds the constant tables that tie print-schema names to display string ids and stored numbers,
 * and the small converters between stored values and ticket text. A name read from a ticket goes
 * through PtRows::ByName to a row whose value can be stored; a stored number goes back through
 * PtRows::ByValue to the name to write. Feature and parameter rows use the same value field for an
 * offset in the private part instead. The tables are constant data, so lookups share no changing
 * state and need no set-up call. Some tables are parallel arrays matched by index, so their order
 * counts as much as their content.
 */
#include "xpsplugin/ticket/xps_vocab.h"

#include <cstdio>
#include <string_view>

namespace xpsvocab {

// Defines a file-local array and the public PtRows that points at it, with the count taken from
// sizeof, so adding a row needs no second edit. The list has to arrive as __VA_ARGS__ because the
// preprocessor splits the braced rows at their commas.
#define ROWS(id, ...)                                \
  static const PtVocabRow id##Rows[] = {__VA_ARGS__}; \
  const PtRows id = {id##Rows, sizeof id##Rows / sizeof id##Rows[0]};

// Linear search in which the first match wins, so row order decides which name is written for a
// value that occurs twice. In kTrays both MultiPurposeTray and Manual store 4, and ByValue(4)
// gives MultiPurposeTray; in kPapers 269 gives TabloidExtra, not NorthAmericaTabloidExtra. Moving
// such rows changes the tickets written.
const PtVocabRow* PtRows::ByValue(LONG value) const {
  for (const PtVocabRow& r : *this)
    if (r.value == value) return &r;
  // Null means the stored number is not in this list; a caller has to test for it before using the
  // row.
  return nullptr;
}

// The reverse of ByValue. Rows that share a value remain reachable here by their own names:
// "Manual" still yields 4. The namespace is not looked at, so a caller that cares about it must
// compare the row's ns itself.
const PtVocabRow* PtRows::ByName(const char16_t* local) const {
  // A string_view built from a null pointer is undefined behaviour, so a missing name ends here as
  // "not found".
  if (!local) return nullptr;
  const std::u16string_view name(local);
  // The r.name test skips unnamed rows. The kNupCounts rows have no names, so that list can be
  // searched by value only.
  for (const PtVocabRow& r : *this)
    if (r.name && name == r.name) return &r;
  return nullptr;
}

// Features; the value is the private-part offset, -1 for a public field.
const PtVocabRow kPageInputBin = {u"PageInputBin", kPsk, 20012, -1};
const PtVocabRow kPageMediaType = {u"PageMediaType", kPsk, 20013, 242};
const PtVocabRow kJobFitToPage = {u"JobFitToPage", kPriv, 20014, 72};
const PtVocabRow kFitToSize = {u"FitToSize", kPriv, 20015, 68};
const PtVocabRow kJobAutoTraySwitch = {u"JobAutoTraySwitch", kPriv, 20016, 248};
// An offset does not identify one feature: 1404 also stands in kJobMediaCheckMPT,
// kJobLongEdgeFeedFromMPT and the parameter kPageLongEdgeFeed. Code that maps an offset back to a
// row would find several.
const PtVocabRow kJobMediaCheck = {u"JobMediaCheck", kPriv, 20017, 1404};
const PtVocabRow kJobMediaCheckMPT = {u"JobMediaCheckMPT", kPriv, 20025, 1404};
const PtVocabRow kJobManualFeedFromMPT = {u"JobManualFeedFromMPT", kPriv, 20018, 798};
const PtVocabRow kJobLongEdgeFeedFromMPT = {u"JobLongEdgeFeedFromMPT", kPriv, 20019, 1404};
const PtVocabRow kJobPrint1stPageAsCoverPage = {u"JobPrint1stPageAsCoverPage", kPriv, 20020, 788};
const PtVocabRow kCoverPageSource = {u"CoverPageSource", kPriv, 20021, 790};
const PtVocabRow kCoverPageMediaType = {u"CoverPageMediaType", kPriv, 20022, 792};
const PtVocabRow kPageMediaSize = {u"PageMediaSize", kPsk, 0, -1};
const PtVocabRow kJobLayoutType = {u"JobLayoutType", kPriv, 20180, 20};
const PtVocabRow kJobNUp = {u"JobNUpAllDocumentsContiguously", kPsk, 20023, 24};
const PtVocabRow kBorderLine = {u"BorderLine", kPriv, 20040, 40};
// Portrait and landscape share offset 36 because their option values do not overlap.
// kDirectionsPortrait uses bits 0 to 3 and kDirectionsLandscape the same bits moved up by 16, so
// RightBottom is 1 in one list and 0x10000 in the other. The feature has to be known before a list
// is chosen, since both lists use the same option names.
const PtVocabRow kDirectionPortrait = {u"PresentationDirectionForPortrait", kPriv, 20046, 36};
const PtVocabRow kDirectionLandscape = {u"PresentationDirectionForLandscape", kPriv, 20046, 36};
const PtVocabRow kJobBind = {u"JobBindAllDocuments", kPsk, 20052, 592};
const PtVocabRow kJobBooklet = {u"JobBookletAllDocumentsContiguously", kPriv, 20060, -1};
const PtVocabRow kSignature = {u"Signature", kPriv, 20061, 52};
// Shares offset 56 with kRightToLeft, so both rows refer to the same place in the private part.
const PtVocabRow kTwoPagesBooklet = {u"TwoPagesBooklet", kPriv, 20067, 56};
const PtVocabRow kRightToLeft = {u"RightToLeft", kPriv, 20068, 56};
const PtVocabRow kPagePoster = {u"PagePoster", kPriv, 20070, 88};
const PtVocabRow kXDirectionPages = {u"XDirectionPages", kPriv, 20071, 92};
const PtVocabRow kYDirectionPages = {u"YDirectionPages", kPriv, 20072, 96};
// Sheet orientation, crop marks and overlap share offset 100; the colour and margin that go with
// the last two have places of their own, 104 and 108, in kCropMarksColor and kOverlappedMargin.
const PtVocabRow kSheetOrientation = {u"SheetOrientation", kPriv, 20080, 100};
const PtVocabRow kCropMarks = {u"CropMarks", kPriv, 20084, 100};
const PtVocabRow kOverlap = {u"Overlap", kPriv, 20086, 100};
const PtVocabRow kJobDuplex = {u"JobDuplexAllDocumentsContiguously", kPsk, 20090, -1};
const PtVocabRow kPageOrientation = {u"PageOrientation", kPsk, 20103, -1};
const PtVocabRow kPagePortraitDirection = {u"PagePortraitDirection", kPriv, 20106, 510};
const PtVocabRow kPageLandscapeDirection = {u"PageLandscapeDirection", kPriv, 20107, 506};
const PtVocabRow kJobCollate = {u"JobCollateAllDocuments", kPsk, 20102, 756};
const PtVocabRow kPageWatermark = {u"PageWatermark", kPriv, 20110, 250};
const PtVocabRow kWatermarkTrim = {u"PageWatermarkTrim", kPriv, 20119, 504};
const PtVocabRow kWatermarkPosition = {u"PageWatermarkPosition", kPriv, 20123, 502};
// The offset is that of the X adjustment, 492; the Y adjustment follows at 494 in
// kWatermarkAdjustY.
const PtVocabRow kWatermarkAdjustment = {u"PageWatermarkAdjustment", kPriv, 20127, 492};
// Has the same offset, 250, as kPageWatermark, so the watermark kind and the first-page switch are
// not independent fields.
const PtVocabRow kWatermarkFirstPageOnly = {u"PageWatermarkFirstPageOnly", kPriv, 20124, 250};
const PtVocabRow kPageResolution = {u"PageResolution", kPriv, 20091, 1430};
const PtVocabRow kPageOutputColor = {u"PageOutputColor", kPsk, 20135, -1};
const PtVocabRow kJobColorMatching = {u"JobColorMatching", kPriv, 20140, 614};
const PtVocabRow kJobBlackFinish = {u"JobBlackFinish", kPriv, 20142, 734};
const PtVocabRow kJobAlwaysBlackToner = {u"JobAlwaysUseBlackTonerForTrueBlackAreas", kPriv, 20130, 764};
const PtVocabRow kJobOverprintBlack = {u"JobOverprintBlack", kPriv, 20131, 768};
const PtVocabRow kJobAdjustUltraFineLine = {u"JobAdjustUltraFineLine", kPriv, 20133, 762};
const PtVocabRow kJobRunMaintenance = {u"JobRunMaintenanceCycleBeforePrinting", kPriv, 20134, 762};
const PtVocabRow kJobTonerSave = {u"JobTonerSave", kPriv, 20096, 246};
const PtVocabRow kJobOfficeDocumentMode = {u"JobOfficeDocumentMode", kPriv, 20100, 1414};
const PtVocabRow kJobZepSuperColor = {u"JobZepSuperColor", kPriv, 20095, 1416};
const PtVocabRow kJobOutputBin = {u"JobOutputBin", kPriv, 20142, 632};
// Stapling, punching and the number of holes share offset 772. The kStaples values 0 to 13 lie in
// the low 16 bits and the kHolePunches values in the high 16 bits, where each edge repeats one bit
// in all four hex digits: left 0x1111, top 0x2222, right 0x4444, bottom 0x8888. The bottom value
// exceeds the largest LONG, hence the cast in its row; a braced initializer would reject it as
// narrowing.
const PtVocabRow kJobStaple = {u"JobStapleAllDocuments", kPsk, 20150, 772};
const PtVocabRow kJobHolePunch = {u"JobHolePunch", kPsk, 20164, 772};
const PtVocabRow kNumberOfHoles = {u"NumberOfHoles", kPriv, 20170, 772};
const PtVocabRow kJobSkipBlankPages = {u"JobSkipBlankPages", kPriv, 20109, -1};
const PtVocabRow kJobPrintType = {u"JobPrintType", kPriv, 20181, -1};

// In the lists from here on, value is the number stored for the option, not an offset. A display
// id of 0, as in the tray, media and paper rows, means that the row brings no string id. Lists
// with equal option names stay separate where the namespace or the numbers differ, so a row should
// be looked up in the list of its own feature.
ROWS(kOffOn, {u"Off", kPriv, 20001, 0}, {u"On", kPriv, 20002, 1})
ROWS(kTrays, {u"AutoSelect", kPsk, 0, 7}, {u"Cassette", kPsk, 0, 1}, {u"MultiPurposeTray", kPriv, 0, 4},
     {u"MultiPurposeFeeder", kPriv, 0, 258}, {u"Tray2", kPriv, 0, 259}, {u"Tray3", kPriv, 0, 260},
     {u"Tray4", kPriv, 0, 261}, {u"Tray5", kPriv, 0, 262}, {u"Manual", kPriv, 0, 4}, {u"FrontTray", kPriv, 0, 257})
ROWS(kMediaTypes, {u"None", kPsk, 0, 0}, {u"PlainTissue", kPriv, 0, 1}, {u"PlainMediumTissue", kPriv, 0, 2},
     {u"PlainMedium", kPriv, 0, 3}, {u"PlainMediumHeavy", kPriv, 0, 4}, {u"PlainHeavy", kPriv, 0, 5},
     {u"PlainUltraHeavy", kPriv, 0, 7}, {u"LabelMedium", kPriv, 0, 9}, {u"LabelHeavy", kPriv, 0, 10},
     {u"Transparency", kPsk, 0, 6}, {u"PlainUltraHeavy2", kPriv, 0, 12}, {u"PlainUltraHeavy3", kPriv, 0, 13},
     {u"PlainUltraHeavy4", kPriv, 0, 27}, {u"PhotographicGlossy", kPsk, 0, 11},
     {u"PhotographicGlossyMedium", kPriv, 0, 24}, {u"PhotographicGlossyUltraHeavy", kPriv, 0, 25},
     {u"PhotographicGlossyHeavy", kPriv, 0, 26}, {u"UserDefined1", kPriv, 0, 19}, {u"UserDefined2", kPriv, 0, 20},
     {u"UserDefined3", kPriv, 0, 21}, {u"UserDefined4", kPriv, 0, 22}, {u"UserDefined5", kPriv, 0, 23},
     {u"UserDefined6", kPriv, 0, 28}, {u"UserDefined7", kPriv, 0, 29}, {u"UserDefined8", kPriv, 0, 30},
     {u"UserDefined9", kPriv, 0, 31}, {u"UserDefined10", kPriv, 0, 32})
ROWS(kPapers, {u"ISOA3", kPsk, 0, 8}, {u"ISOA4", kPsk, 0, 9}, {u"ISOA5", kPsk, 0, 11}, {u"ISOA6", kPsk, 0, 70},
     {u"JISB4", kPsk, 0, 12}, {u"JISB5", kPsk, 0, 13}, {u"NorthAmericaLetter", kPsk, 0, 1},
     {u"NorthAmericaLegal", kPsk, 0, 5}, {u"Legal135", kPriv, 0, 268}, {u"OtherMetricFolio", kPsk, 0, 14},
     {u"NorthAmericaExecutive", kPsk, 0, 7}, {u"NorthAmericaTabloid", kPsk, 0, 3}, {u"TabloidExtra", kPriv, 0, 269},
     {u"NorthAmericaTabloidExtra", kPsk, 0, 269}, {u"A3Nobi", kPriv, 0, 266}, {u"A3Wide", kPriv, 0, 267},
     {u"JapanHagakiPostcard", kPsk, 0, 43}, {u"JapanDoubleHagakiPostcard", kPsk, 0, 69},
     {u"JapanChou3Envelope", kPsk, 0, 73}, {u"JapanChou4Envelope", kPsk, 0, 74},
     {u"JapanYou4Envelope", kPsk, 0, 91}, {u"JapanKaku2Envelope", kPsk, 0, 272},
     {u"JapanKaku3Envelope", kPsk, 0, 273}, {u"JapanYou0Envelope", kPriv, 0, 259},
     {u"JapanA4Envelope", kPriv, 0, 271}, {u"ISODLEnvelope", kPsk, 0, 27}, {u"ISOC4Envelope", kPsk, 0, 30},
     {u"ISOC5Envelope", kPsk, 0, 28}, {u"ISOC6Envelope", kPsk, 0, 31},
     {u"NorthAmericaNumber9Envelope", kPsk, 0, 19}, {u"NorthAmericaNumber10Envelope", kPsk, 0, 20},
     {u"NorthAmericaMonarchEnvelope", kPsk, 0, 37}, {u"NorthAmericaStatement", kPsk, 0, 6},
     {u"IndexCard", kPriv, 0, 270}, {u"UserForm3x5inch", kPriv, 0, 275}, {u"UserForm4x6inch", kPriv, 0, 276},
     {u"UserForm5x7inch", kPriv, 0, 277}, {u"PRC16K184x260", kPriv, 0, 278}, {u"PRC16K195x270", kPriv, 0, 279},
     {u"PRC16K197x273", kPriv, 0, 280}, {u"PRC8K260x368", kPriv, 0, 281}, {u"PRC8K270x390", kPriv, 0, 282},
     {u"PRC8K273x394", kPriv, 0, 283})
ROWS(kLayoutTypes, {u"PagesPerSheet", kPriv, 20023, 0}, {u"Booklet", kPriv, 20060, 1}, {u"PosterPrint", kPriv, 20070, 2})
ROWS(kNupCounts, {nullptr, kPsk, 4600, 1}, {nullptr, kPsk, 4603, 2}, {nullptr, kPsk, 4604, 4},
     {nullptr, kPsk, 4605, 6}, {nullptr, kPsk, 4606, 8}, {nullptr, kPsk, 4607, 9}, {nullptr, kPsk, 4608, 16})
ROWS(kBorderLines, {u"None", kPriv, 20003, 0}, {u"Solid", kPriv, 20041, 1}, {u"Dashed", kPriv, 20042, 2},
     {u"Dotted", kPriv, 20043, 3}, {u"DotDashed", kPriv, 20044, 4}, {u"DashDotDot", kPriv, 20045, 5})
ROWS(kDirectionsPortrait, {u"RightBottom", kPriv, 20048, 1}, {u"BottomRight", kPriv, 20049, 2},
     {u"LeftBottom", kPriv, 20050, 4}, {u"BottomLeft", kPriv, 20051, 8})
ROWS(kDirectionsLandscape, {u"RightBottom", kPriv, 20048, 0x10000}, {u"BottomRight", kPriv, 20049, 0x20000},
     {u"LeftBottom", kPriv, 20050, 0x40000}, {u"BottomLeft", kPriv, 20051, 0x80000})
ROWS(kBindings, {u"None", kPsk, 20003, 0}, {u"BindLeft", kPsk, 20053, 17}, {u"BindTop", kPsk, 20054, 18},
     {u"BindRight", kPsk, 20055, 19}, {u"BindBottom", kPsk, 20056, 20}, {u"Booklet", kPsk, 20057, 16})
ROWS(kSignatures, {u"NoLimit", kPriv, 20062, -1}, {u"_4Pages", kPriv, 20063, 1}, {u"_8Pages", kPriv, 20064, 2},
     {u"_12Pages", kPriv, 20065, 3}, {u"_16Pages", kPriv, 20066, 4})
ROWS(kPosterSizes, {u"_2Pages", kPriv, 10501, 2}, {u"_4Pages", kPriv, 10502, 4}, {u"_9Pages", kPriv, 10503, 9},
     {u"Custom", kPriv, 10504, -1})
ROWS(kPosterTiles, {u"_1", kPriv, 20073, 1}, {u"_2", kPriv, 20074, 2}, {u"_3", kPriv, 20075, 3}, {u"_4", kPriv, 20076, 4})
ROWS(kSheetOrientations, {u"Auto", kPriv, 20008, 1}, {u"Portrait", kPriv, 20082, 2}, {u"Landscape", kPriv, 20083, 0})
ROWS(kDuplexes, {u"OneSided", kPsk, 4700, 1}, {u"TwoSidedLongEdge", kPsk, 4701, 2}, {u"TwoSidedShortEdge", kPsk, 4702, 3})
ROWS(kOrientations, {u"Portrait", kPsk, 20104, 1}, {u"Landscape", kPsk, 20105, 2})
ROWS(kDirections, {u"Normal", kPriv, 20006, 0}, {u"Reversed", kPriv, 20007, 1})
ROWS(kCollates, {u"Uncollated", kPsk, 20001, 0}, {u"Collated", kPsk, 20002, 1})
ROWS(kWatermarkKinds, {u"None", kPriv, 20001, 0}, {u"Text", kPriv, 20002, 1})
ROWS(kFirstPageOnly, {u"Off", kPriv, 20125, 0}, {u"On", kPriv, 20126, 1})
ROWS(kWatermarkTrims, {u"None", kPriv, 20003, 0}, {u"Circle", kPriv, 20120, 1}, {u"SingleFrame", kPriv, 20121, 2},
     {u"DoubleFrame", kPriv, 20122, 3})
ROWS(kWatermarkPositions, {u"UpperLeft", kPriv, 10100, 0}, {u"UpperCenter", kPriv, 10101, 1},
     {u"UpperRight", kPriv, 10102, 2}, {u"Center", kPriv, 10103, 3}, {u"LowerLeft", kPriv, 10104, 4},
     {u"LowerCenter", kPriv, 10105, 5}, {u"LowerRight", kPriv, 10106, 6})
ROWS(kResolutions, {u"", kPriv, 0, 0}, {u"X0600Y0600L2", kPriv, 20092, 2}, {u"X0600Y1200L2", kPriv, 20093, 2},
     {u"X0600Y0600L4", kPriv, 20094, 4})
ROWS(kOutputColors, {u"Grayscale", kPsk, 20137, 8}, {u"Color", kPsk, 20136, 24})
ROWS(kColorMatchings, {u"Auto", kPriv, 20008, 0}, {u"Monitor6500K_Perceptual", kPriv, 6500, 1},
     {u"Monitor6500K_Vivid", kPriv, 6501, 17}, {u"Monitor9300K", kPriv, 6502, 33},
     {u"DigitalCamera", kPriv, 6503, 49}, {u"sRGB", kPriv, 6504, 65}, {u"Disabled", kPriv, 20141, 2})
ROWS(kBlackFinishes, {u"Auto", kPriv, 20008, 1}, {u"CompositeBlack", kPriv, 20143, 0}, {u"TrueBlack", kPriv, 20144, 3})
ROWS(kOutputBinsStacker, {u"StackerFaceDown", kPriv, 4500, 0}, {u"StackerFaceUp", kPriv, 4501, 1})
ROWS(kOutputBinsFinisher, {u"StackerFaceDown", kPriv, 4500, 0}, {u"FinisherFaceUp", kPriv, 4502, 17},
     {u"FinisherFaceDown", kPriv, 4503, 18})
ROWS(kStaples, {u"None", kPsk, 20003, 0}, {u"StapleTopLeft", kPsk, 20151, 1},
     {u"StapleTopLeftHorizontal", kPriv, 20152, 2}, {u"StapleTopRight", kPsk, 20153, 3},
     {u"StapleTopRightHorizontal", kPriv, 20154, 4}, {u"StapleBottomLeft", kPsk, 20155, 5},
     {u"StapleBottomLeftHorizontal", kPriv, 20156, 6}, {u"StapleBottomRight", kPsk, 20157, 7},
     {u"StapleBottomRightHorizontal", kPriv, 20158, 8}, {u"StapleDualLeft", kPsk, 20159, 9},
     {u"StapleDualRight", kPsk, 20160, 10}, {u"StapleDualTop", kPsk, 20161, 11},
     {u"StapleDualBottom", kPsk, 20162, 12}, {u"SaddleStitch", kPsk, 20163, 13})
ROWS(kHolePunches, {u"None", kPsk, 20003, 0}, {u"LeftEdge", kPsk, 20165, 0x11110000},
     {u"RightEdge", kPsk, 20166, 0x44440000}, {u"TopEdge", kPsk, 20167, 0x22220000},
     {u"BottomEdge", kPsk, 20168, static_cast<LONG>(0x88880000u)})
ROWS(kHoleCounts, {u"_2HolesPunch", kPriv, 20171, 2}, {u"_3HolesPunch", kPriv, 20172, 3},
     {u"_4HolesPunch", kPriv, 20173, 4})
ROWS(kPrintTypes, {u"Normal", kPriv, 20182, 0}, {u"SecurePrint", kPriv, 20183, 1}, {u"StoreToHDD", kPriv, 20184, 2},
     {u"EncryptedSecurePrint", kPriv, 20185, 3}, {u"ICCardSecurePrint", kPriv, 20186, 4})

const LPCWSTR kResolutionX[4] = {u"", u"600", u"600", u"600"};
// Matched by index with kResolutions, kResolutionX and kResolutionLevel: row 2, X0600Y1200L2, has
// X 600, Y 1200 and level 2. Rows 1 and 2 both store 2, so ByValue(2) stops at row 1, and only
// this Y text tells them apart. A row added to one table has to be added to all four at the same
// position.
const LPCWSTR kResolutionY[4] = {u"", u"600", u"1200", u"600"};
// The texts repeat the value column of kResolutions for rows 1 to 3: 2, 2 and 4.
const LPCWSTR kResolutionLevel[4] = {u"", u"2", u"2", u"4"};

// An integer limited to 0 and 1, in effect a switch. The number inside the row is the private-part
// offset, as for features; the limits, step and default follow it.
const PtParamRow kPageLongEdgeFeed = {{u"PageLongEdgeFeed", kPriv, 0, 1404}, u"integer", u"microns", 0, 1, 1, u"1", u"Conditional"};
const PtParamRow kBindGutter = {{u"JobBindAllDocumentsGutter", kPsk, 20058, 598}, u"integer", u"microns", 0, 30000, 1, u"0", u"Conditional"};
// For strings the limits are lengths, so 9 and 9 admit only texts as long as "#FFC0C0C0", the
// length FormatArgbColor produces. The step is 0 because it has no meaning for a string.
const PtParamRow kCropMarksColor = {{u"PagePosterCropMarksColor", kPriv, 20085, 104}, u"string", u"sRGB", 9, 9, 0, u"#FFC0C0C0", u"Conditional"};
// Goes in steps of 100 microns from 0 to 20000; the default of 10000 microns is 10 mm.
const PtParamRow kOverlappedMargin = {{u"PagePosterOverlappedMargin", kPriv, 20087, 108}, u"integer", u"microns", 0, 20000, 100, u"10000", u"Conditional"};
const PtParamRow kPageScaling = {{u"PageScaling", kPriv, 20108, 1438}, u"integer", u"percent", 25, 400, 1, u"100", u"Unconditional"};
// The offset is -1 because the copy count has no place in the private part. A count of 0 is
// outside the range, which starts at 1.
const PtParamRow kJobCopies = {{u"JobCopiesAllDocuments", kPsk, 20101, -1}, u"integer", u"copies", 1, 999, 1, u"1", u"Unconditional"};
// The font defaults (null) come from the system's icon-title font.
const PtParamRow kWatermarkText[8] = {
    {{u"PageWatermarkTextText", kPriv, 20111, 292}, u"string", u"characters", 0, 63, 0, u"", u"Conditional"},
    {{u"PageWatermarkTextFontSize", kPriv, 20114, 484}, u"integer", u"points", 1, 600, 1, u"72", u"Conditional"},
    {{u"PageWatermarkTextAngle", kPriv, 20112, 486}, u"integer", u"degrees", -180, 180, 1, u"45", u"Conditional"},
    {{u"PageWatermarkTextFontColor", kPriv, 20115, 488}, u"string", u"sRGB", 9, 9, 0, u"#FFC0C0C0", u"Conditional"},
    {{u"PageWatermarkTextFontName", kPriv, 20113, 420}, u"string", u"characters", 1, 31, 0, nullptr, u"Conditional"},
    {{u"PageWatermarkTextFontWeight", kPriv, 20116, 496}, u"integer", u"points", 0, 1000, 1, nullptr, u"Conditional"},
    {{u"PageWatermarkTextFontItalic", kPriv, 20117, 500}, u"integer", u"points", 0, 1, 1, nullptr, u"Conditional"},
    {{u"PageWatermarkTextFontCharSet", kPriv, 20118, 501}, u"integer", u"points", 0, 255, 1, nullptr, u"Conditional"},
};
// Index i names the property set by kWatermarkText[i]: each entry is that parameter's name without
// the leading "PageWatermarkText". Index 4, for example, pairs "FontName" with
// PageWatermarkTextFontName. Reordering one array without the other would attach values to the
// wrong property.
const LPCWSTR kWatermarkTextProperty[8] = {u"Text",     u"FontSize",   u"Angle",      u"FontColor",
                                           u"FontName", u"FontWeight", u"FontItalic", u"FontCharSet"};
// The lower limit is negative, so the value has to be kept signed on its way to and from text;
// TextToInt accepts the minus sign.
const PtParamRow kWatermarkAdjustX = {{u"PageWatermarkAdjustmentX", kPriv, 20128, 492}, u"integer", u"points", -1000, 1000, 1, u"0", u"Conditional"};
const PtParamRow kWatermarkAdjustY = {{u"PageWatermarkAdjustmentY", kPriv, 20129, 494}, u"integer", u"points", -1000, 1000, 1, u"0", u"Conditional"};
// Accessed by position, so the order is part of the contract: the two colour settings at 622 and
// 624 come first, then the two grey-scale settings at 224 and 226. Each runs from -50 to 50 with 0
// as the neutral default.
const PtParamRow kColorAdjust[4] = {
    {{u"JobColorBrightness", kPriv, 20145, 622}, u"integer", u"percent", -50, 50, 1, u"0", u"Unconditional"},
    {{u"JobColorSaturation", kPriv, 20146, 624}, u"integer", u"percent", -50, 50, 1, u"0", u"Unconditional"},
    {{u"JobGrayScaleBrightness", kPriv, 20147, 224}, u"integer", u"percent", -50, 50, 1, u"0", u"Unconditional"},
    {{u"JobGrayScaleContrast", kPriv, 20148, 226}, u"integer", u"percent", -50, 50, 1, u"0", u"Unconditional"},
};
// The offset -1 says that no private-part field stands behind this text. It is "Optional", unlike
// the integer parameters above, so a ticket may lack it.
const PtParamRow kJobDcsInfo = {{u"JobDCSInfo", kPriv, 0, -1}, u"string", u"characters", 0, 65535, 0, u"", u"Optional"};
const PtParamRow kJobInfoPjl = {{u"JobInfoPJL", kPriv, 0, -1}, u"string", u"characters", 0, 65535, 0, u"", u"Optional"};
const PtParamRow kJobDeviceOption = {{u"JobDeviceOption", kPriv, 0, 634}, u"integer", u"microns", 0, 65535, 1, u"0", u"Unconditional"};
const PtParamRow kJobSourceOption = {{u"JobSourceOption", kPriv, 0, 638}, u"integer", u"microns", 0, 65535, 1, u"0", u"Unconditional"};
// Plain names without namespace, type or limits, so nothing in this table can be used to check a
// value.
const LPCWSTR kFilterOnlyParameters[7] = {u"JobName", u"Password", u"RequestJobNameForEachPrinting",
                                          u"EncryptionPassword", u"RequestPasswordForEachPrinting",
                                          u"StoragePeriod", u"MethodOfJobErasing"};

// Handles the page counts listed in kNupCounts. For the cases named here columns times rows equals
// the page count, and the codes run from 1 to 6 in order of size: 6 pages give 2 columns, 3 rows
// and code 3. The grid is not turned for landscape.
NupGrid NupGridOf(LONG pages) {
  switch (pages) {
    case 2: return {1, 2, 1};
    case 4: return {2, 2, 2};
    case 6: return {2, 3, 3};
    case 8: return {2, 4, 4};
    case 9: return {3, 3, 5};
    case 16: return {4, 4, 6};
    // One page per sheet ends here, and so does any count without a grid, such as 3 or a negative
    // number; a caller cannot tell the two apart from the result.
    default: return {1, 1, 0};
  }
}

// Writes nine characters and a terminator, which is why the parameter is a reference to an array
// of exactly 10. ParseArgbColor turns the text back into the same colour.
void FormatArgbColor(DWORD colorref, WCHAR (&out)[10]) {
  // A COLORREF has red in its low byte while the text starts with red, so the outer bytes change
  // places. 0x00336699 becomes 0x996633 and is written as "#FF996633". The top byte of the input
  // is dropped, which keeps the number within six hex digits.
  const DWORD rgb = ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  char text[16];
  std::snprintf(text, sizeof text, "#FF%6X", static_cast<unsigned>(rgb));
  // %6X pads with blanks, which are turned into zeros during the widening copy. 0x00FF0000 gives
  // rgb 0x0000FF, first printed as "#FF", four blanks and "FF", then stored as "#FF0000FF".
  for (int i = 0; i < 9; ++i) out[i] = text[i] == ' ' ? u'0' : static_cast<WCHAR>(text[i]);
  out[9] = 0;
}

// The first three characters are skipped without being checked, so the alpha digits have no
// effect. Null gives 0, the same result as "#FF000000", so a missing colour reads as black.
DWORD ParseArgbColor(const char16_t* text) {
  if (!text) return 0;
  // Counts at most nine characters, so longer text is cut off and rgb never receives more than six
  // digits.
  size_t n = 0;
  while (n < 9 && text[n]) ++n;
  DWORD rgb = 0;
  for (size_t i = 3; i < n; ++i) {
    const char16_t c = text[i];
    // A character that is no hex digit leaves d at 0 but still takes up a place: "#FF12G456" is
    // read as 0x120456, not as 0x12456.
    DWORD d = 0;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    rgb = (rgb << 4) | d;
  }
  // A shorter text has fewer digits; they stand as read.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Stops at the first character that is not a digit and reports no error: "  -12pt" gives -12, and
// "abc", like null, gives 0. A caller that must tell 0 from bad text has to check the text itself.
// Limits such as those in PtParamRow are not applied here.
LONG TextToInt(const char16_t* text) {
  if (!text) return 0;
  size_t i = 0;
  while (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\v' ||
         text[i] == u'\f')
    ++i;
  bool negative = false;
  // Takes one sign at most. The index moves past it in the same expression that tests it; in "+-5"
  // the digit loop then meets the minus and the result is 0.
  if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
  long long v = 0;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    // Capping at every step keeps v * 10 + 9 far inside a long long, however many digits follow.
    // The cap is one above the largest LONG so that -2147483648 can still be reached.
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturates as the C library does
  }
  if (negative) v = -v;
  // Only positive numbers need this second limit: "3000000000" is held at 0x80000000 by the loop
  // and becomes 0x7FFFFFFF here, while the negated cap already fits.
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<LONG>(v);
}

}  // namespace xpsvocab
