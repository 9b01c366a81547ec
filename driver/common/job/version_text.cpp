/*
 * Composes the driver's version text from the [Version] keys of a .VER file. ReadDriverVersionText
 * takes the option version whole or joins the shortened DriverVer with the piece
 * InternalVersionPart cuts out; ReadDriverVerVersion keeps the last component. The file is read
 * again at each call and nothing is kept in between. FindVersionFile picks a .ver path out of a
 * list of dependent files.
 */
#include "driver/common/job/version_text.h"

#include <algorithm>
#include <string>

#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

// Counts the terminator, so a longer value is cut to 259 characters.
constexpr DWORD kValueChars = 260;
// "MM/DD/YYYY," ahead of the dotted version.
constexpr size_t kDateChars = 11;

std::u16string ReadVersionKey(LPCWSTR file, LPCWSTR key) {
  WCHAR buf[kValueChars];
  GetPrivateProfileStringW(u"Version", key, u"", buf, kValueChars, file);
  return buf;
}

// "3.8.9.0" -> "3.8.9", "3.8.9.12" -> "3.8.9": the last component has one
// or two digits. Nothing before the date's end is read.
std::u16string DottedWithoutLast(const std::u16string& driver_ver) {
  if (driver_ver.size() <= kDateChars) return {};
  std::u16string dotted = driver_ver.substr(kDateChars);
  size_t n = dotted.size();
  if (n >= 2 && dotted[n - 2] == u'.')
    dotted.resize(n - 2);
  else
    dotted.resize(n >= 3 ? n - 3 : 0);
  return dotted;
}

void CopyOut(const std::u16string& text, LPWSTR out, DWORD size) {
  // `size` must be at least 1, which the caller checks, or size - 1 would wrap.
  size_t n = text.size() < size ? text.size() : size - 1;
  std::char_traits<char16_t>::copy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

std::u16string InternalVersionPart(const std::u16string& internal, size_t* written) {
  if (written) *written = 0;
  bool quoted = false;
  int dashes = 0;
  for (size_t i = 0; i < internal.size(); ++i) {
    if (internal[i] == u'"') quoted = !quoted;
    // The count goes up only for a dash outside quotes, as || stops earlier for the rest. In
    // A-"B-C"-D the dash between B and C is passed over and D is returned.
    if (internal[i] != u'-' || quoted || ++dashes < 2) continue;
    std::u16string rest = internal.substr(i + 1);
    // Taken before the quotes go: "_1.0.3EF" counts 10, though 8 characters are returned.
    if (written) *written = rest.size();
    if (!rest.empty() && rest.front() == u'"') {
      rest.erase(0, 1);
      if (!rest.empty()) rest.pop_back();
    }
    return rest;
  }
  return {};
}

int ReadDriverVersionText(LPCWSTR version_file, LPWSTR out, DWORD size, BOOL driver_only) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!version_file) return 0;
  if (!driver_only) {
    std::u16string option = ReadVersionKey(version_file, u"OptionVer");
    if (!option.empty()) {
      CopyOut(option, out, size);
      return 0;
    }
  }
  std::u16string text = DottedWithoutLast(ReadVersionKey(version_file, u"DriverVer"));
  std::u16string internal = InternalVersionPart(ReadVersionKey(version_file, u"InternalVer"));
  // Testing size > 10 first keeps the unsigned size - 10 from wrapping. With size 12 an internal
  // part of up to 2 characters is joined.
  if (size > 10 && internal.size() <= size - 10) text += internal;
  CopyOut(text, out, size);
  return 0;
}

std::u16string ReadDriverVerVersion(LPCWSTR version_file) {
  constexpr DWORD kReadChars = 64;      // 63 and the terminator
  constexpr size_t kCommaWithin = 32;
  constexpr size_t kVersionChars = 32;
  if (!version_file) return {};
  WCHAR buf[kReadChars];
  GetPrivateProfileStringW(u"Version", u"DriverVer", u"", buf, kReadChars, version_file);
  std::u16string_view value(buf);
  size_t comma = value.substr(0, kCommaWithin).find(u',');
  if (comma == std::u16string_view::npos) return {};
  std::u16string_view rest = value.substr(comma + 1);
  // Without a quote find gives npos, so the minimum is 32, and substr stops at the end of a
  // shorter text.
  rest = rest.substr(0, std::min(rest.find(u'"'), kVersionChars));
  return std::u16string(rest);
}

std::u16string FindVersionFile(LPCWSTR dependent_files) {
  std::u16string found;
  for (LPCWSTR p = dependent_files; p && *p; p += wcslen(p) + 1) {
    std::u16string_view path(p);
    if (path.size() >= 4 && ze::EqualsNoCase(path.substr(path.size() - 4), u".ver")) found = path;
  }
  return found;
}
