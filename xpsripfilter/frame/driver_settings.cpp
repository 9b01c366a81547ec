#include "xpsripfilter/frame/driver_settings.h"

#include <cstring>

#include "platform/com/variant.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"
#include "xpsripfilter/records/filter_trace.h"

namespace zepxps {

namespace {

// Printer data is a local file, but a record array is still bounded.
constexpr DWORD kMaxFeedRecordBytes = 1u << 20;
constexpr DWORD kModuleNameBytes = 512;

template <size_t N>
void CopyText(WCHAR (&out)[N], const char16_t* text) {
  lstrcpynW(out, text, static_cast<int>(N));
}

bool EndsWithCapExtension(std::u16string_view name) {
  if (name.size() <= 4) return false;
  std::u16string_view ext = name.substr(name.size() - 4);
  return ext[0] == u'.' && towupper_c(ext[1]) == u'C' && towupper_c(ext[2]) == u'A' && towupper_c(ext[3]) == u'P';
}

// A wide string value of at most 512 bytes, or the fallback.
void ReadModuleName(HANDLE printer, LPCWSTR value, const char16_t* fallback, WCHAR (&out)[kModuleNameBytes / 2],
                    bool* from_fallback) {
  DWORD type = 0, needed = 0;
  std::memset(out, 0, sizeof out);
  const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(value), &type, reinterpret_cast<BYTE*>(out),
                                   sizeof out, &needed);
  out[kModuleNameBytes / 2 - 1] = 0;
  *from_fallback = rc != ERROR_SUCCESS || out[0] == 0;
  if (*from_fallback) CopyText(out, fallback);
}

HMODULE LoadFromFolder(const std::u16string& folder, const WCHAR* name) {
  WCHAR path[kMaxPathChars];
  if (!JoinModulePath(folder, name, path)) return nullptr;
  return LoadLibraryW(path);
}

}  // namespace

std::u16string FilterModuleFolder() {
  WCHAR path[kMaxPathChars] = {};
  const DWORD n = GetModuleFileNameW(ZE_THIS_MODULE(), path, kMaxPathChars);
  if (n == 0 || n >= kMaxPathChars - 1) return {};
  std::u16string folder(path, n);
  const size_t cut = folder.rfind(u'\\');
  return cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut + 1);
}

bool JoinModulePath(const std::u16string& folder, const WCHAR* name, WCHAR (&out)[kMaxPathChars]) {
  const size_t length = wcslen(name);
  if (length == 0 || folder.size() + length >= kMaxPathChars) return false;
  std::memcpy(out, folder.data(), folder.size() * sizeof(WCHAR));
  std::memcpy(out + folder.size(), name, (length + 1) * sizeof(WCHAR));
  return true;
}

std::vector<BYTE> ReadPrinterInfo2(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> block(needed);
  if (!GetPrinterW(printer, 2, block.data(), needed, &needed)) return {};
  return block;
}

bool FindCapabilityFile(HANDLE printer, WCHAR* out, DWORD size, bool with_folder) {
  if (!out || size == 0) return false;
  out[0] = 0;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) return false;
  std::vector<BYTE> block(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, block.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(block.data());
  for (const WCHAR* file = info->pDependentFiles; file && *file; file += wcslen(file) + 1) {
    std::u16string_view path(file);
    const size_t slash = path.rfind(u'\\');
    if (!EndsWithCapExtension(slash == std::u16string_view::npos ? path : path.substr(slash + 1))) continue;
    if (!with_folder) {
      const size_t cut = path.rfind(u'\\');
      if (cut != std::u16string_view::npos) path.remove_prefix(cut + 1);
    }
    if (path.size() >= size) return false;
    std::memcpy(out, path.data(), path.size() * sizeof(WCHAR));
    out[path.size()] = 0;
    return true;
  }
  return false;
}

