/*
 * Converts text watermarks between three forms: a comma-separated value in a profile file, a
 * record in memory and the fields of the private DEVMODE part. Loading parses each value field by
 * field, saving rewrites the whole section from the list, and storing copies one chosen record for
 * printing. The font helpers look up numbered entries of a separate font file; a record's font
 * number is one less than its entry's number. The fields carry no names in the value, so formatter
 * and parser must keep the same order.
 */
#include "psplugin/ui/ps_watermark_records.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "driver/common/dialogs/watermark_store.h"
#include "driver/core/field_parsers.h"
#include "platform/files/profile.h"
#include "platform/strings/format.h"

namespace {

constexpr const char16_t* kSection = u"Watermark";
constexpr LCID kJapanese = 0x0411;

bool IsSeparator(char16_t c) { return c == u',' || c == u';'; }

// The characters up to the next separator (or the end); `p` is left on the
// separator.
std::u16string_view NextField(std::u16string_view value, size_t& p) {
  const size_t start = p;
  while (p < value.size() && !IsSeparator(value[p])) ++p;
  return value.substr(start, p - start);
}

void StepOver(std::u16string_view value, size_t& p) {
  if (p < value.size()) ++p;
}

// The field is copied into a string of its own, whose terminator stops the number parser at the
// field's end, and its separator is then skipped. For "72,0,45" three calls give 72, 0 and 45.
LONG NumberField(std::u16string_view value, size_t& p) {
  std::u16string field(NextField(value, p));
  StepOver(value, p);
  LPWSTR cursor = field.data();
  return ParseSignedNumberField(&cursor);
}

template <size_t N>
void CopyText(WCHAR (&out)[N], std::u16string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = u'\0';
}

std::u16string Read(const std::u16string& file, const char16_t* section, const char16_t* key, DWORD size) {
  std::u16string out(size, u'\0');
  // The call returns the length without the terminator, so the string shrinks to the value itself.
  // With size 1024 at most 1023 characters come back.
  out.resize(GetPrivateProfileStringW(section, key, u"", out.data(), size, file.c_str()));
  return out;
}

}  // namespace

std::vector<std::u16string> PsWatermarkFontEntry(const std::u16string& font_file, DWORD number) {
  const std::u16string value = Read(font_file, u"PrinterFont", ze::FormatW(u"%lu", number).c_str(), 1024);
  std::vector<std::u16string> fields;
  const WCHAR* p = value.c_str();
  // Five fields are pushed whatever the entry holds, which lets ResolvePsWatermarkFont index
  // fields 0 to 3 without a size test.
  for (int i = 0; i < 5; ++i) fields.push_back(GetCommaField(p));
  return fields;
}

bool IsJapanesePsFontEntry(const std::vector<std::u16string>& fields) {
  return fields.size() > 3 && fields[3].size() >= 2 && fields[3][0] == u'\u65E5' && fields[3][1] == u'\u672C';
}

std::u16string FormatPsWatermarkValue(const PsWatermarkRecord& r) {
  std::u16string text;
  for (const WCHAR* c = r.text; *c; ++c) {
    // Without the backslash a separator in the text would end the field early and shift the fields
    // after it. The text a,b is written as a\,b.
    if (*c == u'\\' || *c == u',' || *c == u';') text.push_back(u'\\');
    text.push_back(*c);
  }
  return ze::FormatW(u"%d,%d,%d,%d,%d,%lu,%s,%s,%d,%d,%d,%d,%d,%d,%d,%d", static_cast<int>(r.size),
                     static_cast<int>(r.fontNumber), r.angle, static_cast<int>(r.adjustX), static_cast<int>(r.adjustY),
                     static_cast<unsigned long>(r.color), text.c_str(), r.fontName, static_cast<int>(r.weight),
                     r.italic, r.charSet, r.position, r.frameStyle, r.background, r.firstPageOnly, r.fontStyleCode);
}

