#pragma once
// The document's text watermarks: the records of the plug-in INI's section
// "Watermark" (one key "WTMK00<n>" per watermark, in list order), the
// printer fonts of the watermark font file, and the copy of the chosen one
// into the private DEVMODE part the rendering plug-in prints from.

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/strings/locale.h"
#include "psplugin/common/ps_oem_devmode.h"

inline constexpr int kMaxPsWatermarks = 16;
inline constexpr int kPsWatermarkTextChars = 128;
inline constexpr int kPsWatermarkFontChars = 32;

struct PsWatermarkRecord {
  DWORD size;        // points, 1..600
  DWORD fontNumber;  // entry fontNumber + 1 of the font file
  SHORT angle;       // degrees, counterclockwise
  LONG adjustX, adjustY;
  DWORD color;  // 0x00BBGGRR
  WCHAR text[kPsWatermarkTextChars + 1];
  WCHAR fontName[kPsWatermarkFontChars + 1];
  DWORD weight;  // 400, 700; 0 before a style was chosen
  BYTE italic, charSet;
  WORD position, frameStyle, background;
  BYTE firstPageOnly;
  WORD fontStyleCode;
};

// The value of one INI record ("%d,%d,%d,%d,%d,%lu,%s,%s,%d,..."): the
// text with a backslash before each backslash, comma and semicolon.
std::u16string FormatPsWatermarkValue(const PsWatermarkRecord& record);
// Reads a value into `record` (fields missing at the end read as 0 or
// empty); ',' and ';' both separate. Never reads past the value's end; a
// text over 128 or a font name over 32 characters is cut.
void ParsePsWatermarkValue(std::u16string_view value, PsWatermarkRecord& record);

// The records of the section in file order while the key names begin with
// 'W' (a "Version" key first loads none); at most 16. False when memory ran
// out (the records read so far stay).
bool LoadPsWatermarkRecords(const std::u16string& ini, std::vector<PsWatermarkRecord>& records);
// Rewrites the section from `records` (keys renumbered from 1); false when a
// write failed.
bool SavePsWatermarkRecords(const std::u16string& ini, const std::vector<PsWatermarkRecord>& records);

// The None entry: 72 points, 45 degrees, light grey, centred, the given
// text and font name, the given font number.
void SetDefaultPsWatermark(PsWatermarkRecord& record, DWORD font_number, std::u16string_view none_text,
                           std::u16string_view font_name);
// The font number a new watermark starts with: under a Japanese thread
// locale the font file's DefaultNo less one (not below 0), else 0.
DWORD DefaultPsWatermarkFontNumber(const std::u16string& font_file, LCID locale);
// The printer font of the record's font entry and style: a Japanese entry
// (field 4 starting with the word for Japan) gives field 3 and the style
// code italic + 2 x bold; a Latin one the field of its style (1 regular,
// 2 italic, 3 bold, 4 bold italic) and code 5 when italic.
void ResolvePsWatermarkFont(const std::u16string& font_file, PsWatermarkRecord& record);
// The five comma-separated fields of font entry `number` (from 1), empty
// ones for a missing entry; Japanese when field 4 starts with the word for
// Japan.
std::vector<std::u16string> PsWatermarkFontEntry(const std::u16string& font_file, DWORD number);
bool IsJapanesePsFontEntry(const std::vector<std::u16string>& fields);
// The display names of the font file's entries, in order; under a
// non-Japanese locale the list ends before entry DefaultNo.
std::vector<std::u16string> PsWatermarkFontNames(const std::u16string& font_file, LCID locale);

// The chosen watermark into the DEVMODE part (selection 0: none).
void StorePsWatermarkInDevmode(PsOemDevmode& dm, const PsWatermarkRecord& record, DWORD selection);
// "%1.2f %1.2f %1.2f" of the colour's red, green and blue over 255, in the
// "C" locale.
std::string PsWatermarkColorText(DWORD color);
