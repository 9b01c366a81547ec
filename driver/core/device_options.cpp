#include "driver/core/device_options.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/base/little_endian.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"

namespace {

// DEVMODE fields of the installed options.
constexpr size_t kDmFields = 72, kDmDuplex = 94, kLayoutType = 220, kOutputBin = 928, kInstalledOptions = 930;
constexpr size_t kSourceOption = 934, kFinishingFlags = 1068, kPunchOn = 1070, kDocContents = 1096;
constexpr size_t kEnvWarning = 1098, kPunchUnit = 1750, kFinishPosition = 1751, kStaplePosition = 1752;
constexpr size_t kPunchHoles = 1753, kPrinterAccess = 2450, kInstallDuplex = 4372;
constexpr DWORD kDmDuplexField = 0x00001000;
constexpr WORD kOptionFinisher = 0x1, kOptionDuplexUnit = 0x8, kOptionMask = 0x2F;
constexpr size_t kPrivateOffset = 220, kPrivateBytes = 4204;

WORD Word(const BYTE* d, size_t at) { return ze::LoadLe<WORD>(d + at); }
DWORD Dword(const BYTE* d, size_t at) { return ze::LoadLe<DWORD>(d + at); }
void PutWord(BYTE* d, size_t at, WORD v) { ze::StoreLe<WORD>(d + at, v); }
void PutDword(BYTE* d, size_t at, DWORD v) { ze::StoreLe<DWORD>(d + at, v); }

bool NewPlatform() { return DriverSystemVersion().dwMajorVersion >= 6; }

bool ReadPrinterDword(HANDLE printer, LPCWSTR name, DWORD& value) {
  DWORD type = 0, needed = 0, v = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&v), sizeof v, &needed) !=
          ERROR_SUCCESS ||
      needed != sizeof v)
    return false;
  value = v;
  return true;
}

void WritePrinterDword(HANDLE printer, LPCWSTR name, DWORD value) {
  SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
}

std::u16string PrinterNameOf(HANDLE printer) {
  const ze::GlobalBlock info(AllocPrinterInfo(printer, 2));
  if (!info) return {};
  const auto* p = static_cast<const PRINTER_INFO_2W*>(info.get());
  return p->pPrinterName ? p->pPrinterName : u"";
}

std::u16string MirrorSection(HANDLE printer) {
  std::u16string name = PrinterNameOf(printer);
  return name.empty() ? name : name + u", Device Option";
}

// The installed option: the INI mirror first on newer platforms, then the
// printer data; false when neither holds it.
bool ReadOption(HANDLE printer, LPCWSTR name, DWORD& value) {
  if (NewPlatform()) {
    std::u16string section = MirrorSection(printer);
    if (!section.empty()) {
      LONG v = static_cast<LONG>(GetPrivateProfileIntW(section.c_str(), name, -1, MachineIniPath()));
      if (v != -1) {
        value = static_cast<DWORD>(v);
        return true;
      }
    }
  }
  return ReadPrinterDword(printer, name, value);
}

// A field of a watermark value (at most 128 characters); p moves past it.
std::u16string NextField(const WCHAR*& p) {
  std::u16string f;
  while (*p && *p != u',') {
    if (f.size() < 128) f.push_back(*p);
    ++p;
  }
  if (*p == u',') ++p;
  return f;
}

template <typename T>
T Clamp(LONG v, LONG low, LONG high, LONG toLow, LONG toHigh) {
  if (v > high) return static_cast<T>(toHigh);
  if (v < low) return static_cast<T>(toLow);
  return static_cast<T>(v);
}

void ClampWatermark(WatermarkDefinition& r, LONG size, LONG angle, LONG color, LONG x, LONG y) {
  r.size = Clamp<SHORT>(size, 2, 600, 1, 600);
  r.angle = Clamp<SHORT>(angle, -179, 180, -180, 180);
  r.color = color < 1 ? 0 : color >= 0xFFFFFF ? 0xFFFFFF : static_cast<DWORD>(color);
  r.xOffset = Clamp<LONG>(x, -999, 1000, -1000, 1000);
  r.yOffset = Clamp<LONG>(y, -999, 1000, -1000, 1000);
}

void SetBit(WORD* bitmap, LONG page) {
  if (page >= 0 && page < 1024) bitmap[page / 16] = static_cast<WORD>(bitmap[page / 16] | (1u << (page % 16)));
}

}  // namespace