void ParsePsWatermarkValue(std::u16string_view value, PsWatermarkRecord& r) {
  size_t p = 0;
  r.size = static_cast<DWORD>(NumberField(value, p));
  r.fontNumber = static_cast<DWORD>(NumberField(value, p));
  r.angle = static_cast<SHORT>(NumberField(value, p));
  r.adjustX = NumberField(value, p);
  r.adjustY = NumberField(value, p);
  r.color = static_cast<DWORD>(NumberField(value, p));
  std::u16string text;
  // Only an unescaped separator ends the text, as the character after a backslash is taken before
  // the loop tests again; NextField would stop at an escaped one.
  while (p < value.size() && !IsSeparator(value[p])) {
    // A backslash takes the next character literally; a lone one at the
    // end is dropped.
    if (value[p] == u'\\' && ++p == value.size()) break;
    text.push_back(value[p++]);
  }
  StepOver(value, p);
  CopyText(r.text, text);
  CopyText(r.fontName, NextField(value, p));
  StepOver(value, p);
  r.weight = static_cast<DWORD>(NumberField(value, p));
  r.italic = static_cast<BYTE>(NumberField(value, p));
  r.charSet = static_cast<BYTE>(NumberField(value, p));
  r.position = static_cast<BYTE>(NumberField(value, p));
  r.frameStyle = static_cast<BYTE>(NumberField(value, p));
  r.background = static_cast<BYTE>(NumberField(value, p));
  r.firstPageOnly = static_cast<BYTE>(NumberField(value, p));
  r.fontStyleCode = static_cast<BYTE>(NumberField(value, p));
}

bool LoadPsWatermarkRecords(const std::u16string& ini, std::vector<PsWatermarkRecord>& records) {
  WCHAR names[1024] = {};
  // With no key name the call returns the section's key names, each ended by a null and the list
  // by one more. That last null is not 'W' and so also ends the loop.
  GetPrivateProfileStringW(kSection, nullptr, u"", names, 1024, ini.c_str());
  for (const WCHAR* name = names; *name == u'W'; name += std::char_traits<char16_t>::length(name) + 1) {
    if (records.size() >= kMaxPsWatermarks) break;
    const std::u16string value = Read(ini, kSection, name, 1024);
    try {
      records.emplace_back();
    } catch (const std::bad_alloc&) {
      return false;
    }
    ParsePsWatermarkValue(value, records.back());
  }
  return true;
}

bool SavePsWatermarkRecords(const std::u16string& ini, const std::vector<PsWatermarkRecord>& records) {
  // A null key deletes the whole section, so a shorter list leaves no old keys behind.
  WritePrivateProfileStringW(kSection, nullptr, nullptr, ini.c_str());
  bool ok = true;
  const size_t count = std::min<size_t>(records.size(), kMaxPsWatermarks);
  for (size_t n = 1; n <= count; ++n) {
    const std::u16string key = ze::FormatW(u"WTMK00%u", static_cast<unsigned>(n));
    ok &= WritePrivateProfileStringW(kSection, key.c_str(), FormatPsWatermarkValue(records[n - 1]).c_str(),
                                     ini.c_str()) != FALSE;
  }
  return ok;
}

void SetDefaultPsWatermark(PsWatermarkRecord& r, DWORD font_number, std::u16string_view none_text,
                           std::u16string_view font_name) {
  r = PsWatermarkRecord{};
  r.size = 72;
  r.fontNumber = font_number;
  r.angle = 45;
  r.color = 0xC0C0C0;
  CopyText(r.text, none_text);
  CopyText(r.fontName, font_name);
  r.position = 3;
}

DWORD DefaultPsWatermarkFontNumber(const std::u16string& font_file, LCID locale) {
  // Outside the Japanese locale entry 1 is taken, which is font number 0. Under it a DefaultNo of
  // 5 gives 4, and a missing one reads as 0 and stays 0 rather than wrapping round.
  const UINT number =
      locale == kJapanese ? GetPrivateProfileIntW(u"PrinterFont", u"DefaultNo", 0, font_file.c_str()) : 1;
  return number == 0 ? 0 : number - 1;
}

