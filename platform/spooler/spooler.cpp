#include "platform/spooler/spooler.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/ini_edit.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace ze::spooler {
namespace {

constexpr char16_t kDataKey[] = u"PrinterDriverData";
using ze::files::TypedValue;

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::pair<std::u16string, std::string>>& Registered() {
  static auto* r = new std::vector<std::pair<std::u16string, std::string>>;
  return *r;
}

class Printer final : public ze::KernelObject {
 public:
  Printer(std::u16string name, std::string folder) : name(std::move(name)), folder(std::move(folder)) {}
  std::u16string name;
  std::string folder;
};

bool IsFolder(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name that can stand on the left of an INI line unchanged.
bool StorableName(std::u16string_view s) {
  if (s.empty() || s.size() > 255 || s.front() == u' ' || s.back() == u' ' || s.front() == u';' || s.front() == u'[')
    return false;
  for (WCHAR c : s)
    if (c < 0x20 || c == u'=' || c == u']') return false;
  return true;
}

std::shared_ptr<Printer> PrinterOf(HANDLE h) { return ze::FindHandleAs<Printer>(h); }

DWORD ReadValue(const Printer& p, std::u16string_view key, std::u16string_view name, TypedValue& v) {
  ze::files::IniFile ini;
  if (!ze::files::IniFile::Load(p.folder + "/data.ini", ini)) return ERROR_FILE_NOT_FOUND;
  const std::u16string* text = ini.Value(key, name);
  if (!text) return ERROR_FILE_NOT_FOUND;
  return ze::files::ParseTypedValue(*text, v) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

DWORD WriteValue(const Printer& p, std::u16string_view key, std::u16string_view name, const TypedValue& v) {
  return ze::files::EditIniFile(p.folder + "/data.ini",
                                {{ze::files::IniEdit::kSet, std::u16string(key), std::u16string(name),
                                  ze::files::StoreTypedValue(v)}},
                                u"\n");
}

// Packs strings after a structure in a caller's buffer.
class Packer {
 public:
  Packer(LPBYTE buffer, DWORD size, size_t fixed) : buffer_(buffer), size_(size), pos_(fixed) {}
  LPWSTR Add(const std::u16string& s, bool list = false) {
    if (s.empty() && !list) return nullptr;
    size_t bytes = (s.size() + 1 + (list ? 1 : 0)) * sizeof(WCHAR);
    LPWSTR at = nullptr;
    if (Fits() && pos_ + bytes <= size_) {
      at = reinterpret_cast<LPWSTR>(buffer_ + pos_);
      std::memcpy(at, s.data(), s.size() * sizeof(WCHAR));
      at[s.size()] = 0;
      if (list) at[s.size() + 1] = 0;
    }
    pos_ += bytes;
    return at;
  }
  DWORD Needed() const { return static_cast<DWORD>(pos_); }
  bool Fits() const { return buffer_ && total_ <= size_; }
  void SetTotal(size_t total) { total_ = total; }

 private:
  LPBYTE buffer_;
  DWORD size_;
  size_t pos_;
  size_t total_ = SIZE_MAX;
};

// Runs `fill` once to measure and, when the buffer is big enough, again to
// write.
template <typename Fill>
BOOL Pack(LPBYTE buffer, DWORD size, LPDWORD needed, size_t fixed, Fill fill) {
  Packer measure(nullptr, 0, fixed);
  fill(measure, false);
  if (needed) *needed = measure.Needed();
  if (!buffer || size < measure.Needed()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(buffer, 0, fixed);
  Packer write(buffer, size, fixed);
  write.SetTotal(measure.Needed());
  fill(write, true);
  return TRUE;
}

std::u16string IniText(const ze::files::IniFile& ini, const char16_t* section, const char16_t* key,
                       const char16_t* fallback = u"") {
  const std::u16string* v = ini.Value(section, key);
  return v ? *v : std::u16string(fallback);
}

}  // namespace

bool RegisterPrinterFolder(std::u16string_view name, const std::string& native_folder) {
  if (!ze::files::IsSafeFileName(name) || native_folder.empty()) return false;
  std::lock_guard<std::mutex> lock(Lock());
  for (auto& r : Registered()) {
    if (ze::EqualsNoCase(r.first, name)) {
      r.second = native_folder;
      return true;
    }
  }
  Registered().emplace_back(std::u16string(name), native_folder);
  return true;
}

std::string PrinterFolder(std::u16string_view name) {
  if (!ze::files::IsSafeFileName(name)) return {};
  {
    std::lock_guard<std::mutex> lock(Lock());
    for (auto& r : Registered())
      if (ze::EqualsNoCase(r.first, name)) return IsFolder(r.second) ? r.second : std::string();
  }
  std::string folder = ze::files::FindNoCase(ze::files::MachineRoot() + "/printers", ze::Utf16ToUtf8(name));
  return IsFolder(folder) ? folder : std::string();
}

std::string DriverFolder(HANDLE printer) {
  auto p = PrinterOf(printer);
  return p ? p->folder + "/driver" : std::string();
}

}  // namespace ze::spooler

using ze::spooler::Printer;

BOOL OpenPrinterW(LPWSTR name, HANDLE* printer, LPPRINTER_DEFAULTSW) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  std::string folder = name ? ze::spooler::PrinterFolder(name) : std::string();
  if (folder.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  *printer = ze::AddHandle(std::make_shared<Printer>(name, folder));
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  if (!ze::spooler::PrinterOf(printer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(printer);
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::files::IniFile ini;
  ze::files::IniFile::Load(p->folder + "/printer.ini", ini);
  return ze::spooler::Pack(buffer, size, needed, sizeof(PRINTER_INFO_2W), [&](ze::spooler::Packer& k, bool write) {
    using ze::spooler::IniText;
    std::u16string driver = IniText(ini, u"Printer", u"DriverName", IniText(ini, u"Driver", u"Name").c_str());
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    LPWSTR server = k.Add(IniText(ini, u"Printer", u"ServerName"));
    LPWSTR name = k.Add(p->name);
    LPWSTR share = k.Add(IniText(ini, u"Printer", u"ShareName"));
    LPWSTR port = k.Add(IniText(ini, u"Printer", u"PortName"));
    LPWSTR drv = k.Add(driver);
    LPWSTR comment = k.Add(IniText(ini, u"Printer", u"Comment"));
    LPWSTR location = k.Add(IniText(ini, u"Printer", u"Location"));
    LPWSTR processor = k.Add(IniText(ini, u"Printer", u"PrintProcessor", u"winprint"));
    LPWSTR datatype = k.Add(IniText(ini, u"Printer", u"Datatype", u"RAW"));
    if (!write) return;
    info->pServerName = server;
    info->pPrinterName = name;
    info->pShareName = share;
    info->pPortName = port;
    info->pDriverName = drv;
    info->pComment = comment;
    info->pLocation = location;
    info->pPrintProcessor = processor;
    info->pDatatype = datatype;
    info->Attributes = GetPrivateProfileIntW(u"Printer", u"Attributes", 0,
                                             ze::files::ToWindowsPath(p->folder + "/printer.ini").c_str());
  });
}

BOOL GetPrinterDriverW(HANDLE printer, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2 && level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::files::IniFile ini;
  if (!ze::files::IniFile::Load(p->folder + "/printer.ini", ini) || !ini.Find(u"Driver")) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  std::u16string driver_folder = ze::files::ToWindowsPath(p->folder + "/driver") + u"\\";
  // A driver file is a bare name inside driver/; anything else is dropped.
  auto file = [&](const char16_t* key) {
    std::u16string name = ze::spooler::IniText(ini, u"Driver", key);
    return ze::files::IsSafeFileName(name) ? driver_folder + name : std::u16string();
  };
  std::u16string deps;
  std::u16string list = ze::spooler::IniText(ini, u"Driver", u"DependentFiles");
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string_view item = std::u16string_view(list).substr(start, end - start);
    while (!item.empty() && item.front() == u' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == u' ') item.remove_suffix(1);
    if (ze::files::IsSafeFileName(item)) {
      if (!deps.empty()) deps.push_back(0);
      deps += driver_folder;
      deps += item;
    }
    start = end + 1;
  }
  size_t fixed = level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W);
  return ze::spooler::Pack(buffer, size, needed, fixed, [&](ze::spooler::Packer& k, bool write) {
    using ze::spooler::IniText;
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer);
    LPWSTR name = k.Add(IniText(ini, u"Driver", u"Name"));
    LPWSTR env = k.Add(IniText(ini, u"Driver", u"Environment", u"Windows x64"));
    LPWSTR path = k.Add(file(u"DriverPath"));
    LPWSTR data = k.Add(file(u"DataFile"));
    LPWSTR config = k.Add(file(u"ConfigFile"));
    LPWSTR help = nullptr, dep = nullptr, monitor = nullptr, datatype = nullptr;
    if (level == 3) {
      help = k.Add(file(u"HelpFile"));
      dep = k.Add(deps, true);
      monitor = k.Add(IniText(ini, u"Driver", u"MonitorName"));
      datatype = k.Add(IniText(ini, u"Driver", u"DefaultDataType"));
    }
    if (!write) return;
    info->cVersion = 3;
    info->pName = name;
    info->pEnvironment = env;
    info->pDriverPath = path;
    info->pDataFile = data;
    info->pConfigFile = config;
    if (level == 3) {
      info->pHelpFile = help;
      info->pDependentFiles = dep;
      info->pMonitorName = monitor;
      info->pDefaultDataType = datatype;
    }
  });
}

DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!key || !name) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  DWORD e = ze::spooler::ReadValue(*p, key, name, v);
  if (e != ERROR_SUCCESS) return e;
  return ze::files::HandOutTypedValue(v, type, data, size, needed);
}