void WriteDeviceOptions(HANDLE printer, const BYTE* d) {
  if (!d) return;
  WritePrinterDword(printer, u"DeviceOption", Word(d, kInstalledOptions));
  WritePrinterDword(printer, u"SourceOption", Word(d, kSourceOption));
  WritePrinterDword(printer, u"PunchUnit", d[kPunchUnit]);
  WritePrinterDword(printer, u"EnvDocContents", Word(d, kDocContents));
  WritePrinterDword(printer, u"EnvWarningDisplay", Word(d, kEnvWarning));
  WritePrinterDword(printer, u"PrinterAccess", Word(d, kPrinterAccess));
  if (!NewPlatform()) return;
  std::u16string section = MirrorSection(printer);
  if (section.empty()) return;
  auto text = [](DWORD v) { return ze::Utf8ToUtf16(std::to_string(static_cast<int>(v))); };
  WritePrivateProfileStringW(section.c_str(), u"SourceOption", text(Word(d, kSourceOption)).c_str(), MachineIniPath());
  WritePrivateProfileStringW(section.c_str(), u"DeviceOption", text(Word(d, kInstalledOptions)).c_str(), MachineIniPath());
  WritePrivateProfileStringW(section.c_str(), u"PunchUnit", text(d[kPunchUnit]).c_str(), MachineIniPath());
}

void ApplyDeviceOptions(HANDLE printer, BYTE* d) {
  if (!d) return;
  DWORD v = 0;
  if (!ReadOption(printer, u"DeviceOption", v)) return WriteDeviceOptions(printer, d);
  const WORD options = static_cast<WORD>(v & kOptionMask);
  PutWord(d, kInstalledOptions, options);
  DWORD fields = Dword(d, kDmFields);
  PutDword(d, kDmFields, (options & kOptionDuplexUnit) ? fields | kDmDuplexField : fields & ~kDmDuplexField);
  if (!(options & kOptionFinisher)) {
    if (Word(d, kOutputBin) == 17 || Word(d, kOutputBin) == 18) PutWord(d, kOutputBin, 1);
    PutDword(d, kFinishingFlags, 0);
    d[kFinishPosition] = d[kStaplePosition] = d[kPunchHoles] = 0;
  }
  if (!(options & kOptionDuplexUnit)) {
    PutWord(d, kDmDuplex, 1);
    if (Dword(d, kLayoutType) == 1) PutDword(d, kLayoutType, 0);
  }
  if (!ReadOption(printer, u"SourceOption", v)) return WriteDeviceOptions(printer, d);
  PutWord(d, kSourceOption, static_cast<WORD>(v));
  if (!ReadOption(printer, u"PunchUnit", v)) return WriteDeviceOptions(printer, d);
  d[kPunchUnit] = static_cast<BYTE>(v);
  if (d[kPunchUnit] == 0) {
    PutWord(d, kPunchOn, 0);
    d[kPunchHoles] = 0;
  }
  if (!ReadPrinterDword(printer, u"EnvDocContents", v)) return WriteDeviceOptions(printer, d);
  PutWord(d, kDocContents, static_cast<WORD>(v));
  if (ReadPrinterDword(printer, u"EnvWarningDisplay", v)) PutWord(d, kEnvWarning, static_cast<WORD>(v));
  if (ReadPrinterDword(printer, u"PrinterAccess", v)) PutWord(d, kPrinterAccess, static_cast<WORD>(v));
}

int ApplyInstallDuplexDefault(HANDLE printer, LPCWSTR, int mode) {
  auto copyOf = [](const DEVMODEW* dm) {
    const BYTE* b = reinterpret_cast<const BYTE*>(dm);
    return dm ? std::vector<BYTE>(b, b + ze::spooler::DevmodeSize(dm)) : std::vector<BYTE>();
  };
  std::vector<BYTE> global, user;
  if (const ze::GlobalBlock info{AllocPrinterInfo(printer, 8)})
    global = copyOf(static_cast<PRINTER_INFO_8W*>(info.get())->pDevMode);
  if (global.empty())
    if (const ze::GlobalBlock info{AllocPrinterInfo(printer, 2)})
      global = copyOf(static_cast<PRINTER_INFO_2W*>(info.get())->pDevMode);
  if (global.empty()) {
    LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    if (size > 0) {
      global.assign(static_cast<size_t>(size), 0);
      if (DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(global.data()), nullptr,
                              DM_OUT_BUFFER) < 0 ||
          ze::spooler::DevmodeSize(reinterpret_cast<DEVMODEW*>(global.data())) != global.size())
        global.clear();
    }
  }
  if (global.empty()) return 0;
  if (const ze::GlobalBlock info{AllocPrinterInfo(printer, 9)})
    user = copyOf(static_cast<PRINTER_INFO_9W*>(info.get())->pDevMode);
  if (mode == 2) {
    for (std::vector<BYTE>* dm : {&global, &user}) {
      if (dm->size() < kDmDuplex + 2) continue;
      PutWord(dm->data(), kDmDuplex, 2);
      if (dm->size() >= kInstallDuplex + 4) PutDword(dm->data(), kInstallDuplex, 1);
    }
  }
  PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(global.data())};
  if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&eight), 0)) return 2;
  if (!user.empty()) {
    PRINTER_INFO_9W nine{reinterpret_cast<DEVMODEW*>(user.data())};
    SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&nine), 0);
  }
  return 0;
}

