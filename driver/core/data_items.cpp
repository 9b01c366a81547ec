#include "driver/core/data_items.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver/core/module_state.h"
#include "platform/base/little_endian.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

constexpr UINT kFontDirectoryType = 272;

struct DataItem {
  int item;
  const char16_t* key;
  bool names_file;  // a file or module beside the driver: bare names only
};
const DataItem kItems[] = {
    {1, u"VersionINFFile", true},       {2, u"CommonVerInfDLL", true},     {11, u"StringResDLL", true},
    {12, u"DialogResDLL", true},        {51, u"Help File", true},          {52, u"CTSPOOL.DLL", true},
    {53, u"CTPRINT.INI", true},         {70, u"UserDefineInfo", false},    {71, u"UserDefPaperInfo", false},
    {72, u"WatermarkInfo", false},      {73, u"WatermarkDir", false},      {74, u"MediatypeInfo", false},
    {75, u"CustomPrinterInfo", false},  {90, u"UsermodeDriverName", false}, {101, u"OptionInf_Tray", false},
    {110, u"OptionInf_Duplex", false},  {111, u"OptionInf_HD", false},     {112, u"OptionInf_Finisher", false},
    {120, u"OptionInf_RAM", false},     {121, u"OptionInf_Flash", false},
};

uint64_t Read64(const BYTE* p) { return ze::LoadLe<uint64_t>(p); }
void Write64(BYTE* p, uint64_t v) { ze::StoreLe<uint64_t>(p, v); }

}  // namespace

DWORD ReadGeneralDataItem(int item, LPCWSTR section, LPWSTR out, DWORD size, LPWSTR path, DWORD pathSize) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  const DataItem* d = nullptr;
  for (const DataItem& i : kItems)
    if (i.item == item) d = &i;
  if (!d || !path) return 0;
  std::u16string file(path);
  size_t cut = file.rfind(u'\\');
  file = (cut == std::u16string::npos ? std::u16string() : file.substr(0, cut + 1)) + DriverConfig().dataFile;
  if (file.size() >= pathSize) return 0;
  std::memcpy(path, file.c_str(), (file.size() + 1) * sizeof(WCHAR));
  DWORD n = section ? GetPrivateProfileStringW(section, d->key, u"", out, size, path) : 0;
  if (n == 0) n = GetPrivateProfileStringW(u"General", d->key, u"", out, size, path);
  if (n && d->names_file && !ze::files::IsSafeFileName(std::u16string_view(out, n))) {
    out[0] = 0;
    return 0;
  }
  return n;
}

DWORD GetDriverDataFilePath(LPCWSTR printer, LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  HANDLE h = nullptr;
  if (!printer || !OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return 0;
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  DWORD n = 0;
  if (needed && GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed)) {
    const auto* d = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    size_t len = d->pDataFile ? wcslen(d->pDataFile) : 0;
    if (len && len < size) {
      std::memcpy(out, d->pDataFile, (len + 1) * sizeof(WCHAR));
      n = static_cast<DWORD>(len);
    }
  }
  ClosePrinter(h);
  return n;
}

UiFontDirectory* LoadUiFontDirectory(LPCWSTR printer, const ModelEntry* entry) {
  return LoadUiFontDirectoryFor(printer, entry ? entry->fontSubst : nullptr, entry ? kFontSubstRows : 0);
}

UiFontDirectory* LoadUiFontDirectoryFor(LPCWSTR printer, const FontSubstRow* substitutions, size_t rows) {
  WCHAR path[MAX_PATH];
  if (!GetDriverDataFilePath(printer, path, MAX_PATH)) return nullptr;
  HMODULE m = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) return nullptr;
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(kFontDirectoryType));
  const auto* data = r ? static_cast<const BYTE*>(LockResource(LoadResource(m, r))) : nullptr;
  const DWORD size = r ? SizeofResource(m, r) : 0;
  UiFontDirectory* result = nullptr;
  if (data && size >= 8) {
    const DWORD count = ze::LoadLe<DWORD>(data), bytes = ze::LoadLe<DWORD>(data + 4);
    // The header must describe the resource exactly, rows included.
    if (bytes == size - 8 && static_cast<uint64_t>(count) * kDeviceFontRowBytes <= bytes) {
      result = new UiFontDirectory{0, new BYTE[bytes + 2]};
      std::memcpy(result->rows, data + 8, bytes);
      result->rows[bytes] = result->rows[bytes + 1] = 0;  // a last string always ends
      const bool japanese = GetACP() == 932;
      BYTE* kept = result->rows;
      for (DWORD i = 0; i < count; ++i) {
        BYTE* row = result->rows + i * kDeviceFontRowBytes;
        const WORD codePage = ze::LoadLe<WORD>(row + 14);
        if (codePage == 932 && !japanese) continue;
        if (kept != row) std::memmove(kept, row, kDeviceFontRowBytes);
        kept += kDeviceFontRowBytes;
        ++result->count;
      }
      for (DWORD i = 0; i < result->count; ++i) {
        BYTE* row = result->rows + i * kDeviceFontRowBytes;
        const uint64_t offset = Read64(row);
        const WCHAR* face = offset < bytes && offset % 2 == 0 ? reinterpret_cast<const WCHAR*>(result->rows + offset)
                                                               : u"";
        Write64(row, reinterpret_cast<uintptr_t>(face));
        const FontSubstRow* match = nullptr;
        for (size_t f = 0; substitutions && f < rows && !match; ++f) {
          WCHAR device[64];
          substitutions[f].deviceFont.copy(device, 64);
          if (device[0] && ze::EqualsNoCase(std::u16string_view(device), std::u16string_view(face)))
            match = &substitutions[f];
        }
        Write64(row + 24, reinterpret_cast<uintptr_t>(match));
      }
    }
  }
  FreeLibrary(m);
  return result;
}

void FreeUiFontDirectory(UiFontDirectory* directory) {
  if (!directory) return;
  delete[] directory->rows;
  delete directory;
}