bool ReadCapabilityValue(HANDLE printer, LPCWSTR driver_name, LPCWSTR key, LPCWSTR fallback, WCHAR* out,
                         DWORD size) {
  if (!out || size == 0 || !driver_name || !key) return false;
  out[0] = 0;
  WCHAR file[kMaxPathChars];
  if (!FindCapabilityFile(printer, file, kMaxPathChars, true)) return false;
  WCHAR section[kCapabilitySectionChars];
  if (GetPrivateProfileStringW(u"Capability", driver_name, u"", section, kCapabilitySectionChars, file) == 0)
    return false;
  return GetPrivateProfileStringW(section, key, fallback ? fallback : u"", out, size, file) != 0;
}

void ReadPrinterDword(HANDLE printer, LPCWSTR name, DWORD* value) {
  DWORD type = 0, needed = 0, read = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&read), sizeof read,
                      &needed) == ERROR_SUCCESS &&
      needed == sizeof read)
    *value = read;
}

void ReadFeedRecords(HANDLE printer, LPCWSTR name, FeedRecords* records) {
  records->Clear();
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
  if (needed == 0 || needed > kMaxFeedRecordBytes) return;
  std::vector<BYTE> bytes(needed, 0);
  DWORD got = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, bytes.data(), needed, &got) != ERROR_SUCCESS)
    return;
  bytes.resize(std::min(got, needed));
  *records = FeedRecords(std::move(bytes));
}

std::string ReadPrinterFileName(HANDLE printer, LPCSTR name, const char* fallback) {
  DWORD type = 0, needed = 0;
  GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, nullptr, 0, &needed);
  if (needed == 0 || needed > kMaxPathChars) return fallback;
  std::string value(needed, '\0');
  if (GetPrinterDataA(printer, const_cast<LPSTR>(name), &type, reinterpret_cast<BYTE*>(value.data()), needed,
                      &needed) != ERROR_SUCCESS)
    return fallback;
  value.resize(std::strlen(value.c_str()));
  // The value is joined to the user's folder: a bare name only.
  if (value.empty() || !ze::files::IsSafeFileName(value)) return fallback;
  return value;
}

void ReadProfileDefaults(HANDLE printer, WCHAR (&wcs_profile)[kMaxPathChars], WCHAR (&name_format)[kMaxPathChars]) {
  if (wcs_profile[0] && name_format[0]) return;
  const std::vector<BYTE> block = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* info = PrinterInfo2(block);
  const WCHAR* driver = info && info->pDriverName ? info->pDriverName : u"";
  if (!wcs_profile[0] &&
      !ReadCapabilityValue(printer, driver, u"DefaultWcsProfile", u"japancolor.cdmp", wcs_profile, kMaxPathChars))
    CopyText(wcs_profile, u"japancolor.cdmp");
  if (!name_format[0] &&
      !ReadCapabilityValue(printer, driver, u"ProfileNameFormat", u"ZEXA_L%sM%d", name_format, kMaxPathChars))
    CopyText(name_format, u"ZEXA_L%sM%d");
}

void LoadColorTableModule(ColorModuleRecord* record, HANDLE printer, const std::u16string& folder,
                          std::string* missing) {
  std::string ignored;
  std::string& why = missing ? *missing : ignored;
  why.clear();
  const std::vector<BYTE> block = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* info = PrinterInfo2(block);
  if (!info) {
    why = "the printer has no driver (its printer.ini names none)";
    return;
  }
  WCHAR file[kMaxPathChars];
  if (!FindCapabilityFile(printer, file, kMaxPathChars, true)) {
    FilterTrace(TraceSource::kColorTable, 11);
    why = "the printer's driver has no capability file (a .CAP file among its dependent files)";
    return;
  }
  WCHAR name[kCapabilityValueChars];
  if (!ReadCapabilityValue(printer, info->pDriverName ? info->pDriverName : u"", u"CMSDataTableDll",
                           u"ZEXACMDT.DLL", name, kCapabilityValueChars)) {
    FilterTrace(TraceSource::kColorTable, 10);
    why = "the capability file " + ze::Utf16ToUtf8(std::u16string_view(file)) +
          " is missing or has no section for the driver \"" +
          ze::Utf16ToUtf8(std::u16string_view(info->pDriverName ? info->pDriverName : u"")) + "\"";
    return;
  }
  record->module = LoadFromFolder(folder, name);
  if (!record->module)
    why = "the colour data-table module " + ze::Utf16ToUtf8(std::u16string_view(name)) + " is not in " +
          ze::Utf16ToUtf8(folder);
}

