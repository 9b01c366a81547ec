#pragma once
// The private print-schema vocabulary of the XPS drivers: every feature,
// option and parameter the plug-in's PrintTicket provider writes, reads and
// offers, with the number the DEVMODE stores for it. Names compare exactly.

#include <cstddef>

#include "xpsripfilter/records/private_namespace.h"
#include "driver/common/printschema/schema_doc.h"
#include "platform/base/types.h"

namespace xpsvocab {

inline constexpr LPCWSTR kPsk = printschema::kKeywordsNs;
inline constexpr LPCWSTR kPriv = printschema::kPrivateNs;

// A name with its namespace, display string id (0 none) and stored value.
struct PtVocabRow {
  LPCWSTR name;
  LPCWSTR ns;
  DWORD displayId;
  LONG value;
};

// A list of option rows.
struct PtRows {
  const PtVocabRow* rows;
  size_t count;
  const PtVocabRow* begin() const { return rows; }
  const PtVocabRow* end() const { return rows + count; }
  const PtVocabRow* ByValue(LONG value) const;
  // Compared by local name only.
  const PtVocabRow* ByName(const char16_t* local) const;
};

// A parameter definition.
struct PtParamRow {
  PtVocabRow row;
  LPCWSTR type;  // "integer" or "string"
  LPCWSTR unit;
  LONG minimum, maximum, multiple;  // integers; lengths for strings
  LPCWSTR defaultText;
  LPCWSTR mandatory;  // "Unconditional", "Conditional", "Optional"
};

// Feature rows: the feature's name and display string; `value` is the
// private-part offset it stands for (-1 a public field or none).
#define ZE_VOCAB_FEATURE(id) extern const PtVocabRow id;
ZE_VOCAB_FEATURE(kPageInputBin)
ZE_VOCAB_FEATURE(kPageMediaType)
ZE_VOCAB_FEATURE(kJobFitToPage)
ZE_VOCAB_FEATURE(kFitToSize)
ZE_VOCAB_FEATURE(kJobAutoTraySwitch)
ZE_VOCAB_FEATURE(kJobMediaCheck)
ZE_VOCAB_FEATURE(kJobMediaCheckMPT)
ZE_VOCAB_FEATURE(kJobManualFeedFromMPT)
ZE_VOCAB_FEATURE(kJobLongEdgeFeedFromMPT)
ZE_VOCAB_FEATURE(kJobPrint1stPageAsCoverPage)
ZE_VOCAB_FEATURE(kCoverPageSource)
ZE_VOCAB_FEATURE(kCoverPageMediaType)
ZE_VOCAB_FEATURE(kPageMediaSize)
ZE_VOCAB_FEATURE(kJobLayoutType)
ZE_VOCAB_FEATURE(kJobNUp)
ZE_VOCAB_FEATURE(kBorderLine)
ZE_VOCAB_FEATURE(kDirectionPortrait)
ZE_VOCAB_FEATURE(kDirectionLandscape)
ZE_VOCAB_FEATURE(kJobBind)
ZE_VOCAB_FEATURE(kJobBooklet)
ZE_VOCAB_FEATURE(kSignature)
ZE_VOCAB_FEATURE(kTwoPagesBooklet)
ZE_VOCAB_FEATURE(kRightToLeft)
ZE_VOCAB_FEATURE(kPagePoster)
ZE_VOCAB_FEATURE(kXDirectionPages)
ZE_VOCAB_FEATURE(kYDirectionPages)
ZE_VOCAB_FEATURE(kSheetOrientation)
ZE_VOCAB_FEATURE(kCropMarks)
ZE_VOCAB_FEATURE(kOverlap)
ZE_VOCAB_FEATURE(kJobDuplex)
ZE_VOCAB_FEATURE(kPageOrientation)
ZE_VOCAB_FEATURE(kPagePortraitDirection)
ZE_VOCAB_FEATURE(kPageLandscapeDirection)
ZE_VOCAB_FEATURE(kJobCollate)
ZE_VOCAB_FEATURE(kPageWatermark)
ZE_VOCAB_FEATURE(kWatermarkTrim)
ZE_VOCAB_FEATURE(kWatermarkPosition)
ZE_VOCAB_FEATURE(kWatermarkAdjustment)
ZE_VOCAB_FEATURE(kWatermarkFirstPageOnly)
ZE_VOCAB_FEATURE(kPageResolution)
ZE_VOCAB_FEATURE(kPageOutputColor)
ZE_VOCAB_FEATURE(kJobColorMatching)
ZE_VOCAB_FEATURE(kJobBlackFinish)
ZE_VOCAB_FEATURE(kJobAlwaysBlackToner)
ZE_VOCAB_FEATURE(kJobOverprintBlack)
ZE_VOCAB_FEATURE(kJobAdjustUltraFineLine)
ZE_VOCAB_FEATURE(kJobRunMaintenance)
ZE_VOCAB_FEATURE(kJobTonerSave)
ZE_VOCAB_FEATURE(kJobOfficeDocumentMode)
ZE_VOCAB_FEATURE(kJobZepSuperColor)
ZE_VOCAB_FEATURE(kJobOutputBin)
ZE_VOCAB_FEATURE(kJobStaple)
ZE_VOCAB_FEATURE(kJobHolePunch)
ZE_VOCAB_FEATURE(kNumberOfHoles)
// Names the provider neither writes nor reads; the render filters may.
ZE_VOCAB_FEATURE(kJobSkipBlankPages)
ZE_VOCAB_FEATURE(kJobPrintType)
#undef ZE_VOCAB_FEATURE

// Option lists.
extern const PtRows kOffOn;            // "Off" 0, "On" 1 (in the private namespace)
extern const PtRows kTrays;            // bin ids; AutoSelect first
extern const PtRows kMediaTypes;       // media ids; None first
extern const PtRows kPapers;           // paper ids; the first row of an id wins
extern const PtRows kLayoutTypes;
extern const PtRows kNupCounts;        // unnamed options: pages per sheet
extern const PtRows kBorderLines;
extern const PtRows kDirectionsPortrait;
extern const PtRows kDirectionsLandscape;
extern const PtRows kBindings;         // None first
extern const PtRows kSignatures;
extern const PtRows kPosterSizes;
extern const PtRows kPosterTiles;      // "_1".."_4"
extern const PtRows kSheetOrientations;
extern const PtRows kDuplexes;
extern const PtRows kOrientations;
extern const PtRows kDirections;       // "Normal", "Reversed"
extern const PtRows kCollates;
extern const PtRows kWatermarkKinds;   // "None", "Text"
extern const PtRows kFirstPageOnly;
extern const PtRows kWatermarkTrims;
extern const PtRows kWatermarkPositions;
extern const PtRows kResolutions;      // row 0 the empty placeholder; value = level
extern const PtRows kOutputColors;     // value = bits per pixel
extern const PtRows kColorMatchings;   // "Auto", the five targets, then "Disabled"
extern const PtRows kBlackFinishes;
extern const PtRows kOutputBinsStacker;
extern const PtRows kOutputBinsFinisher;
extern const PtRows kStaples;
extern const PtRows kHolePunches;
extern const PtRows kHoleCounts;
extern const PtRows kPrintTypes;

// X and Y of the resolution rows.
extern const LPCWSTR kResolutionX[4];
extern const LPCWSTR kResolutionY[4];
extern const LPCWSTR kResolutionLevel[4];

// Parameters.
extern const PtParamRow kPageLongEdgeFeed;
extern const PtParamRow kBindGutter;
extern const PtParamRow kCropMarksColor;
extern const PtParamRow kOverlappedMargin;
extern const PtParamRow kPageScaling;
extern const PtParamRow kJobCopies;
extern const PtParamRow kWatermarkText[8];  // Text, FontSize, Angle, FontColor, FontName, FontWeight, FontItalic, FontCharSet
extern const LPCWSTR kWatermarkTextProperty[8];
extern const PtParamRow kWatermarkAdjustX;
extern const PtParamRow kWatermarkAdjustY;
extern const PtParamRow kColorAdjust[4];  // colour brightness, saturation, grey brightness, contrast
extern const PtParamRow kJobDcsInfo;
extern const PtParamRow kJobInfoPjl;
extern const PtParamRow kJobDeviceOption;
extern const PtParamRow kJobSourceOption;
// Parameter names for the render filters only.
extern const LPCWSTR kFilterOnlyParameters[7];

// The N-up grid of a page count: columns, rows and the layout code.
struct NupGrid {
  LONG columns, rows, code;
};
NupGrid NupGridOf(LONG pagesPerSheet);

// Colour texts: "#FF" and RRGGBB in upper-case hexadecimal; reading skips
// three characters and takes up to six digits (others count 0), giving
// COLORREF 0x00BBGGRR.
void FormatArgbColor(DWORD colorref, WCHAR (&out)[10]);
DWORD ParseArgbColor(const char16_t* text);
// The leading decimal integer (blanks, a sign, digits); 0 without one.
LONG TextToInt(const char16_t* text);

}  // namespace xpsvocab