DWORD GetPrinterDataW(HANDLE printer, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return GetPrinterDataExW(printer, ze::spooler::kDataKey, name, type, data, size, needed);
}

DWORD GetPrinterDataA(HANDLE printer, LPSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!name) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  DWORD e = ze::spooler::ReadValue(*p, ze::spooler::kDataKey, ze::Utf8ToUtf16(name), v);
  if (e != ERROR_SUCCESS) return e;
  if (v.type == REG_SZ || v.type == REG_MULTI_SZ || v.type == REG_EXPAND_SZ) {
    std::u16string text;
    for (size_t i = 0; i + 1 < v.bytes.size(); i += 2) text.push_back(static_cast<WCHAR>(v.bytes[i] | (v.bytes[i + 1] << 8)));
    std::string narrow = ze::Utf16ToUtf8(text);
    v.bytes.assign(narrow.begin(), narrow.end());
  }
  return ze::files::HandOutTypedValue(v, type, data, size, needed);
}

DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, DWORD type, LPBYTE data, DWORD size) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!key || !name || !ze::spooler::StorableName(key) || !ze::spooler::StorableName(name) || (size && !data))
    return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  v.type = type;
  if (size) v.bytes.assign(data, data + size);
  return ze::spooler::WriteValue(*p, key, name, v);
}

DWORD SetPrinterDataW(HANDLE printer, LPWSTR name, DWORD type, LPBYTE data, DWORD size) {
  return SetPrinterDataExW(printer, ze::spooler::kDataKey, name, type, data, size);
}