int ImportDataFileWatermarks(LPCWSTR dataFile, int count) {
  WCHAR section[64];
  if (!dataFile || count <= 0 || LoadModuleString(kStrWatermarkSection, section, 64) <= 0) return 0;
  LPCWSTR ini = MachineIniPath();
  WCHAR list[513];
  GetPrivateProfileStringW(u"WatermarkList", u"WatermarkEntry", u"", list, 513, dataFile);
  std::vector<std::u16string> imported;
  const WCHAR* p = list;
  for (int n = 0; n < count && n < 128 && *p; ++n) {
    LONG id = 0;
    int digits = 0;
    while (p[digits] >= u'0' && p[digits] <= u'9') id = id * 10 + (p[digits++] - u'0');
    p += digits;
    while (*p && *p != u',') ++p;
    if (*p == u',') ++p;
    if (digits == 0) continue;
    WCHAR value[257];
    std::u16string from = ze::FormatW(u"WMK%d", static_cast<int>(id));
    std::u16string to = ze::FormatW(u"W%07lu", static_cast<unsigned long>(id));
    GetPrivateProfileStringW(u"WatermarkList", from.c_str(), u"", value, 257, dataFile);
    WritePrivateProfileStringW(section, to.c_str(), nullptr, ini);
    WritePrivateProfileStringW(section, to.c_str(), value, ini);
    imported.push_back(to);
  }
  // Every other definition is written again after them, keeping its value.
  // The key list grows until it fits: a cut-off name would be a bogus key.
  std::vector<WCHAR> keys(513);
  DWORD n = 0;
  while ((n = GetPrivateProfileStringW(section, nullptr, u"", keys.data(), static_cast<DWORD>(keys.size()), ini)) ==
             keys.size() - 2 &&
         keys.size() < (1u << 22))
    keys.resize(keys.size() * 2);
  std::vector<std::u16string> others;
  for (DWORD at = 0; at < n && keys[at];) {
    std::u16string key(keys.data() + at);
    at += static_cast<DWORD>(key.size()) + 1;
    bool mine = std::any_of(imported.begin(), imported.end(), [&](const std::u16string& k) { return ze::EqualsNoCase(k, key); });
    if (!mine) others.push_back(key);
  }
  for (const std::u16string& key : others) {
    WCHAR value[257];
    GetPrivateProfileStringW(section, key.c_str(), u"", value, 257, ini);
    WritePrivateProfileStringW(section, key.c_str(), nullptr, ini);
    WritePrivateProfileStringW(section, key.c_str(), value, ini);
  }
  return 0;
}

BOOL ReadWatermarkDefinition(WatermarkDefinition* r, LPCWSTR key) {
  WCHAR section[64];
  if (!r || !key || LoadModuleString(kStrWatermarkSection, section, 64) <= 0) return FALSE;
  WCHAR value[257];
  if (GetPrivateProfileStringW(section, key, u"", value, 257, MachineIniPath()) == 0) return FALSE;
  ParseWatermarkValue(r, value);
  lstrcpynW(r->name, key, 20);
  return TRUE;
}

