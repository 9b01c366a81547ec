// The two colour-matching records a part carries: read from the model's
// colour-matching file (256-byte records, a count byte and the data) for a
// preset, or from the user's Color and Gamma INI values as hexadecimal
// text. Both sources are files others can write: counts are bounded by the
// record and a text that does not fit fails rather than being cut.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/files/file_io.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr int kCcmFileItem = 49;
constexpr size_t kHexTextChars = 512;
constexpr size_t kMaxDataBytes = kCcmRecordBytes - 1;

std::u16string ModelOf(const OemDevmodePart* part) {
  WCHAR m[32];
  part->modelName.copy(m, 32);
  return m;
}

// The colour-matching file of the model: item 49 of its section or
// [General], else the built-in name, beside the module.
std::u16string CcmFilePath(const std::u16string& model) {
  WCHAR name[260] = {};
  std::u16string section = model;
  if (const XpsModelCaps* caps = XpsGetModelCaps(model.c_str())) {
    WCHAR m[66];
    caps->modelName.copy(m, 66);
    section = m;
  }
  if (!XpsReadModuleDataItem(kCcmFileItem, section.c_str(), name, 260) || !name[0])
    std::u16string(u"ZECCM133.BIN").copy(name, 259);
  WCHAR path[520] = {};
  XpsModuleRelativePath(name, path, 520);
  return path;
}

// The file's records N1 and N2 (count byte and data each); false when the
// file cannot be opened.
bool ReadRecords(const std::u16string& path, LONG n1, LONG n2, std::vector<BYTE>* r1, std::vector<BYTE>* r2) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  const LONG last = std::max<LONG>({n1, n2, 0});
  std::vector<BYTE> bytes(static_cast<size_t>(last + 1) * kCcmRecordBytes, 0);
  DWORD got = 0, total = 0;
  while (total < bytes.size() && ReadFile(f, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got, nullptr) && got)
    total += got;
  CloseHandle(f);
  auto take = [&](LONG n, std::vector<BYTE>* out) {
    out->assign(kCcmRecordBytes, 0);
    if (n >= 0) std::memcpy(out->data(), bytes.data() + static_cast<size_t>(n) * kCcmRecordBytes, kCcmRecordBytes);
  };
  take(n1, r1);
  take(n2, r2);
  return true;
}

// Hexadecimal text to bytes; false for an empty, odd, over-long or
// non-hexadecimal text.
bool ParseHex(const WCHAR* text, std::vector<BYTE>* out) {
  auto digit = [](WCHAR c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  size_t n = 0;
  while (text[n]) ++n;
  if (n == 0 || n % 2 || n / 2 > kMaxDataBytes) return false;
  out->clear();
  for (size_t i = 0; i < n; i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<BYTE>(hi << 4 | lo));
  }
  return true;
}

}  // namespace

void StoreColorMatchingRecord(BYTE* record, ze::Le16* length, const BYTE* data, size_t n) {
  n = std::min(n, kMaxDataBytes);
  BYTE sum = 0;
  for (size_t i = 0; i < n; ++i) sum = static_cast<BYTE>(sum + data[i]);
  std::memcpy(record, data, n);
  record[n] = static_cast<BYTE>(0x55 - sum);
  length->set(static_cast<WORD>(n));
}

BOOL LoadColorMatchingRecordsFromFile(OemDevmodePart* part) {
  if (!part) return FALSE;
  const std::u16string model = ModelOf(part);
  LONG n1 = -1, n2 = -1;
  XpsReadColorMatchingChoice(model.c_str(), part->colorAdjustOpt.get(), &n1, &n2);
  std::vector<BYTE> r1, r2;
  if (!ReadRecords(CcmFilePath(model), n1, n2, &r1, &r2)) {
    part->ccmRecord1Length.set(0);
    part->ccmRecord2Length.set(0);
    return FALSE;
  }
  StoreColorMatchingRecord(part->ccmRecord1, &part->ccmRecord1Length, r1.data() + 1, r1[0]);
  StoreColorMatchingRecord(part->ccmRecord2, &part->ccmRecord2Length, r2.data() + 1, r2[0]);
  return TRUE;
}

BOOL LoadColorMatchingRecordsFromIni(HANDLE printer, OemDevmodePart* part) {
  if (!part) return FALSE;
  const std::u16string model = ModelOf(part);
  WCHAR ini[260] = {};
  XpsGetColorInfoFilePath(printer, model.c_str(), ini);
  const WCHAR* section = part->userColorTable.get() == 1 ? u"Gamma" : u"Color";
  const std::u16string number = ze::Utf8ToUtf16(std::to_string(part->userColorNumber.get()));
  WCHAR text[kHexTextChars + 2];
  std::vector<BYTE> data;
  auto load = [&](const char16_t* prefix, BYTE* record, ze::Le16* length) {
    text[0] = 0;
    if (ini[0]) GetPrivateProfileStringW(section, (prefix + number).c_str(), u"", text, kHexTextChars + 1, ini);
    if (!ParseHex(text, &data)) return false;
    StoreColorMatchingRecord(record, length, data.data(), data.size());
    return true;
  };
  if (!load(u"CCMNT", part->ccmRecord1, &part->ccmRecord1Length)) {
    part->ccmRecord1Length.set(0);
    part->ccmRecord2Length.set(0);
    return FALSE;
  }
  if (!load(u"CCMNV", part->ccmRecord2, &part->ccmRecord2Length)) {
    part->ccmRecord2Length.set(0);
    return FALSE;
  }
  return TRUE;
}

void FormatColorMatchingHex(const BYTE* data, size_t count, LPWSTR out) {
  if (!out) return;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::u16string t = u"000000E4";
  for (size_t i = 0; i < count && t.size() + 2 < kHexTextChars; ++i) {
    t += static_cast<char16_t>(kDigits[data[i] >> 4]);
    t += static_cast<char16_t>(kDigits[data[i] & 15]);
  }
  std::copy(t.begin(), t.end(), out);
  out[t.size()] = 0;
}

BOOL ReadColorMatchingHexStrings(const OemDevmodePart* part, LPWSTR nt, LPWSTR nv) {
  if (!part) return FALSE;
  const std::u16string model = ModelOf(part);
  LONG n1 = -1, n2 = -1;
  XpsReadColorMatchingChoice(model.c_str(), part->colorAdjustOpt.get(), &n1, &n2);
  std::vector<BYTE> r1, r2;
  if (!ReadRecords(CcmFilePath(model), n1, n2, &r1, &r2)) return FALSE;
  if (r1[0] == 228 && nt) FormatColorMatchingHex(r1.data() + 1, 228, nt);
  if (r2[0] == 228 && nv) FormatColorMatchingHex(r2.data() + 1, 228, nv);
  return TRUE;
}
