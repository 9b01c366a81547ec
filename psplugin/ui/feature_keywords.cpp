/*
 * Moves a printer's installed options from an INI-style data file into the printer data of the
 * PostScript driver. ReadInstalledOptions reads the printer's section, OptionKeywords turns the
 * result into keyword and option pairs, and RewriteFeatureKeywords has SetFeatureKeywordOption
 * work each pair into a copy of the list before storing it. The data file is zepopt.dat for a new
 * printer, or the one belonging to a USB or network option module when the printer itself is
 * asked. User paper names go to the INI at UiState().pluginIniPath, so that path has to be set
 * before CopyUserPapers is given it.
 */
#include "psplugin/ui/feature_keywords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/files/typed_value.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/ui/install_defaults.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr DWORD kUserTypeChars = 128;
constexpr UINT kUserModeDriverString = 30000;

// Empty when the Windows folder cannot be had; Exists answers false for an empty path, so the
// caller then stops.
std::u16string OptionDataFile() {
  WCHAR windows[MAX_PATH] = {};
  if (!GetWindowsDirectoryW(windows, MAX_PATH)) return {};
  return std::u16string(windows) + u"\\zepopt.dat";
}

bool Exists(const std::u16string& path) {
  std::string native;
  struct stat st;
  return !path.empty() && ze::files::ToNativePath(path, native) && ::stat(native.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

// The user paper names of the data file's section into the plug-in INI's
// [Usertype], up to the first key that is not there; `chars` of each.
void CopyUserPapers(const std::u16string& data, const std::u16string& section, const std::u16string& ini,
                    DWORD chars) {
  if (ini.empty()) return;
  // A null key deletes the whole section, so names left from an earlier, longer list do not
  // survive behind the new ones.
  WritePrivateProfileStringW(u"Usertype", nullptr, nullptr, ini.c_str());
  for (int n = 1;; ++n) {
    const std::u16string key = u"USERTYPE" + ze::Utf8ToUtf16(std::to_string(n));
    WCHAR name[kUserTypeChars + 1] = {};
    // The default text doubles as the end mark: it comes back only for a missing key or a paper
    // really called that. With USERTYPE1, USERTYPE2 and USERTYPE4 present, the loop stops at 3 and
    // the fourth is not copied. The size counts the terminator, so `chars` must not exceed
    // kUserTypeChars, the room in `name`.
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"default_name", name, chars + 1, data.c_str());
    if (std::u16string_view(name) == u"default_name") break;
    WritePrivateProfileStringW(u"Usertype", key.c_str(), name, ini.c_str());
  }
}

}  // namespace

// Builds the new list in `out` and copies it back only if it fits. Setting ZEHDD from False to
// True in a list with just that entry turns 13 entry bytes into 12, so with the two end bytes the
// count goes from 15 to 14.
DWORD SetFeatureKeywordOption(BYTE* buffer, DWORD capacity, DWORD count, std::string_view keyword,
                              std::string_view option) {
  // A count larger than the buffer would send the scans below past its end.
  count = std::min(count, capacity);
  std::string out;
  DWORD i = 0;
  while (i < count) {
    // An entry cannot begin with a zero byte, so one here is the end mark, and whatever follows it
    // is dropped.
    if (buffer[i] == 0) {
      // The end: its two zero bytes.
      out.push_back('\0');
      if (i + 1 < count && buffer[i + 1] == 0) out.push_back('\0');
      break;
    }
    // The line feed is looked for only after the keyword's zero byte, so an entry always spans its
    // keyword and the text up to the next line feed.
    DWORD zero = i;
    while (zero < count && buffer[zero] != 0) ++zero;
    DWORD line = zero;
    while (line < count && buffer[line] != '\n') ++line;
    // A last entry without a line feed runs to the end of the counted bytes.
    const DWORD next = line < count ? line + 1 : count;
    // The whole keyword has to match, not a prefix, and its zero byte must lie within the count.
    // The loop goes on after a match, so a keyword listed twice is changed in both places.
    if (zero < count && std::string_view(reinterpret_cast<const char*>(buffer + i), zero - i) == keyword) {
      out.append(keyword).push_back('\0');
      out.append(option).push_back('\0');
      out.push_back('\n');
    } else {
      out.append(reinterpret_cast<const char*>(buffer + i), next - i);
    }
    i = next;
  }
  // A list the buffer cannot hold keeps its old option.
  if (out.size() > capacity) return count;
  // Bytes beyond the new size keep their old content, so the caller must use the returned count
  // and not look for the end itself.
  std::memcpy(buffer, out.data(), out.size());
  return static_cast<DWORD>(out.size());
}