void ParseWatermarkValue(WatermarkDefinition* r, LPCWSTR value) {
  const WCHAR* p = value ? value : u"";
  std::u16string f[16];
  for (auto& field : f) field = NextField(p);
  ClampWatermark(*r, ParseIntW(f[0].c_str()), ParseIntW(f[1].c_str()), ParseIntW(f[2].c_str()),
                 ParseIntW(f[3].c_str()), ParseIntW(f[4].c_str()));
  r->weight = ParseIntW(f[5].c_str());
  r->italic = static_cast<BYTE>(ParseIntW(f[6].c_str()));
  r->charSet = static_cast<BYTE>(ParseIntW(f[7].c_str()));
  lstrcpynW(r->faceName, f[8].c_str(), 64);
  lstrcpynW(r->text, f[10].c_str(), 64);
  r->number = ParseIntW(f[12].c_str());
  r->position = static_cast<WORD>(ParseIntW(f[13].c_str()));
  r->frame = static_cast<WORD>(ParseIntW(f[14].c_str()));
  r->jobInfo = static_cast<WORD>(ParseIntW(f[15].c_str()));
}

BOOL WatermarkDefinitionFromDevmode(WatermarkDefinition* r, LPCWSTR name, const BYTE* privatePart) {
  if (!r || !name || !privatePart) return FALSE;
  std::vector<BYTE> d(kPrivateOffset + kPrivateBytes, 0);
  std::memcpy(d.data() + kPrivateOffset, privatePart, kPrivateBytes);
  const BYTE* b = d.data();
  ClampWatermark(*r, static_cast<SHORT>(Word(b, 770)), static_cast<SHORT>(Word(b, 772)), static_cast<LONG>(Dword(b, 776)),
                 static_cast<SHORT>(Word(b, 780)), static_cast<SHORT>(Word(b, 782)));
  r->italic = b[784];
  r->weight = static_cast<LONG>(Dword(b, 788));
  r->charSet = b[792];
  // Texts of the DEVMODE may lack their terminator: copied within their fields.
  auto text = [&](size_t at, size_t chars, WCHAR* out, size_t room) {
    size_t n = 0;
    while (n < chars && n + 1 < room && Word(b, at + 2 * n)) {
      out[n] = Word(b, at + 2 * n);
      ++n;
    }
    out[n] = 0;
  };
  text(642, 32, r->faceName, 64);
  text(514, 64, r->text, 64);
  lstrcpynW(r->name, name, 20);
  r->position = Word(b, 1716);
  r->frame = Word(b, 1718);
  return TRUE;
}

BOOL ReadOverlayEntry(OverlayEntry* e, DWORD overlayId, LPCWSTR section) {
  if (!e || !section) return FALSE;
  e->overlayId.set(overlayId);
  WCHAR value[513];
  std::u16string key = ze::Utf8ToUtf16(std::to_string(overlayId));
  if (GetPrivateProfileStringW(section, key.c_str(), u"", value, 513, MachineIniPath()) == 0) return FALSE;
  std::u16string fields[4];
  const WCHAR* p = value;
  for (auto& f : fields) {
    while (*p && *p != u'!') f.push_back(*p++);
    if (*p == u'!') ++p;
  }
  for (int i = 0; i < 3; ++i) e->macros[i].set(-1);
  const WCHAR* m = fields[1].c_str();
  for (int i = 0; i < 3 && *m; ++i) {
    e->macros[i].set(static_cast<SHORT>(ParseIntW(m)));
    while (*m && *m != u',') ++m;
    if (*m == u',') ++m;
  }
  const WORD type = static_cast<WORD>(ParseIntW(fields[2].c_str()));
  e->pages.set(type);
  WORD bitmap[64] = {};
  if (!fields[3].empty() && type == 4 && ParsePageRangeBitmap(fields[3].c_str(), bitmap) != 0) return FALSE;
  for (int i = 0; i < 64; ++i) e->bitmap[i].set(bitmap[i]);
  return TRUE;
}

WORD ParsePageRangeBitmap(LPCWSTR text, WORD* bitmap) {
  if (bitmap) std::memset(bitmap, 0, 64 * sizeof(WORD));
  if (!text || !bitmap) return 0;
  LONG first = -1, current = -1;
  bool dash = false, closed = false;
  auto finish = [&]() -> WORD {
    if (current < 0 && !dash) return 0;
    if (dash) {
      LONG low = first, high = current < 0 ? 999 : current;
      if (low > high) std::swap(low, high);
      for (LONG page = low; page <= high; ++page) SetBit(bitmap, page);
    } else {
      SetBit(bitmap, current);
    }
    first = current = -1;
    dash = closed = false;
    return 0;
  };
  for (const WCHAR* p = text;; ++p) {
    const WCHAR c = *p;
    if (c >= u'0' && c <= u'9') {
      if (closed) return kPageRangeSyntax;  // "3 4": two numbers in one item
      if (current < 0) current = 0;
      current = current * 10 + (c - u'0');
      if (current >= 1000) return kPageRangeTooLarge;
    } else if (c == u' ') {
      if (current >= 0) closed = true;
    } else if (c == u'-') {
      if (dash || current < 0) return kPageRangeSyntax;  // "3-5-7", "-5"
      first = current;
      current = -1;
      dash = true;
      closed = false;
    } else if (c == u',' || c == 0) {
      if (dash && first < 0) return kPageRangeSyntax;
      finish();
      if (c == 0) return 0;
    } else {
      return kPageRangeSyntax;
    }
  }
}

