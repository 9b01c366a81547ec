/*
 * Turns equipment text from the model data into bit masks. Each parser cuts the text at its first
 * double quote, then hands it to ParseEquipmentMarks with a table of prefixes, accepted characters
 * and their bits.
 */
#include <string>

#include "driver/core/field_parsers.h"
#include "driver/strata/modeldata/strata_model_data.h"

namespace {

// The value up to its first double quote, which ends it.
std::u16string UpToQuote(LPCWSTR text) {
  std::u16string s(text ? text : u"");
  const size_t q = s.find(u'"');
  if (q != std::u16string::npos) s.resize(q);
  return s;
}

}  // namespace

DWORD StrataParseSourceMask(LPCWSTR text) {
  static const DWORD kTray[] = {0x1, 0x2, 0x10, 0x20, 0x40, 0x80, 0x4, 0x8, 0x100, 0x200};
  static const DWORD kStacker[] = {0x10000, 0x20000};
  static const DWORD kFinisher[] = {0x40000, 0x80000};
  // Each bit array has one entry per character of its mark string, so both must change together;
  // the 0 here fills the place of L.
  static const DWORD kEjs[] = {0x1000000, 0x4000000, 0, 0x2000000, 0x8000000, 0x10000000, 0x40000000};
  static const EquipmentMark kMarks[] = {
      {"TRAY.", "12345AMPDF", kTray, 0xFF, false},
      {"STK.", "UD", kStacker, 0x30000, false},
      {"FIN.", "UD", kFinisher, 0xC0000, false},
      {"EJS", "23L23PS", kEjs, 0x5F000000, true},
  };
  const std::u16string value = UpToQuote(text);
  return ParseEquipmentMarks(value.c_str(), kMarks, 4, true);
}

WORD StrataParseFinisherType(LPCWSTR text) {
  static const DWORD kPunch[] = {0x1, 0x2, 0x4};
  static const DWORD kTray[] = {0x100, 0x200, 0x400, 0x800, 0x1000};
  static const EquipmentMark kMarks[] = {
      {"PUNCH.", "234", kPunch, 1, true},
      {"TRAY.", "12345", kTray, 0x1A00, false},
  };
  const std::u16string value = UpToQuote(text);
  // The largest table bit is 0x1000, so narrowing to WORD drops none of them.
  return static_cast<WORD>(ParseEquipmentMarks(value.c_str(), kMarks, 2, true));
}