std::vector<std::pair<std::string, std::string>> OptionKeywords(const InstalledOptions& o, bool windows6) {
  auto flag = [&](int bit) { return std::string((o.installed >> bit) & 1 ? "True" : "False"); };
  int trays = 0;
  // The highest set bit decides, not the number of bits: installed 0x5 has bits 0 and 2 set and
  // gives 3 trays, and no bit among the four gives 0.
  for (int bit = 3; bit >= 0 && !trays; --bit)
    if ((o.installed >> bit) & 1) trays = bit + 1;
  static const char* const kPunch[] = {"None", "Type1", "Type2", "Type3"};
  // An unknown punch type is written as None, and the job limit is always False from Windows 6 on,
  // whatever the data file says.
  std::vector<std::pair<std::string, std::string>> out = {
      {"ZEOptionMPF", flag(4)},
      {"ZEOptionDuplex", flag(5)},
      {"ZEFinisher", flag(6)},
      {"ZEPunchUnit", kPunch[o.punchType <= 3 ? o.punchType : 0]},
      {"ZEJobLimit", o.jobLimitation && !windows6 ? "True" : "False"},
      {"ZEOptionTray", std::to_string(trays)},
      {"ZEHDD", o.storage ? "True" : "False"},
  };
  // A size of 0 means unknown; leaving the pair out keeps the option the list already has. 512
  // becomes 512MB.
  if (o.memoryMb) out.push_back({"InstalledMemory", std::to_string(o.memoryMb) + "MB"});
  static const char* const kToner[] = {"None", "White", "Clear"};
  // A value above 2 adds no pair, so the old toner option stays, while 0 does write None.
  if (o.spotColor <= 2) out.push_back({"ZESpecialTonerInstalled", kToner[o.spotColor]});
  return out;
}

InstalledOptions ReadInstalledOptions(const std::u16string& file, const std::u16string& printer) {
  auto value = [&](const char16_t* key) {
    // A missing file, section or key reads as 0, so a printer the file does not know comes out as
    // one without options.
    return static_cast<DWORD>(GetPrivateProfileIntW(printer.c_str(), key, 0, file.c_str()));
  };
  InstalledOptions o;
  o.installed = value(u"Installed");
  o.memoryMb = value(u"Random Access Memory");
  o.storage = value(u"SD Card") != 0;
  o.punchType = value(u"PunchType");
  o.jobLimitation = value(u"JobLimitationMode");
  o.spotColor = value(u"SpotColor");
  return o;
}

namespace {

// FeatureKeyword and FeatureKeywordSize of the printer data rewritten with
// the options; nothing when the list cannot be read whole.
void RewriteFeatureKeywords(HANDLE printer, const InstalledOptions& options) {
  BYTE list[kFeatureKeywordBytes] = {};
  DWORD type = 0, held = 0, needed = 0, size = 0;
  // A list larger than the buffer is not rewritten.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), &type, list, sizeof list, &held) != ERROR_SUCCESS)
    return;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), &type, reinterpret_cast<LPBYTE>(&size),
                      sizeof size, &needed) != ERROR_SUCCESS)
    size = 0;
  // Only the bytes the value holds are parsed, whatever the size claims.
  size = std::min(size, held);
  // Each pass changes the length, so its result is the count for the next. An option that does not
  // fit leaves the list unchanged and the later ones are still tried.
  for (const auto& [keyword, option] : OptionKeywords(options, UiState().isWindows6OrLater))
    size = SetFeatureKeywordOption(list, kFeatureKeywordBytes, size, keyword, option);
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), REG_DWORD, reinterpret_cast<LPBYTE>(&size),
                  sizeof size);
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), REG_BINARY, list, size);
}

// An option module of the capability file, a bare name loaded from the
// plug-in's own folder only, for one detection.
class OptionModule {
 public:
  // Every early return leaves module_ null; the constructor reports nothing, so callers find out
  // by testing the entry pointers they ask for.
  OptionModule(HANDLE printer, LPCWSTR key) {
    const std::u16string name = ReadCapabilityString(printer, UiState().capabilityFilePath, key);
    WCHAR self[MAX_PATH + 1] = {};
    if (name.empty() || !ze::files::IsSafeFileName(name) ||
        !GetModuleFileNameW(UiState().pluginModule, self, MAX_PATH + 1))
      return;
    std::u16string folder = self;
    // The cut keeps the trailing separator, so the module name can be appended directly.
    const size_t slash = folder.find_last_of(u"\\/");
    folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
    module_ = LoadLibraryW((folder + name).c_str());
  }
  ~OptionModule() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module handle a second time.
  OptionModule(const OptionModule&) = delete;
  OptionModule& operator=(const OptionModule&) = delete;
  // The returned pointer is good only while this object lives, because the destructor unloads the
  // module.
  template <typename Fn>
  Fn Entry(const char* name) const {
    return ze::ProcAddress<Fn>(module_, name);
  }