WORD NormalizePageRangeText(LPWSTR text, DWORD size) {
  WORD bitmap[64];
  WORD e = ParsePageRangeBitmap(text, bitmap);
  if (e != 0 || !text) return e;
  auto on = [&](int page) { return page >= 1 && page <= 999 && (bitmap[page / 16] >> (page % 16)) & 1; };
  std::u16string out;
  for (int page = 1; page <= 999; ++page) {
    if (!on(page)) continue;
    int last = page;
    while (on(last + 1)) ++last;
    if (!out.empty()) out += u',';
    out += ze::Utf8ToUtf16(std::to_string(page));
    if (last > page) out += u"-" + ze::Utf8ToUtf16(std::to_string(last));
    page = last;
  }
  if (out.size() >= size) return kPageRangeSyntax;
  std::memcpy(text, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
  return 0;
}

namespace {

int FixedPoint(const WCHAR* p, int decimals, uint64_t limit, uint64_t* value) {
  uint64_t v = 0;
  int fraction = -1;  // digits after the point, -1 before it
  for (; *p; ++p) {
    if (*p == u'.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    if (*p < u'0' || *p > u'9') {
      *value = v;
      return 1;
    }
    if (fraction >= decimals) continue;  // further decimals dropped
    v = v * 10 + static_cast<uint64_t>(*p - u'0');
    if (fraction >= 0) ++fraction;
    if (v > limit * 100000) {
      *value = v;
      return 1;
    }
  }
  for (int f = fraction < 0 ? 0 : fraction; f < decimals; ++f) v *= 10;
  *value = v;
  return v > limit ? 1 : 0;
}

}  // namespace

int ParseFixedPointW(LPCWSTR text, int decimals, DWORD* value) {
  if (!text || !value) return 1;
  uint64_t v = 0;
  int e = FixedPoint(text, decimals, 0xFFFFFFFFu, &v);
  *value = static_cast<DWORD>(v);
  return e;
}

int ParseSignedFixedPointW(LPCWSTR text, int decimals, LONG* value) {
  if (!text || !value) return 1;
  bool negative = *text == u'-';
  uint64_t v = 0;
  int e = FixedPoint(negative ? text + 1 : text, decimals, 0x7FFFFFFFu, &v);
  *value = negative ? -static_cast<LONG>(v) : static_cast<LONG>(v);
  return e;
}

int ParseFixedPointShortW(LPCWSTR text, int decimals, WORD* value) {
  if (!text || !value) return 1;
  uint64_t v = 0;
  int e = FixedPoint(text, decimals, 0x7FFF, &v);
  *value = static_cast<WORD>(v);
  return e;
}

BOOL ReadInstalledOption(HANDLE printer, LPCWSTR name, DWORD* value) {
  DWORD v = 0;
  if (!value || !ReadOption(printer, name, v)) return FALSE;
  *value = v;
  return TRUE;
}

BOOL ReadPrinterDataDword(HANDLE printer, LPCWSTR name, DWORD* value) {
  DWORD v = 0;
  if (!value || !ReadPrinterDword(printer, name, v)) return FALSE;
  *value = v;
  return TRUE;
}

void WritePrinterDataDword(HANDLE printer, LPCWSTR name, DWORD value) { WritePrinterDword(printer, name, value); }

void WriteInstalledOptionMirror(HANDLE printer, LPCWSTR name, DWORD value) {
  if (!NewPlatform()) return;
  std::u16string section = MirrorSection(printer);
  if (section.empty()) return;
  WritePrivateProfileStringW(section.c_str(), name, ze::Utf8ToUtf16(std::to_string(static_cast<int>(value))).c_str(),
                             MachineIniPath());
}