void ResolvePsWatermarkFont(const std::u16string& font_file, PsWatermarkRecord& r) {
  const std::vector<std::u16string> fields = PsWatermarkFontEntry(font_file, r.fontNumber + 1);
  // Only a weight of exactly 700 counts as bold; 400 and the unset 0 both select the regular
  // faces.
  const bool bold = r.weight == 700;
  const bool italic = r.italic != 0;
  if (IsJapanesePsFontEntry(fields)) {
    CopyText(r.fontName, fields[2]);
    r.fontStyleCode = static_cast<WORD>((italic ? 1 : 0) + (bold ? 2 : 0));
  } else {
    CopyText(r.fontName, fields[(italic ? 1 : 0) + (bold ? 2 : 0)]);
    r.fontStyleCode = italic ? 5 : 0;
  }
}

std::vector<std::u16string> PsWatermarkFontNames(const std::u16string& font_file, LCID locale) {
  const UINT default_no = GetPrivateProfileIntW(u"PrinterFont", u"DefaultNo", 0, font_file.c_str());
  std::vector<std::u16string> names;
  for (DWORD n = 1;; ++n) {
    // A missing DefaultNo reads as 0, which n never equals, so the list then runs to the first
    // empty entry.
    if (locale != kJapanese && n == default_no) break;
    const std::u16string value = Read(font_file, u"PrinterFont", ze::FormatW(u"%lu", n).c_str(), 1024);
    if (value.empty()) break;
    const WCHAR* p = value.c_str();
    names.push_back(GetCommaField(p));
  }
  return names;
}

std::string PsWatermarkColorText(DWORD color) {
  // Two decimals of n/255 never fall on a tie, so rounding the integer
  // ratio gives what a correctly rounding %1.2f gives.
  std::string out;
  for (int shift : {0, 8, 16}) {
    const unsigned n = (color >> shift) & 0xFF;
    // Adding 255, half of 510, rounds to the nearest hundredth. For 0xC0, 192 x 200 + 255 = 38655,
    // and 38655 / 510 gives 75, printed as 0.75.
    const unsigned hundredths = (n * 200 + 255) / 510;
    if (!out.empty()) out += ' ';
    out += ze::FormatA("%u.%02u", hundredths / 100, hundredths % 100);
  }
  return out;
}

void StorePsWatermarkInDevmode(PsOemDevmode& dm, const PsWatermarkRecord& r, DWORD selection) {
  dm.watermarkIndex.set(selection);
  dm.wmField1.set(r.size);
  dm.wmField2.set(r.fontNumber);
  dm.wmField3.set(r.angle);
  dm.wmField4.set(r.adjustX);
  dm.wmField5.set(r.adjustY);
  dm.wmField6.set(r.color);
  dm.wmFaceName.set(r.fontName);
  dm.wmField9.set(r.weight);
  dm.wmField10 = r.italic;
  dm.wmField11 = r.charSet;
  dm.wmField12.set(static_cast<SHORT>(r.position));
  dm.wmField13.set(static_cast<SHORT>(r.frameStyle));
  dm.wmField14.set(static_cast<SHORT>(r.background));
  dm.wmField15 = r.firstPageOnly;
  dm.wmField16.set(static_cast<SHORT>(r.fontStyleCode));
  // Clearing the array and copying at most its size less one keeps the text terminated.
  std::memset(dm.wmColorText, 0, sizeof dm.wmColorText);
  const std::string color = PsWatermarkColorText(r.color);
  std::memcpy(dm.wmColorText, color.data(), std::min(color.size(), sizeof dm.wmColorText - 1));
  dm.wmText.set(r.text);
}