 private:
  HMODULE module_ = nullptr;
};

typedef BOOL(WINAPI* PrinterQueryFn)(const char* printer);
typedef int(WINAPI* ReadOptionFlagFn)(const char* printer, HWND window, DWORD, DWORD, DWORD flags);
typedef BOOL(WINAPI* DataFileNameFn)(const char* printer, char* out, DWORD size);

constexpr DWORD kReadOnRequest = 0x800080;
constexpr DWORD kReadAtActivation = 0xA00000;
// The papers of a report read by the port are cut shorter than those the
// user asked for.
constexpr DWORD kUserTypeByPortChars = 64;

// The printer as the option modules know it: its name in 8-bit text and
// whether its port is a USB one.
struct ReportedPrinter {
  std::string name;
  bool usb = false;
};

// Also sets UiState().pluginIniPath, which both detections later hand to CopyUserPapers; they rely
// on this having run first.
bool PrinterOfReport(HANDLE printer, ReportedPrinter& out) {
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return false;
  // Points into `info`, so the strings must be copied out before the vector goes.
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  std::u16string ini;
  if (!FindDriverIniFiles(printer, ini)) return false;
  UiState().pluginIniPath = ini;
  const std::u16string port = p2->pPortName ? p2->pPortName : u"";
  out.name = ze::Utf16ToUtf8(p2->pPrinterName ? p2->pPrinterName : u"");
  // Only the first three characters count, in either case: USB001 is a USB port, LPT1: is not.
  out.usb = port.size() >= 3 && ze::EqualsNoCase(port.substr(0, 3), u"USB");
  return true;
}

// The USB module's per-user data file: RAM as text, storage in bit 8.
bool DetectByUsb(HANDLE printer, const std::string& name, InstalledOptions& options) {
  const OptionModule module(printer, u"USBExtDLL");
  const std::u16string file = ReadCapabilityString(printer, UiState().capabilityFilePath, u"USBExtDAT");
  auto first = module.Entry<PrinterQueryFn>("ReadPrinterOptionUSB");
  auto second = module.Entry<PrinterQueryFn>("ReadPrinterOptionUSB2");
  // The first query comes last in the condition, so the module is not asked anything until both
  // entries and a usable file name are there.
  if (!first || !second || file.empty() || !ze::files::IsSafeFileName(file) || !first(name.c_str())) return false;
  WCHAR appdata[MAX_PATH + 1] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appdata))) return false;
  const std::u16string data = std::u16string(appdata) + u"\\" + file;
  if (!second(name.c_str())) return false;
  const std::u16string section = ze::Utf8ToUtf16(name);
  options = ReadInstalledOptions(data, section);
  // This file keeps memory and storage elsewhere than the keys ReadInstalledOptions uses, so both
  // fields are replaced. An installed value of 0x123 then means storage (0x100), duplex (0x20) and
  // two trays (low bits 3).
  options.memoryMb = static_cast<DWORD>(GetPrivateProfileIntW(section.c_str(), u"RAM", 0, data.c_str()));
  options.storage = (options.installed & 0x100) != 0;
  CopyUserPapers(data, section, UiState().pluginIniPath, kUserTypeByPortChars);
  return true;
}

// The network module's data file, refreshed from the printer: at the
// page's activation or the installer's call only for a port the module
// serves and a printer that can report, at the user's request always.
bool DetectByNetwork(HANDLE printer, const std::string& name, OptionRead road, HWND window,
                     InstalledOptions& options) {
  const OptionModule module(printer, u"NetExtDLL");
  auto valid = module.Entry<PrinterQueryFn>("IsValidPort");
  auto capable = module.Entry<PrinterQueryFn>("GetNetextCapability");
  auto read = module.Entry<ReadOptionFlagFn>("ReadPrinterOptionFlag32");
  auto file = module.Entry<DataFileNameFn>("GetDataFileName");
  // IsValidPort and GetNetextCapability are not required here, since only the read by port calls
  // them.
  if (!read || !file) return false;
  if (road == OptionRead::kByPort) {
    // The conditions run in order, so the printer is read only after the port and the capability
    // are confirmed. This road accepts a result of 1 alone; the user's request accepts any nonzero
    // result.
    if (!valid || !capable || !valid(name.c_str()) || !capable(name.c_str()) ||
        read(name.c_str(), window, 0, 0, kReadAtActivation) != 1)
      return false;
  } else if (!read(name.c_str(), window, 0, 0, kReadOnRequest)) {
    return false;
  }
  char path[MAX_PATH + 1] = {};
  if (!file(name.c_str(), path, MAX_PATH) || !path[0]) return false;
  // The buffer is one byte larger than the size given to the module and starts zeroed; the length
  // is bounded as well, in case the module writes no terminator.
  const std::u16string data = ze::Utf8ToUtf16(std::string(path, strnlen(path, MAX_PATH)));
  const std::u16string section = ze::Utf8ToUtf16(name);
  options = ReadInstalledOptions(data, section);
  CopyUserPapers(data, section, UiState().pluginIniPath,
                 road == OptionRead::kByPort ? kUserTypeByPortChars : kUserTypeChars);
  return true;
}

}  // namespace