bool LoadJbigModule(JbigModule* jbig, HANDLE printer, const std::u16string& folder) {
  WCHAR name[kModuleNameBytes / 2];
  bool fallback = false;
  ReadModuleName(printer, u"CompressModule3", u"ZEHCSQMU.DLL", name, &fallback);
  if (fallback) FilterTrace(TraceSource::kJbigModule, 12);
  jbig->module = LoadFromFolder(folder, name);
  bool found = false;
  if (jbig->module) {
    jbig->init_encode = ze::ProcAddress<void*>(jbig->module, "JBIGlibInitEncode");
    jbig->do_encode = ze::ProcAddress<void*>(jbig->module, "JBIGlibDoEncode");
    jbig->end_encode = ze::ProcAddress<void*>(jbig->module, "JBIGlibEndEncode");
    if (!jbig->init_encode) FilterTrace(TraceSource::kJbigModule, 13);
    if (!jbig->do_encode) FilterTrace(TraceSource::kJbigModule, 14);
    if (!jbig->end_encode) FilterTrace(TraceSource::kJbigModule, 15);
    found = jbig->init_encode && jbig->do_encode && jbig->end_encode;
    if (!found) UnloadJbigModule(jbig);
  }
  FilterTrace(TraceSource::kJbigModule, found ? 16 : 17);
  return found;
}

bool LoadDcsModule(HANDLE printer, const std::u16string& folder, DcsModule* out) {
  *out = DcsModule{};
  WCHAR name[kModuleNameBytes / 2];
  bool fallback = false;
  ReadModuleName(printer, u"DcsModule", u"ZEHCLDCS.DLL", name, &fallback);
  out->module = LoadFromFolder(folder, name);
  if (out->module) {
    out->get_sensor_density = ze::ProcAddress<DcsGetSensorDensityFn>(out->module, "DCS_GetSensorDensityW");
    if (!out->get_sensor_density) {
      FilterTrace(TraceSource::kDcsModule, 18);
      FreeLibrary(out->module);
      out->module = nullptr;
    }
  }
  FilterTrace(TraceSource::kDcsModule, out->module ? 19 : 20);
  return out->module != nullptr;
}

void ReadDcsData(ColorModuleRecord* record, HANDLE printer, IPrintPipelinePropertyBag* bag,
                 const std::u16string& folder) {
  if (record->density_present) return;  // the job ticket carried the densities
  const std::vector<BYTE> block = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* info = PrinterInfo2(block);
  if (info && info->pServerName && info->pServerName[0]) {
    // A printer shared from a server: the densities its driver measured last.
    BYTE data[kDensityDataSize] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"LastDCSData"), &type, data, sizeof data, &needed) ==
            ERROR_SUCCESS &&
        needed == sizeof data) {
      std::memcpy(record->density_data, data, sizeof data);
      record->density_present = 1;
    }
    return;
  }
  DcsModule dcs;
  if (!LoadDcsModule(printer, folder, &dcs)) return;
  ZeVariant name, job;
  if (bag && SUCCEEDED(bag->GetProperty(XPS_FP_PRINTER_NAME, &name)) && name.vt == VT_BSTR && name.bstrVal &&
      SUCCEEDED(bag->GetProperty(XPS_FP_JOB_ID, &job))) {
    if (dcs.get_sensor_density(name.bstrVal, record->density_data, job.ulVal) & 1) record->density_present = 1;
  }
  FreeLibrary(dcs.module);
}

void UnloadJbigModule(JbigModule* jbig) {
  if (jbig->module) FreeLibrary(jbig->module);
  jbig->module = nullptr;
  jbig->init_encode = jbig->do_encode = jbig->end_encode = nullptr;
}

void UnloadColorTableModule(ColorModuleRecord* record) {
  if (record->module) FreeLibrary(record->module);
  record->module = nullptr;
}

}  // namespace zepxps