bool ReadReportedOptions(HANDLE printer, OptionRead road, HWND window, InstalledOptions& options) {
  ReportedPrinter p;
  if (!PrinterOfReport(printer, p)) return false;
  // A USB port matters only for the read by port; a user's request goes to the network module
  // whatever the port.
  if (road == OptionRead::kByPort && p.usb) return DetectByUsb(printer, p.name, options);
  return DetectByNetwork(printer, p.name, road, window, options);
}

namespace {

// One question of the network option module about the printer; false
// without the module or the entry.
bool AskNetworkModule(HANDLE printer, const char* entry) {
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return false;
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const OptionModule module(printer, u"NetExtDLL");
  auto ask = module.Entry<PrinterQueryFn>(entry);
  // The converted name is a temporary that lives until the call returns, long enough for the
  // module to read it.
  return ask && ask(ze::Utf16ToUtf8(p2->pPrinterName ? p2->pPrinterName : u"").c_str());
}

}  // namespace

bool NetworkOptionsOffered(HANDLE printer) { return AskNetworkModule(printer, "GetNetextCapability"); }

BOOL IsNetworkPortValid(HANDLE printer) { return AskNetworkModule(printer, "IsValidPort") ? TRUE : FALSE; }

void WriteInstalledOptionKeywords(HANDLE printer) {
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return;
  const std::u16string name = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrinterName;
  const std::u16string data = OptionDataFile();
  // Without the data file neither the plug-in INI nor the printer data is touched, so existing
  // paper names and options stay.
  if (!Exists(data)) return;
  const InstalledOptions options = ReadInstalledOptions(data, name);
  CopyUserPapers(data, name, UiState().pluginIniPath, kUserTypeChars);
  RewriteFeatureKeywords(printer, options);
}

BOOL DetectInstalledOptions(HANDLE printer) {
  InstalledOptions options;
  if (!ReadReportedOptions(printer, OptionRead::kByPort, nullptr, options)) return FALSE;
  // Reached only after a successful report, so a failed detection never overwrites the list with
  // zeros.
  RewriteFeatureKeywords(printer, options);
  return TRUE;
}

int OnPrinterInitialize(LPCWSTR printer_name) {
  HANDLE printer = nullptr;
  if (!printer_name || !OpenPrinterW(const_cast<LPWSTR>(printer_name), &printer, nullptr)) return 0;
  DWORD type = 0, needed = 0;
  // A query without a buffer: ERROR_MORE_DATA with a size above 0 shows that a value exists, and
  // an existing driver name is left alone.
  const DWORD present =
      GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type, nullptr, 0, &needed);
  if (!((present == ERROR_SUCCESS || present == ERROR_MORE_DATA) && needed > 0)) {
    WCHAR module[MAX_PATH] = {};
    LoadStringByLanguage(UiState().pluginModule, kUserModeDriverString, module, MAX_PATH);
    // The size is in bytes and includes the terminator: a name of 10 characters is stored as 22
    // bytes.
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                        reinterpret_cast<LPBYTE>(module),
                        static_cast<DWORD>((std::char_traits<char16_t>::length(module) + 1) * sizeof(WCHAR))) !=
        ERROR_SUCCESS) {
      ClosePrinter(printer);
      return 1;
    }
  }
  std::u16string ini;
  if (FindDriverIniFiles(printer, ini)) {
    // Has to come before WriteInstalledOptionKeywords below, which copies the user papers to this
    // path.
    UiState().pluginIniPath = ini;
    // Asked for, recorded, never applied: the files keep their modes.
    OpenFileAccess(ini.c_str(), nullptr);
    const size_t dot = ini.find(u'.');
    if (dot != std::u16string::npos) OpenFileAccess((ini.substr(0, dot + 1) + u"PPD").c_str(), nullptr);
    const std::u16string ccm = ReadCapabilityString(printer, UiState().capabilityFilePath, u"CCMInfoFile");
    WCHAR path[MAX_PATH + 1] = {};
    DWORD capacity = sizeof path;
    if (!ccm.empty() && ze::files::IsSafeFileName(ccm) && BuildDriverFilePath(path, &capacity, ccm.c_str()))
      OpenFileAccess(path, nullptr);
  }
  // The result is not used: defaults that cannot be written neither stop the option keywords nor
  // change the return value.
  ApplyInstallDefaults(printer);
  WriteInstalledOptionKeywords(printer);
  ClosePrinter(printer);
  return 0;
}
