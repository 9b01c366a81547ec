/*
 * Handles the document events of a printer DC from its creation to its deletion. Each event reads
 * the printer's level 2 data, loads the model data and works on a DcJobRecord, which carries the
 * job's DEVMODE, counters and flags to the next event. Creating or resetting a DC merges defaults,
 * device options and the application's DEVMODE; the first page sends the job's files, texts and
 * sign-in data as driver escapes; each page end draws the watermarks; the document's end clears
 * the counters. Handlers rely on this order, as flags set by one decide what a later one does.
 */
#include "driver/pcl/ui/document_events.h"

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver/common/job/job_info.h"
#include "driver/common/job/printer_port.h"
#include "driver/common/job/version_text.h"
#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/devmode_secrets.h"
#include "driver/core/exception_report.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/job_texts.h"
#include "driver/pcl/ui/printer_events.h"
#include "driver/pcl/ui/watermarks.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/printer_dc.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/ports.h"
#include "platform/strings/wide.h"
#include "platform/system/shell.h"
#include "platform/ui/shell_execute.h"
#include "platform/system/time.h"
#include "platform/system/user.h"
#include "platform/system/version.h"
#include "platform/ui/window.h"

namespace {

constexpr size_t kDevmodeBytes = sizeof(DriverDevmode);
constexpr int kMaxSubstitutions = 93;
// A name field of 64 bytes and a 4-byte value; 93 entries make at most 6324 bytes.
constexpr size_t kSubstitutionEntry = 68;
// Put before the document name in StartDoc when the watermark module reports 0.
constexpr char16_t kWatermarkOff[] = u"WMオフ/";

// The printer whose stored DEVMODE was last repaired (under the module lock).
std::u16string last_repaired;

// Owns the buffer that the strings and the DEVMODE of the PRINTER_INFO_2W point into, so it must
// outlive every use of them. Test it as a bool first: with no buffer, operator-> yields null.
struct PrinterInfo {
  std::unique_ptr<BYTE[]> buffer;
  const PRINTER_INFO_2W* operator->() const { return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get()); }
  explicit operator bool() const { return buffer != nullptr; }
};

PrinterInfo ReadPrinterInfo(HANDLE printer) {
  PrinterInfo info;
  DWORD needed = 0;
  // The first call is expected to fail and just reports the size. A size of 0 means the printer
  // told nothing, and a failed second call also leaves the result empty.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (!needed) return info;
  info.buffer = std::make_unique<BYTE[]>(needed);
  if (!GetPrinterW(printer, 2, info.buffer.get(), needed, &needed)) info.buffer.reset();
  return info;
}

// Info names, at the call, the structure the caller will cast the bytes to; it has to match
// `level`. The structure's strings lie in the returned buffer and go with it.
template <typename Info>
std::unique_ptr<BYTE[]> ReadJob(HANDLE printer, DWORD jobId, DWORD level) {
  DWORD needed = 0;
  GetJobW(printer, jobId, level, nullptr, 0, &needed);
  if (!needed) return nullptr;
  auto buffer = std::make_unique<BYTE[]>(needed);
  if (!GetJobW(printer, jobId, level, buffer.get(), needed, &needed)) return nullptr;
  return buffer;
}

int Escape(HDC dc, int code, const void* data, size_t size, void* out = nullptr, int outSize = 0) {
  // Null data forces the size to 0, whatever size was passed.
  return ExtEscape(dc, code, data ? static_cast<int>(size) : 0, static_cast<LPCSTR>(data), outSize,
                   static_cast<LPSTR>(out));
}
// A text escape: an empty text goes with size 0 and no buffer.
void EscapeText(HDC dc, int code, const std::string& text) {
  Escape(dc, code, text.empty() ? nullptr : text.data(), text.size());
}
void EscapeBytes(HDC dc, int code, const std::vector<BYTE>& bytes) {
  Escape(dc, code, bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

template <size_t N>
std::u16string Text(const ze::LeText<N>& field) {
  WCHAR out[N];
  size_t n = field.copy(out, N);
  return std::u16string(out, n);
}

std::u16string UserName() {
  WCHAR name[256];
  DWORD n = 256;
  return GetUserNameW(name, &n) ? std::u16string(name) : std::u16string();
}

bool IsTestAccount() { return ClassifyTestAccount(UserName().c_str()) != 0; }

// The size is checked first because the stamp lies in the driver's private part, which a shorter
// DEVMODE does not reach. Four stamp words are compared; CreateOrReset zeroes words 4 and 5, and
// they play no part here.
bool StaleDevmode(const DEVMODEW* stored, const DataStamp& model) {
  if (ze::spooler::DevmodeSize(stored) != kDevmodeBytes) return true;
  const auto* d = reinterpret_cast<const DriverDevmode*>(stored);
  for (int i = 0; i < 4; ++i)
    if (d->stamp.words[i].get() != model.words[i].get()) return true;
  return false;
}

// Reads a whole file; false when it does not open.
bool ReadWholeFile(const std::u16string& path, std::vector<BYTE>& out) {
  std::string native;
  if (!ze::files::ToNativePath(std::u16string_view(path), native)) return false;
  std::ifstream f(native, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

std::u16string SystemFile(const char16_t* name) {
  WCHAR dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // On a buffer that is too small the call returns the size it needs, so n must be below MAX_PATH
  // to be a length.
  return n && n < MAX_PATH ? std::u16string(dir, n) + u"\\" + name : std::u16string();
}

// The folder of the machine INI (the driver's data folder), with its
// trailing backslash.
std::u16string DriverDataFolder() {
  LPCWSTR ini = MachineIniPath();
  if (!ini || !*ini) return {};
  std::u16string folder(ini);
  // "C:\drv\a.ini" gives "C:\drv\". With no backslash rfind returns npos, adding 1 wraps to 0, and
  // the folder is empty.
  return folder.substr(0, folder.rfind(u'\\') + 1);
}

// [VALCODE] PATH is sent whole with every user's job, so it may only name a
// file inside the driver's data folder, which users cannot write to. A bare
// name is a file of that folder.
bool ValCodePathAllowed(const std::u16string& path, std::u16string& resolved) {
  std::u16string folder = DriverDataFolder();
  if (folder.empty() || path.empty()) return false;
  std::u16string full = path.find_first_of(u"\\/:") == std::u16string::npos ? folder + path : path;
  std::string native, base;
  if (!ze::files::ToNativePath(std::u16string_view(full), native) ||
      !ze::files::ToNativePath(std::u16string_view(folder), base))
    return false;
  std::error_code ec;
  // Links and ".." are resolved before the comparison, so the check is on where the path really
  // leads and not on its spelling. The file need not exist for this.
  const auto real = std::filesystem::weakly_canonical(native, ec);
  if (ec) return false;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Trailing slashes are cut from the folder first, as they would leave an empty last element in
  // the path that the comparison works on.
  const auto root = std::filesystem::weakly_canonical(base, ec);
  if (ec) return false;
  const auto rel = real.lexically_relative(root);
  // For the root /d/drv the file /d/drv/a.dat gives "a.dat" and passes, /d/other/a.dat gives
  // "../other/a.dat" and is refused, and the folder itself gives "." and is refused.
  if (rel.empty() || rel == "." || rel.begin()->string() == "..") return false;
  // Set on success alone, and in the form ReadWholeFile expects, which converts it to a native
  // path again.
  resolved = full;
  return true;
}

// Decimal text by snprintf: the library's integer formatting would pin
// this module in the process (it cannot be unloaded).
std::string Decimal(long long v) {
  // Room for the longest value, 20 characters with its sign, and the terminator.
  char b[24];
  std::snprintf(b, sizeof b, "%lld", v);
  return b;
}

// Wipes a buffer that held a secret in the clear.
void Wipe(void* p, size_t n) {
  // Volatile writes must be carried out, while a plain memset of a buffer that is not read again
  // may be optimised away.
  volatile BYTE* b = static_cast<volatile BYTE*>(p);
  while (n--) *b++ = 0;
}

// ---- the user-authentication module -------------------------------------

typedef int(WINAPI* PFN_Pack)(const char* user, const char* password, const char* domain, int mode, int logon,
                              char** result);
typedef void(WINAPI* PFN_FreeBuffer)(char** result);

// Loads the module for this one job, lets it pack the user's data and sends the result. When the
// module is absent or does not load, nothing is sent and the DEVMODE stays as it was.
void SendAuthentication(HDC dc, HANDLE printer, const PRINTER_INFO_2W* info, DriverDevmode& dm) {
  WCHAR path[MAX_PATH] = {};
  GetUserAuthDllPath(printer, info->pDriverName, path, MAX_PATH);
  HMODULE m = ModuleFileExists(path) ? LoadLibraryW(path) : nullptr;
  if (!m) return;
  auto pack = ze::ProcAddress<PFN_Pack>(m, "AUTH_packAndEncrypt");
  auto release = ze::ProcAddress<PFN_FreeBuffer>(m, "AUTH_freeBuffer");
  WCHAR dnsName[512];
  ULONG dnsSize = 512;
  const bool inDomain = GetUserNameExW(NameDnsDomain, dnsName, &dnsSize) != FALSE;
  // This and the guest mark below change the record's own DEVMODE, so they stay in force after
  // this call.
  dm.uaNotInDomain.set(inDomain ? 0 : 1);
  std::u16string userName = Text(dm.uaUserName);
  if (userName.empty()) dm.uaGuest.set(1);
  if (pack) {
    std::u16string domainUser;
    if (inDomain) {
      std::u16string all(dnsName);
      // The part after the backslash is the user: "domain\ann" gives "ann". A text without a
      // backslash is taken whole.
      size_t slash = all.find(u'\\');
      domainUser = slash == std::u16string::npos ? all : all.substr(slash + 1);
    }
    std::u16string windowsName = inDomain ? domainUser : UserName();
    std::string user, domain;
    int mode = 2, logon = 0;
    bool withPassword = false;
    // The order decides. A domain login wins over all and sends neither name nor password; guest
    // comes next, also without a password. After that a name with a backslash is split into domain
    // and user, and a plain name goes with mode 2.
    if (inDomain && dm.uaUseLogin.get()) {
      mode = 1, logon = 1;
    } else if (dm.uaGuest.get()) {
      user = userName.empty() ? "" : "guest";
    } else if (size_t slash = userName.find(u'\\'); slash != std::u16string::npos) {
      // "sales\ann" becomes user "ann" and domain "SALES" with mode 1. Both parts are cut to 64
      // bytes after conversion to the ANSI code page.
      user = ze::Utf16ToCodePage(CP_ACP, userName.substr(slash + 1)).substr(0, 64);
      std::u16string d = userName.substr(0, slash);
      for (auto& c : d) c = towupper_c(c);
      domain = ze::Utf16ToCodePage(CP_ACP, d).substr(0, 64);
      mode = 1;
      withPassword = true;
    } else {
      user = ze::Utf16ToCodePage(CP_ACP, userName).substr(0, 64);
      windowsName = UserName();
      withPassword = true;
    }
    // The password leaves its protected form only here, and the clear copies
    // are wiped as soon as the module has packed them.
    WCHAR secret[256] = {};
    // 64 bytes and a terminator. The zero fill ends a shorter password and leaves an empty one
    // when none is wanted or readable.
    char password[65] = {};
    if (withPassword && ReadUserAuthPassword(dm, secret, 256)) {
      std::string ansi = ze::Utf16ToCodePage(CP_ACP, std::u16string_view(secret, wcsnlen(secret, 255))).substr(0, 64);
      std::memcpy(password, ansi.data(), ansi.size());
      Wipe(ansi.data(), ansi.size());
    }
    char* result = nullptr;
    int rc = pack(user.c_str(), password, domain.c_str(), mode, logon, &result);
    Wipe(secret, sizeof secret);
    Wipe(password, sizeof password);
    // Results 0 and 6 both count as usable. The length is capped at 1048576 bytes in case the text
    // has no terminator.
    if ((rc == 0 || rc == 6) && result) Escape(dc, 11052, result, strnlen(result, 1 << 20));
    // Sent whatever the packing returned, so the Windows name arrives even without a sign-in
    // block.
    EscapeText(dc, 11053, ze::Utf16ToCodePage(CP_ACP, windowsName).substr(0, 256));
    // The buffer is the module's, so the module's own function frees it, and this has to happen
    // before FreeLibrary unloads that function.
    if (release && result) release(&result);
  }
  FreeLibrary(m);
}

// ---- the job-information module -----------------------------------------

void SendJobInformation(HDC dc, HANDLE printer, const PRINTER_INFO_2W* info, const DriverDevmode& dm, DWORD jobId) {
  // For a test account no job information is requested or sent.
  if (IsTestAccount()) return;
  WCHAR module[MAX_PATH] = {}, ua[MAX_PATH] = {}, cap[MAX_PATH] = {};
  GetJobInfoDllPath(printer, info->pDriverName, module, MAX_PATH);
  if (!ModuleFileExists(module)) return;
  GetUaDllPath(printer, info->pDriverName, ua, MAX_PATH);
  FindDriverCapFile(printer, cap, MAX_PATH);
  const std::string printerName = ze::Utf16ToCodePage(CP_ACP, info->pPrinterName).substr(0, 512);
  const std::string capPath = ze::Utf16ToCodePage(CP_ACP, cap).substr(0, 260);
  const std::string app = ze::Utf16ToCodePage(CP_ACP, Text(dm.applicationName)).substr(0, 64);
  const LONG pages = GetPagesPerSheet(&dm);
  // With this second module present the access-control call replaces the plain ones below, even if
  // it fails: the return leaves the job without an 11050 block then.
  if (*ua && FileExists(ua)) {
    char text1[258] = {}, text2[72] = {};
    // The copy lengths come from the DEVMODE fields, so text1 and text2 must stay larger than
    // those fields; the zero fill then supplies the terminators.
    std::memcpy(text1, dm.uaText1, sizeof dm.uaText1);
    std::memcpy(text2, dm.uaText2, sizeof dm.uaText2);
    // The request holds bare pointers into the local strings, which have to live until the call
    // returns.
    JobInfoAccessRequest r{printerName.c_str(), capPath.c_str(), static_cast<LONG>(jobId), pages, app.c_str(),
                           dm.uaAccessControl.get() ? 1 : 0, text1, text2, 0};
    std::vector<BYTE> command, access;
    if (CallJobInfoAccessCtrlCmd(module, r, command, access)) {
      EscapeBytes(dc, 11054, access);
      EscapeBytes(dc, 11050, command);
    }
    return;
  }
  std::vector<BYTE> command;
  bool ok;
  if (!app.empty()) {
    JobInfoRequestWithApp r{printerName.c_str(), capPath.c_str(), static_cast<LONG>(jobId), pages, app.c_str(), 0};
    ok = CallJobInfoCmd(module, 2, &r, dm.icPrintName.get() ? 5 : 1, command);
  } else {
    JobInfoRequest r{printerName.c_str(), capPath.c_str(), static_cast<LONG>(jobId), pages, 0};
    ok = CallJobInfoCmd(module, 0, &r, 0, command);
  }
  if (ok) EscapeBytes(dc, 11050, command);
}

DWORD AskJobId(HDC dc) {
  // Stays 0 when the driver does not answer the escape.
  DWORD id = 0;
  Escape(dc, 11023, nullptr, 0, &id, sizeof id);
  return id;
}

// Seconds from 2000-01-01 00:00:00 to a UTC time.
long long SecondsSince2000(const SYSTEMTIME& t) {
  std::tm tm{};
  tm.tm_year = t.wYear - 1900;
  tm.tm_mon = t.wMonth - 1;
  tm.tm_mday = t.wDay;
  tm.tm_hour = t.wHour;
  tm.tm_min = t.wMinute;
  tm.tm_sec = t.wSecond;
  // timegm reads the fields as UTC, and 946684800 is the Unix time of the start of 2000. One day
  // after that start gives 86400.
  return static_cast<long long>(timegm(&tm)) - 946684800LL;
}

// The job-information watermark record of the first page.
void MakeJobInfoWatermark(DcJobRecord& r, HANDLE printer, const PRINTER_INFO_2W* info, DWORD jobId, DWORD flags) {
  // The old watermark is freed before a new one is made, and the pointer is cleared so that it
  // cannot be freed twice.
  FreeJobInfoWatermark(r.jobInfoWatermark);
  r.jobInfoWatermark = nullptr;
  auto buffer = ReadJob<JOB_INFO_1W>(printer, jobId, 1);
  if (!buffer) {
    r.jobInfoWatermark = CreateJobInfoWatermark(printer, info->pDriverName, jobId, flags);
    return;
  }
  // A copy of the structure whose strings still lie in `buffer`; the gaps are filled with pointers
  // to locals and to the record. All of these must stay alive until the watermark is created
  // below.
  JOB_INFO_1W job = *reinterpret_cast<JOB_INFO_1W*>(buffer.get());
  bool filled = false;
  WCHAR machine[32] = {};
  DWORD machineSize = 32;
  std::u16string user = UserName();
  auto empty = [](LPCWSTR s) { return !s || !*s; };
  if (empty(job.pPrinterName)) job.pPrinterName = info->pPrinterName, filled = true;
  if (empty(job.pMachineName) && GetComputerNameW(machine, &machineSize)) job.pMachineName = machine, filled = true;
  if (empty(job.pUserName)) job.pUserName = user.data(), filled = true;
  if (empty(job.pDocument)) job.pDocument = r.documentName, filled = true;
  const SYSTEMTIME zero{};
  // A zeroed time means the spooler gave no submission time, so the current UTC time stands in.
  if (std::memcmp(&job.Submitted, &zero, sizeof zero) == 0) GetSystemTime(&job.Submitted), filled = true;
  // A job that needed gaps filled is handed over as the completed structure; a complete one can be
  // looked up by its id.
  r.jobInfoWatermark = filled ? CreateJobInfoWatermarkFromJob(printer, info->pDriverName, info->pPrinterName, job)
                              : CreateJobInfoWatermark(printer, info->pDriverName, jobId, flags);
}

// Sends what belongs to the whole job before its first page is drawn. It runs when startPages is
// 0, and its changes to the record's DEVMODE hold for the pages that follow.
void FirstPage(DcJobRecord& r, HDC dc, HANDLE printer, const PRINTER_INFO_2W* info) {
  DriverDevmode& dm = r.devmode;
  OSVERSIONINFOA os{};
  // GetVersionExA refuses a structure whose size field is not set.
  os.dwOSVersionInfoSize = sizeof os;
  GetVersionExA(&os);
  Escape(dc, 10200, &os, sizeof os);
  {
    WCHAR file[MAX_PATH] = {}, version[256] = {};
    if (FindVersionFile(printer, file, MAX_PATH)) ReadDriverVersionText(file, version, 256, FALSE);
    std::string text = ze::Utf16ToCodePage(CP_ACP, version).substr(0, 255);
    // The terminator is sent as well, unlike with EscapeText, so a missing version file still
    // sends one zero byte.
    Escape(dc, 11056, text.c_str(), text.size() + 1);
  }
  DWORD jobId = AskJobId(dc);
  SendJobInformation(dc, printer, info, dm, jobId);
  // The escape's return value is itself the flag word; no buffer is passed.
  const DWORD wmFlags = static_cast<DWORD>(Escape(dc, 11038, nullptr, 0));
  MakeJobInfoWatermark(r, printer, info, jobId, wmFlags);
  // Two sources can supply job information as watermark text. If the job-information watermark has
  // text it wins, and bit 0 is cleared so that the ordinary watermark is not drawn over it.
  // Otherwise the text is made from the spooler's job data, stored in the DEVMODE and sent to the
  // driver.
  if ((dm.watermarkFlags.get() & 1) && (dm.jobInfoTextFlags.get() & 0xF)) {
    if (r.jobInfoWatermark && r.jobInfoWatermark->text) {
      dm.watermarkFlags.set(dm.watermarkFlags.get() & ~1u);
    } else if (auto job = ReadJob<JOB_INFO_1W>(printer, jobId, 1)) {
      WCHAR text[64];
      FormatJobInfoText(*reinterpret_cast<JOB_INFO_1W*>(job.get()), text, dm.jobInfoTextFlags.get());
      dm.watermarkText.set(text);
      Escape(dc, 11045, dm.watermarkText.b, sizeof dm.watermarkText.b);
    }
  }
  if (dm.sendColorFiles.get() && dm.colorOutput.get() == 1) {
    std::vector<BYTE> t, v;
    // The two files go together: if either cannot be read, neither is sent.
    if (ReadWholeFile(SystemFile(u"CAUCPNT.DAT"), t) && ReadWholeFile(SystemFile(u"CAUCPNV.DAT"), v)) {
      EscapeBytes(dc, 11011, t);
      EscapeBytes(dc, 11012, v);
    }
  }
  if (dm.overlayPrinting.get()) {
    WCHAR section[64] = {};
    LoadModuleString(kStrOverlaySection, section, 64);
    for (const auto& id : dm.overlayIds) {
      // The first zero id ends the list, while an id without a readable entry is passed over and
      // the next is tried.
      if (id.get() == 0) break;
      OverlayEntry entry{};
      if (!ReadOverlayEntry(&entry, static_cast<DWORD>(id.get()), section)) continue;
      // Changes the local copy that is sent, not the stored entry.
      if (dm.overlayPrinting.get() == 2) entry.pages.set(1);
      Escape(dc, 11010, &entry, sizeof entry);
    }
  }
  EscapeText(dc, 11000, ze::Utf16ToCodePage(CP_ACP, Text(dm.jobName)).substr(0, 256));
  {
    WCHAR path[MAX_PATH] = {};
    GetPrivateProfileStringW(u"VALCODE", u"PATH", u"", path, MAX_PATH, MachineIniPath());
    std::u16string file;
    std::vector<BYTE> bytes;
    // An empty setting fails the check, so nothing is sent. The file read is the resolved path,
    // not the raw setting.
    if (ValCodePathAllowed(path, file) && ReadWholeFile(file, bytes)) EscapeBytes(dc, 11032, bytes);
  }
  for (int i = 0; i < 4; ++i) {
    std::u16string name = u"ZEVCODE0.DAT";
    // Position 7 is the digit: for i = 2 the name is ZEVCODE2.DAT and the escape 11035. A missing
    // file does not stop the later ones.
    name[7] = static_cast<char16_t>(u'0' + i);
    std::vector<BYTE> bytes;
    if (ReadWholeFile(SystemFile(name.c_str()), bytes)) EscapeBytes(dc, 11033 + i, bytes);
  }
  jobId = AskJobId(dc);
  // When the job cannot be read, the document name goes out empty and the time as "0", so the
  // escapes are sent in both cases.
  auto jobBuffer = ReadJob<JOB_INFO_1W>(printer, jobId, 1);
  const auto* job = reinterpret_cast<const JOB_INFO_1W*>(jobBuffer.get());
  EscapeText(dc, 11024, job ? JobDocumentNameText(job->pDocument) : std::string());
  const std::u16string model = Text(dm.modelName);
  const std::string port = JobPortText(info->pPortName, model.c_str());
  EscapeText(dc, 11030, port);
  EscapeText(dc, 11039, job ? Decimal(SecondsSince2000(job->Submitted)) : std::string("0"));
  EscapeText(dc, 11040, JobHostText(info->pPortName, port));
  EscapeText(dc, 11041, JobMacText());
  const SHORT codeMode = dm.codePrintMode.get();
  // Mode 1 sends the answer alone, mode 2 the scrambled bytes as well; other modes send neither,
  // even with a password set.
  if (dm.codePrintPassword.get() && (codeMode == 1 || codeMode == 2)) {
    EscapeText(dc, 11042, Decimal(dm.codePrintAnswer.get()));
    if (codeMode == 2) Escape(dc, 11043, dm.codePrintScrambled, sizeof dm.codePrintScrambled);
  }
  Escape(dc, 11051, nullptr, 0);
  SendAuthentication(dc, printer, info, dm);
}

void SendFontSubstitutions(DcJobRecord& r, HDC dc, const PRINTER_INFO_2W* info) {
  const ModelCaps* caps = GetModelCaps(info->pDriverName);
  if (!caps) return;
  WCHAR suffix[64] = {};
  LoadModuleString(kStrFontSubstSection, suffix, 64);
  WCHAR modelName[66];
  caps->modelName.copy(modelName, 66);
  // The section name joins model and suffix with a comma: model "X1" and suffix "S" give "X1,S".
  std::u16string section = std::u16string(modelName) + u"," + suffix;
  std::vector<WCHAR> keys(8192);
  // A null key asks for the names of all keys, returned one after another, each with its
  // terminator and an empty name at the end.
  DWORD n = GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys.data(), 8192, MachineIniPath());
  // An empty section is seeded once and read again; if it is still empty, nothing is sent.
  if (n == 0 && SeedFontSubstitutions(info->pPrinterName, info->pDriverName))
    n = GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys.data(), 8192, MachineIniPath());
  if (n == 0) return;
  std::vector<BYTE> entries;
  // Ends at the empty name or at 93 entries, whichever comes first; the step skips the name and
  // its terminator.
  for (LPCWSTR key = keys.data(); *key && entries.size() < kMaxSubstitutions * kSubstitutionEntry;
       key += wcslen(key) + 1) {
    BYTE entry[kSubstitutionEntry] = {};
    // At most 31 characters, so the last two bytes of the 64-byte name stay zero and end it.
    size_t len = std::min<size_t>(wcslen(key), 31);
    for (size_t i = 0; i < len; ++i) ze::StoreLe<WORD>(entry + 2 * i, key[i]);
    WCHAR value[32] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"0", value, 32, MachineIniPath());
    ze::StoreLe<int32_t>(entry + 64, static_cast<int32_t>(ParseIntW(value)));
    entries.insert(entries.end(), entry, entry + sizeof entry);
  }
  (void)r;
  EscapeBytes(dc, 10100, entries);
}

// StartPage calls this for each page; printToFileDone keeps the user from being asked again once a
// name has been chosen.
void PrintToFile(DcJobRecord& r, HDC dc, const PRINTER_INFO_2W* info) {
  if (r.printToFileDone || r.devmode.printToFile.get() != 1) return;
  // For a FILE: port the spooler asks for the name itself, so asking here would prompt twice.
  if (info->pPortName && ze::EqualsNoCase(std::u16string_view(info->pPortName), u"FILE:")) return;
  WCHAR name[260] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = u"All Files (*.*)\0*.*\0Print Files (*.prn)\0*.PRN\0";
  // Counted from 1, so the .prn filter is the one preselected.
  dialog.nFilterIndex = 2;
  dialog.lpstrFile = name;
  dialog.nMaxFile = 260;
  dialog.lpstrDefExt = u"prn";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) {
    // Cancelling the file dialog cancels the document; no file name is sent and printToFileDone
    // stays 0.
    AbortDoc(dc);
    return;
  }
  // The size is in bytes without the terminator: a name of 5 characters sends 10.
  Escape(dc, 11001, name, wcslen(name) * sizeof(WCHAR));
  r.printToFileDone = 1;
}

// ---- events --------------------------------------------------------------

// The application's DEVMODE of a CREATEDCPRE or RESETDCPRE, or null.
const DEVMODEW* ApplicationDevmode(int event, PVOID pvIn) {
  if (!pvIn) return nullptr;
  // The two events pass different things: a reset gives a pointer to the DEVMODE pointer, a
  // creation gives a structure that holds it.
  return event == DOCUMENTEVENT_RESETDCPRE ? *static_cast<DEVMODEW* const*>(pvIn)
                                           : static_cast<DOCEVENT_CREATEDCPRE*>(pvIn)->pdm;
}

// Builds the DEVMODE the DC will use in layers: d1 is the printer's default with its installed
// options, d2 is d1 with the application's DEVMODE merged in. After a reset in mid-job some of d2
// is put back to the DC's present values. The record then becomes d1 merged with d2. Without a
// printer name the record's DEVMODE is kept.
void CreateOrReset(DcJobRecord& r, HANDLE printer, HDC dc, int event, PVOID pvIn, PVOID pvOut,
                   const PRINTER_INFO_2W* info, const DataStamp& stamp) {
  ReloadUserPaperList();
  ReloadLongPaperList();
  const bool reset = event == DOCUMENTEVENT_RESETDCPRE;
  const DEVMODEW* app = ApplicationDevmode(event, pvIn);
  if (info->pPrinterName && *info->pPrinterName) {
    auto d1 = std::make_unique<DriverDevmode>();
    auto d2 = std::make_unique<DriverDevmode>();
    // Zeroed first, so that whatever the builder does not fill is 0 and not leftover memory.
    std::memset(static_cast<void*>(d1.get()), 0, kDevmodeBytes);
    BuildDefaultDevmodeForPrinter(d1.get(), info->pPrinterName, printer);
    // Marks the default with the loaded model data's stamp; without it StaleDevmode would find
    // this DEVMODE outdated as soon as it was stored.
    for (int i = 0; i < 4; ++i) d1->stamp.words[i] = stamp.words[i];
    d1->stamp.words[4].set(0);
    d1->stamp.words[5].set(0);
    ApplyDeviceOptions(printer, d1->bytes());
    *d2 = *d1;
    if (app) {
      MergeDevmode(d2.get(), app);
      // Applied again because the merge may have overwritten what the installed options had
      // settled.
      ApplyDeviceOptions(printer, d2->bytes());
    }
    // A stored default of an older layout or data version is replaced, once
    // per printer and process.
    if (info->pDevMode && StaleDevmode(info->pDevMode, stamp)) {
      bool repair;
      {
        // The lock covers just the test and the mark, not the slow spooler calls. The name is
        // noted before the attempt, so a second thread does not start the same repair, and a
        // failed attempt is not repeated at the next event.
        ModuleLockHold hold;
        repair = !ze::EqualsNoCase(last_repaired, std::u16string_view(info->pPrinterName));
        if (repair) last_repaired = info->pPrinterName;
      }
      HANDLE full = nullptr;
      PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
      // Storing a printer's default needs full access. A user without that right fails here and
      // the job goes on with d1 all the same.
      if (repair && OpenPrinterW(info->pPrinterName, &full, &access)) {
        PRINTER_INFO_2W set{};
        set.pDevMode = &d1->pub;
        if (SetPrinterW(full, 2, reinterpret_cast<BYTE*>(&set), 0)) {
          // The global default is read back at level 8 and written there as well if it is still
          // out of date.
          DWORD needed = 0;
          GetPrinterW(full, 8, nullptr, 0, &needed);
          std::vector<BYTE> level8(needed ? needed : 1);
          if (needed && GetPrinterW(full, 8, level8.data(), needed, &needed)) {
            const DEVMODEW* stored = reinterpret_cast<PRINTER_INFO_8W*>(level8.data())->pDevMode;
            if (stored && StaleDevmode(stored, stamp)) {
              PRINTER_INFO_8W set8{&d1->pub};
              SetPrinterW(full, 8, reinterpret_cast<BYTE*>(&set8), 0);
            }
          }
        }
        ClosePrinter(full);
      }
    }
    DriverDevmode node;
    // Applies when the DC already has a stored DEVMODE and the driver answers escape 11037 with a
    // nonzero value.
    if (reset && FindDcDevmode(dc, &node) && Escape(dc, 11037, nullptr, 0) != 0) {
      // The job has begun: what shapes its pages stays as it was.
      DriverDevmode keep = *d2;
      d2->pub.dmPrintQuality = node.pub.dmPrintQuality;
      d2->pub.dmDuplex = node.pub.dmDuplex;
      d2->uiQuality = node.uiQuality;
      // Bytes 220 to 419 of the private part come back from the running job in one copy. The new
      // values that may still change are then restored from `keep` by offset: 4 bytes at 264 and
      // 408, 2 at the others. The order matters, as this block copy would overwrite them.
      std::memcpy(d2->bytes() + 220, node.bytes() + 220, 200);
      const DWORD bit30 = 1u << 30;
      d2->bookletFlags.set((d2->bookletFlags.get() & ~bit30) | (keep.bookletFlags.get() & bit30));
      for (size_t at : {264, 406, 408, 412, 414, 416, 418})
        std::memcpy(d2->bytes() + at, keep.bytes() + at, at == 264 || at == 408 ? 4 : 2);
      // With several pages on a sheet the paper source stays that of the running job.
      if (d2->pagesPerSheet.get() > 1) d2->pub.dmDefaultSource = node.pub.dmDefaultSource;
      // The low 15 bits stay d2's and bit 15 comes from the running job.
      d2->detailBits.set((d2->detailBits.get() & 0x7FFF) | (node.detailBits.get() & 0x8000));
    }
    // Names given through ApplicationEscape or the job dialog live in the record alone, so they
    // are carried into the new DEVMODE, which would otherwise lose them.
    if (r.applicationNameSet) d2->applicationName = r.devmode.applicationName;
    r.dialogDue = 0;
    if (r.jobNameSet) {
      d2->jobName = r.devmode.jobName;
      d2->jobNameKept = r.devmode.jobNameKept;
    } else {
      r.jobTypeDialogShown = 0;
    }
    // Asks for the job dialog when the number of copies changes after the document has started.
    // Bit 1 of dialogFlags is set by StartDocPost; bits 2 and 4 say that the dialog was already
    // shown, at the start or by a reset, and keep it from coming up again.
    if (reset && (r.dialogFlags & 1) && !(r.dialogFlags & 6) && d2->pub.dmCopies.get() != r.devmode.pub.dmCopies.get() &&
        d2->jobType.get() == 1 && (d2->pub.dmFields.get() & DM_COLLATE) && (d2->jobOptions.get() & 1))
      r.dialogDue = 1;
    // The old names and copy count were read above; from here on the record holds the new DEVMODE.
    r.devmode = *d1;
    MergeDevmode(&r.devmode, &d2->pub);
    ApplyDeviceOptions(printer, r.devmode.bytes());
  }
  if (info->pPrintProcessor) RestorePrintProcessor(info);
  // For size 82 the width must be the longer side: length 2000 and width 1480 become length 1480
  // and width 2000.
  if (r.devmode.pub.dmPaperSize.get() == 82 && r.devmode.pub.dmPaperLength.get() > r.devmode.pub.dmPaperWidth.get()) {
    auto length = r.devmode.pub.dmPaperLength;
    r.devmode.pub.dmPaperLength = r.devmode.pub.dmPaperWidth;
    r.devmode.pub.dmPaperWidth = length;
  }
  if (reset && r.dialogDue) {
    PrintTimeJobTypeDialog(dc, &r.devmode, r.jobTypeDialogShown);
    r.dialogFlags |= 4;
    r.dialogDue = 0;
    r.jobNameSet = 1;
    r.jobTypeDialogShown = 1;
  }
  // Hands out the record's own DEVMODE, not a copy. The job table is held next, and
  // CreateOrResetPost ends that hold when the matching event arrives.
  if (pvOut) *static_cast<DEVMODEW**>(pvOut) = &r.devmode.pub;
  HoldDcJobTable();
}

void CreateOrResetPost(DcJobRecord& r, HANDLE printer, HDC dc, int event, PVOID pvIn) {
  UnholdDcJobTable();
  const DEVMODEW* in = pvIn ? *static_cast<DEVMODEW* const*>(pvIn) : nullptr;
  if (in) {
    // The DEVMODE GDI hands back is usually the record's own: merged from
    // a copy of what its header claims, never more.
    if (const DWORD size = CheckedDevmodeSize(in)) {
      std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(in), reinterpret_cast<const BYTE*>(in) + size);
      MergeDevmode(&r.devmode, reinterpret_cast<const DEVMODEW*>(copy.data()));
      ApplyDeviceOptions(printer, r.devmode.bytes());
    }
  }
  StoreDcDevmode(dc, r.devmode, event == DOCUMENTEVENT_CREATEDCPOST);
  // Back to 0, so that the next StartPage sends the font substitutions again for the new DEVMODE.
  r.pagesSinceReset = 0;
}

void StartDoc(DcJobRecord& r, HANDLE printer, HDC dc, PVOID pvIn, const PRINTER_INFO_2W* info) {
  // -1 means that NextPageIsDesignated has not yet settled which page it looks for.
  r.pageSelector = -1;
  r.endPages = r.startPages = r.printToFileDone = r.pagesSinceReset = r.designatedPage = 0;
  DOCINFOW* doc = pvIn ? *static_cast<DOCINFOW**>(pvIn) : nullptr;
  // Copies up to 254 characters and a terminator. MakeJobInfoWatermark falls back on this name
  // when the spooler's job has none.
  if (doc) lstrcpynW(r.documentName, doc->lpszDocName ? doc->lpszDocName : u"", 255);
  WCHAR module[MAX_PATH] = {};
  JobInfoWatermarkModulePath(printer, info->pDriverName, module, MAX_PATH);
  const int first = *module ? JobInfoWatermarkIsOn(module, info->pPrinterName) : -1;
  // No module, or one that answers -1: neither the document name nor the driver is told anything.
  if (first == -1) return;
  if (first == 0) {
    if (doc) {
      std::u16string name = std::u16string(kWatermarkOff) + (doc->lpszDocName ? doc->lpszDocName : u"");
      // Length in bytes with the terminator: the 5-character prefix and "abc" need 9 characters,
      // 18 bytes. The block is movable, so it has to be locked for the copy. If there is no memory
      // the document keeps its name.
      ze::GlobalBlock block(GlobalAlloc(GHND, (name.size() + 1) * sizeof(WCHAR)));
      if (block) {
        std::memcpy(GlobalLock(block.get()), name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        GlobalUnlock(block.get());
        ReplaceDocumentName(printer, dc, doc, block);
      }
    }
    LONG off = 0;
    Escape(dc, 11055, &off, sizeof off);
  }
  // Asked afresh after the name was dealt with, so the latest answer decides whether 1 is sent.
  if (JobInfoWatermarkIsOn(module, info->pPrinterName) > 0) {
    LONG on = 1;
    Escape(dc, 11055, &on, sizeof on);
  }
}

void StartPage(DcJobRecord& r, HANDLE printer, HDC dc, const PRINTER_INFO_2W* info) {
  // The counters go up at the end, since these tests read them as they stood before this page.
  // startPages is cleared per document, pagesSinceReset also by a DC reset, so the substitutions
  // can be sent again in mid-document.
  if (r.startPages == 0) FirstPage(r, dc, printer, info);
  if (r.pagesSinceReset == 0 && r.devmode.usePrinterFonts.get() == 1) SendFontSubstitutions(r, dc, info);
  PrintToFile(r, dc, info);
  ++r.startPages;
  ++r.pagesSinceReset;
}

// The caller's range must lie inside the answer, and the field must hold at least two bytes. A
// 64-byte field keeps at most 31 characters before its terminator.
void CopyAnswerText(const BYTE* answer, size_t at, size_t bytes, BYTE* field, size_t fieldBytes) {
  size_t n = std::min(bytes, fieldBytes);
  std::memcpy(field, answer + at, n);
  // Terminated inside its field, whatever the answer held.
  field[fieldBytes - 2] = field[fieldBytes - 1] = 0;
}

// Takes the watermark the driver now holds into the DEVMODE, lets the model's fixed watermark
// replace it if one is required, and then draws on the finished page.
void EndPage(DcJobRecord& r, HANDLE printer, HDC dc, const PRINTER_INFO_2W* info) {
  DriverDevmode& dm = r.devmode;
  BYTE answer[504] = {};
  // The return value carries the flags and the buffer the details. The buffer starts zeroed, so
  // parts the driver does not fill read as 0 or empty text.
  WORD flags = static_cast<WORD>(Escape(dc, 11045, nullptr, 0, answer, sizeof answer));
  dm.watermarkFlags.set(flags);
  auto u16 = [&](size_t at) { return ze::LoadLe<WORD>(answer + at); };
  dm.watermarkSize.set(static_cast<SHORT>(u16(16)));
  dm.watermarkAngle.set(static_cast<SHORT>(u16(18)));
  dm.watermarkColor.set(ze::LoadLe<DWORD>(answer + 20));
  dm.watermarkX.set(static_cast<SHORT>(u16(24)));
  dm.watermarkY.set(static_cast<SHORT>(u16(28)));
  // The four texts lie end to end in the answer, name at 32, face at 160, second text at 224 and
  // main text at 288, and the weight follows at 416.
  CopyAnswerText(answer, 32, 128, dm.watermarkName.b, sizeof dm.watermarkName.b);
  CopyAnswerText(answer, 160, 64, dm.watermarkFace.b, sizeof dm.watermarkFace.b);
  CopyAnswerText(answer, 224, 64, dm.watermarkText2.b, sizeof dm.watermarkText2.b);
  CopyAnswerText(answer, 288, 128, dm.watermarkText.b, sizeof dm.watermarkText.b);
  dm.watermarkWeight.set(static_cast<LONG>(ze::LoadLe<DWORD>(answer + 416)));
  dm.watermarkItalic.set(answer[420]);
  dm.watermarkCharSet.set(answer[421]);
  dm.watermarkPosition.set(static_cast<SHORT>(u16(492)));
  dm.watermarkFrame.set(static_cast<SHORT>(u16(494)));
  dm.jobInfoTextFlags.set(u16(496));
  const ModelDefaults* d = GetModelDefaults(info->pDriverName);
  if (dm.fixedWatermark.get() && d) {
    // Exactly 1: bit 0x2 is clear, so NextPageIsDesignated returns false for a fixed watermark.
    flags = 1;
    dm.watermarkFlags.set(1);
    dm.watermarkSize.set(d->UDwFontSize.get());
    dm.watermarkAngle.set(d->UDwAngle.get());
    dm.watermarkColor.set(static_cast<DWORD>(d->UDdwColor.get()));
    dm.watermarkX.set(static_cast<SHORT>(d->UDxOffset.get()));
    dm.watermarkY.set(static_cast<SHORT>(d->UDyOffset.get()));
    dm.watermarkItalic.set(static_cast<WORD>(d->UDlfItalic.get()));
    dm.watermarkWeight.set(d->UDlfWeight.get());
    dm.watermarkPosition.set(d->UDBasePos.get());
    dm.watermarkFrame.set(d->UDTrim.get());
    // Reads the model's font name as a 32-character text field, so UDszFont must keep that layout.
    dm.watermarkFace = reinterpret_cast<const ze::LeText<32>&>(d->UDszFont);
    dm.watermarkCharSet.set(128);
    dm.jobInfoTextFlags.set(0);
    dm.watermarkName.set(u"");
    dm.watermarkText2.set(u"");
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[32];
    // The year has four digits, month and day two each, so month 5 appears as 05月; a space and the
    // Windows user name follow.
    std::snprintf(date, sizeof date, "%04d", now.wYear);
    std::u16string text = ze::Utf8ToUtf16(date) + u"年";
    std::snprintf(date, sizeof date, "%02d", now.wMonth);
    text += ze::Utf8ToUtf16(date) + u"月";
    std::snprintf(date, sizeof date, "%02d", now.wDay);
    text += ze::Utf8ToUtf16(date) + u"日 " + UserName();
    dm.watermarkText.set(text.c_str());
  }
  const LONG penResolution = WatermarkPenResolution(dm, GetModelCaps(info->pDriverName));
  if (flags & 1) {
    // Call it once for each page drawn: it advances the record's page count as well as answering.
    const bool designated = NextPageIsDesignated(r, dm, flags);
    LONG resolution = GetDeviceCaps(dc, LOGPIXELSX);
    // A page printed at a set scale would scale the watermark too, so the resolution is corrected
    // against it: 600 at scale 50 becomes 1200. The test for a scale above 0 also guards the
    // division.
    if (dm.scalePreset.get() != -1 && !(dm.detailBits.get() & 1) && dm.pub.dmScale.get() > 0)
      resolution = resolution * 100 / dm.pub.dmScale.get();
    std::u16string text = Text(dm.watermarkText);
    DrawWatermarkOnPage(dc, Text(dm.watermarkName).c_str(), &flags, designated, resolution, penResolution,
                        d ? d->UDWM_XOffset.get() : 0, d ? d->UDWM_YOffset.get() : 0, text.c_str(), dm.privatePart());
    // The drawing gets the flags by pointer and may change them, so they are stored back.
    dm.watermarkFlags.set(flags);
  }
  // Drawn apart from the ordinary watermark and whatever its flags say.
  if (r.jobInfoWatermark && r.jobInfoWatermark->text)
    DrawJobInfoWatermark(dc, r.jobInfoWatermark, penResolution, d ? d->UDWM_XOffset.get() : 0,
                         d ? d->UDWM_YOffset.get() : 0);
  (void)printer;
}

// The end and the abort of a document are treated alike. dialogFlags is left alone here and
// cleared when the DC is deleted.
void EndOrAbortDoc(DcJobRecord& r) {
  r.pageSelector = -1;
  r.endPages = r.startPages = r.printToFileDone = r.pagesSinceReset = r.designatedPage = 0;
  r.applicationNameSet = r.jobNameSet = 0;
  FreeJobInfoWatermark(r.jobInfoWatermark);
  r.jobInfoWatermark = nullptr;
}

void ApplicationEscape(DcJobRecord& r, PVOID pvIn) {
  const auto* e = static_cast<const DOCEVENT_ESCAPE*>(pvIn);
  if (!e || e->cjInput <= 0 || !e->pvInData) return;
  const auto* text = static_cast<const WCHAR*>(e->pvInData);
  // The text need not be terminated, so the search for its end stops at the byte count the
  // application gave: 10 bytes are at most 5 characters.
  const size_t chars = wcsnlen(text, static_cast<size_t>(e->cjInput) / sizeof(WCHAR));
  // A later job name replaces an earlier one. An application name is taken just while the field is
  // empty, so the first one stays until StartDocPost clears it.
  if (e->iEscape == 11202) {
    r.jobNameSet = 1;
    r.devmode.jobName.set(std::u16string(text, chars).c_str(), 19);
  } else if (e->iEscape == 11200 && r.devmode.applicationName.length() == 0) {
    r.devmode.applicationName.set(std::u16string(text, chars).c_str(), 63);
    r.applicationNameSet = 1;
  }
}

bool SetJobParameters(HANDLE printer, DWORD jobId, const std::u16string& parameters) {
  auto job = ReadJob<JOB_INFO_2W>(printer, jobId, 2);
  if (!job) return false;
  // The job is written back as it was read, with new parameters. The other strings still point
  // into `job`, which must live until SetJobW returns.
  JOB_INFO_2W info = *reinterpret_cast<JOB_INFO_2W*>(job.get());
  info.pParameters = const_cast<LPWSTR>(parameters.c_str());
  // Leaves the job at its place in the queue.
  info.Position = JOB_POSITION_UNSPECIFIED;
  return SetJobW(printer, jobId, 2, reinterpret_cast<BYTE*>(&info), 0) != FALSE;
}

void WritePreviewFile(HANDLE printer, DWORD jobId, const DriverDevmode& dm) {
  std::u16string folder = DriverModuleFolder() ? DriverModuleFolder() : u"";
  std::u16string exe = folder + u"ZEPRE.EXE", dll = folder + u"ZEPRE.DLL";
  if (!FileExists(exe.c_str()) || !ModuleFileExists(dll.c_str())) return;
  // Paused before anything else, so that the job does not print ahead of its preview. It stays
  // paused if the viewer starts; each failure below ends in the resume on the last line.
  SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_PAUSE);
  WCHAR temp[MAX_PATH], file[MAX_PATH];
  bool started = false;
  if (GetTempPathW(MAX_PATH, temp) && GetTempFileNameW(temp, u"pre", 0, file)) {
    // 420 bytes of DEVMODE, two words at 420 and 422, the job id at 424 and the 9 characters of
    // the name from 428 to 445; the rest stays zero.
    BYTE record[468] = {};
    std::memcpy(record, dm.bytes(), 420);
    ze::StoreLe<WORD>(record + 420, static_cast<WORD>(dm.bandArea.get()));
    ze::StoreLe<WORD>(record + 422, static_cast<WORD>(dm.bandWidth.get()));
    ze::StoreLe<DWORD>(record + 424, jobId);
    const char16_t name[] = u"ZEPRE.DLL";
    for (size_t i = 0; i < 9; ++i) ze::StoreLe<WORD>(record + 428 + 2 * i, name[i]);
    // GetTempFileNameW with 0 has already created the file, so the existing one is opened and
    // emptied.
    HANDLE f = CreateFileW(file, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
      // A short write counts as a failure, and the viewer is then not started.
      bool ok = WriteFile(f, record, sizeof record, &written, nullptr) && written == sizeof record;
      CloseHandle(f);
      if (ok)
        started = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, nullptr, exe.c_str(), file, nullptr,
                                                           SW_SHOWNORMAL)) > 32;
    }
  }
  if (!started) SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_RESUME);
}

// Runs once the spooler has a job id: completes the job's parameter text, shows the print-time
// dialogs and may refuse the document with -1. For a RAW job the watermark and job-name parameters
// are left out.
int StartDocPost(DcJobRecord& r, HANDLE printer, HDC dc, PVOID pvIn, const PRINTER_INFO_2W* info) {
  ReleaseDocumentName(printer, dc, true);
  const DWORD jobId = pvIn ? *static_cast<const DWORD*>(pvIn) : 0;
  auto job = ReadJob<JOB_INFO_2W>(printer, jobId, 2);
  const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(job.get());
  const std::u16string datatype = j2 && j2->pDatatype ? j2->pDatatype : u"";
  const bool raw = ze::EqualsNoCase(std::u16string_view(datatype), u"RAW");
  // Each step below adds to this text and writes all of it back, because SetJobParameters replaces
  // the job's parameters.
  std::u16string parameters = j2 && j2->pParameters ? j2->pParameters : u"";
  WCHAR wmk[MAX_PATH] = {};
  JobInfoWatermarkModulePath(printer, info->pDriverName, wmk, MAX_PATH);
  if (j2 && !raw && *wmk) {
    int on = JobInfoWatermarkProtection(wmk, printer, jobId);
    // -1 leaves the parameters without a JOBINFOWMK entry.
    if (on != -1) {
      parameters += on ? u"JOBINFOWMK=1;" : u"JOBINFOWMK=0;";
      SetJobParameters(printer, jobId, parameters);
    }
  }
  DriverDevmode node;
  // The DC's stored DEVMODE replaces the record's before anything below reads or edits it; later
  // on it would undo those edits.
  if (FindDcDevmode(dc, &node)) r.devmode = node;
  DriverDevmode& dm = r.devmode;
  if (j2 && !raw && dm.preview.get() && !IsTestAccount()) WritePreviewFile(printer, jobId, dm);
  const WORD jobType = static_cast<WORD>(dm.jobType.get());
  // Needs bit 0 of jobOptions and either job type 2, or type 1 with collation and more than one
  // copy. A single copy of type 1 goes through without the dialog.
  if ((jobType == 2 || (jobType == 1 && (dm.pub.dmFields.get() & DM_COLLATE) && dm.pub.dmCopies.get() > 1)) &&
      (dm.jobOptions.get() & 1)) {
    PrintTimeJobTypeDialog(dc, &dm, r.jobTypeDialogShown);
    // Tells CreateOrReset that the dialog has been shown, so a reset with another copy count does
    // not bring it up again.
    r.dialogFlags |= 2;
    r.jobNameSet = 1;
    r.jobTypeDialogShown = 1;
    if (j2 && !raw) {
      // The job name goes in front, escaped: for "plan" the text reads JOBNAME=plan;JOBINFOWMK=1;
      // when the watermark entry was added before.
      std::u16string p = u"JOBNAME=" + EscapeJobParameter(Text(dm.jobName)) + u";" + parameters;
      parameters = p;
      SetJobParameters(printer, jobId, parameters);
    }
  }
  // Marks the document as started, without which a reset does not consider the job dialog.
  r.dialogFlags |= 1;
  dm.applicationName.set(u"");
  WCHAR jobInfo[MAX_PATH] = {};
  GetJobInfoDllPath(printer, info->pDriverName, jobInfo, MAX_PATH);
  std::u16string app;
  char record[kPrintingApplicationBytes];
  if (j2 && ModuleFileExists(jobInfo) && CallJobInfoModule(jobInfo, record)) {
    // An empty first field means there is no application name, and the executable's name is used.
    const char* name = record[0] ? record : record + kPrintingExecutableAt;
    WCHAR wide[129] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 129);
    // A name that fills the buffer is not terminated by the conversion.
    wide[128] = 0;
    app = wide;
  }
  if (!app.empty()) {
    // A prefix test, so "NT EMF 1.008" matches as well.
    if (datatype.rfind(u"NT EMF", 0) == 0) {
      // The name comes from the application: escaped, it can add no
      // parameter of its own.
      std::u16string p = u"APPNAME=" + EscapeJobParameter(app) + u";";
      // If both texts together would reach 1024 characters, the application name stays and the
      // earlier parameters are left out.
      if (p.size() + parameters.size() < 1024) p += parameters;
      parameters = p;
      SetJobParameters(printer, jobId, parameters);
    } else if (datatype.rfind(u"RAW", 0) == 0 || (datatype.empty() && PortBelongsToMonitor(info->pPortName, u"Internet Port"))) {
      // Here the name goes into the DEVMODE instead of the parameters, and the flag carries it
      // through later resets.
      dm.applicationName.set(app.c_str());
      r.applicationNameSet = 1;
    }
  }
  WORD paper = 0;
  // Size 256 is the user-defined paper and takes its number from the DEVMODE; others are looked up
  // in the model's paper list. Without model caps the number is 0.
  if (dm.pub.dmPaperSize.get() == 256) {
    paper = static_cast<WORD>(dm.letterCountry.get());
  } else if (const ModelCaps* caps = GetModelCaps(info->pDriverName)) {
    WORD out = 0;
    paper = QueryUserPaperList(caps, 16, &out, dm.pub.dmPaperSize.get(), nullptr);
  }
  // The paper number itself travels in the size argument with no data behind it. The Escape helper
  // would turn it into 0, so ExtEscape is called directly.
  ExtEscape(dc, 11100, paper, nullptr, 0, nullptr);
  const SHORT codeMode = dm.codePrintMode.get();
  // The dialogs come last in the condition, so they open just for a code print of mode 1 or 2.
  // Cancelling aborts the document and returns -1.
  if (dm.codePrintPassword.get() && (codeMode == 1 || codeMode == 2) && PrintTimeCodePrintDialogs(dc, &dm) == IDCANCEL) {
    AbortDoc(dc);
    return -1;
  }
  return 1;
}

}  // namespace

bool IsValCodePathAllowed(const std::u16string& path, std::u16string& resolved) {
  return ValCodePathAllowed(path, resolved);
}

void ForgetRepairedPrinterForTests() {
  // Takes the same lock as the repair test, which reads and writes this name.
  ModuleLockHold hold;
  last_repaired.clear();
}

// A null DEVMODE counts as one page. Layout 0 uses the stored number, layout 1 gives 2 when bit
// 0x20 is set, and all else gives 1.
LONG GetPagesPerSheet(const DriverDevmode* dm) {
  if (!dm) return 1;
  if (dm->layoutMode.get() == 0) return dm->pagesPerSheet.get();
  if (dm->layoutMode.get() == 1 && (dm->bookletFlags.get() & 0x20)) return 2;
  return 1;
}

// Tells whether the page now ending is the one the watermark is meant for. endPages counts pages
// from 0 and is compared with designatedPage before it goes up, so the first page has index 0.
// Both live in the record and are reset by StartDoc.
bool NextPageIsDesignated(DcJobRecord& r, const DriverDevmode& dm, WORD flags) {
  auto zeroTwoOne = [&] {
    const DWORD b = dm.bookletFlags.get();
    return (b & 2) ? 0 : (b & 0x20) ? 2 : 1;
  };
  const LONG c = dm.manualDuplexPages.get();
  const SHORT source = dm.pub.dmDefaultSource.get();
  if (!(flags & 2)) {
    // Without bit 0x2 no page is singled out, yet the count still moves for an odd manual-duplex
    // count above 1 from source 1 or 259.
    if (dm.manualDuplex.get() && c > 1 && (c & 1) && (source == 1 || source == 259)) ++r.endPages;
    return false;
  }
  // The page of a booklet is chosen once; afterwards the selector is no longer -1 and the choice
  // stays.
  if (r.pageSelector == -1 && dm.layoutMode.get() == 1) {
    const LONG s = dm.zero264.get() & 0xFFFF;
    r.pageSelector = s;
    if (s == 0) {
      // No selection yet: the page is counted and the next one tries again.
      r.pageSelector = -1;
      ++r.endPages;
      return false;
    }
    if (s == 1) {
      r.designatedPage = zeroTwoOne();
    } else {
      // w is 3 past the last whole signature, 2 for the last page of one and 1 for the others.
      // With signature 2, b is 8: s = 5 gives 1, s = 7 gives 2, s = 8 gives 3. With -1, b is 4: s
      // = 6 gives 1, s = 7 gives 2, s = 8 gives 3.
      LONG b, w = 0;
      const LONG signature = dm.bookletSignature.get();
      if (signature == -1) {
        b = 4;
        if (s % 4 == 0) w = 3;
      } else {
        b = 4 * signature;
        if (s >= b) w = 3;
      }
      if (w != 3 && b > 0) w = s % b == b - 1 ? 2 : 1;
      r.designatedPage = (dm.bookletFlags.get() & 4) ? w : zeroTwoOne();
    }
  } else {
    r.pageSelector = 0;
  }
  bool designated;
  if (dm.layoutMode.get() == 2) {
    LONG tiles = dm.posterSheets.get();
    // -1 stands for the full grid of rows by columns, and 0 becomes 1 to keep the division below
    // valid. With 4 tiles, page ends 0 to 3 all belong to page 0, so each tile of the designated
    // page matches.
    if (tiles == -1) tiles = dm.posterRows.get() * dm.posterColumns.get();
    if (tiles == 0) tiles = 1;
    designated = r.endPages / tiles == r.designatedPage;
  } else {
    if (dm.manualDuplex.get() && c > 1) {
      // Half the pages, rounded up: 4 gives 2 and 5 gives 3. Source 4 gives 1, and other sources
      // keep the earlier choice.
      if (source == 1 || source == 259) r.designatedPage = (c + 1) / 2;
      else if (source == 4) r.designatedPage = 1;
    }
    designated = r.endPages == r.designatedPage;
  }
  ++r.endPages;
  return designated;
}

// Finds the DC's record, loads what the handlers need and passes the event on. If the printer or
// its driver name cannot be read, no handler runs and the event still returns 1.
int DocumentEventBody(HANDLE printer, HDC dc, int event, ULONG, PVOID pvIn, ULONG, PVOID pvOut) {
  DcJobRecord* r = GetDcJobRecord(dc, event, pvIn);
  if (!r) r = FallbackDcJobRecord();
  int result = 1;
  DWORD failure = 0;  // the last error a refused event leaves
  PrinterInfo info = ReadPrinterInfo(printer);
  if (info && info->pDriverName) {
    DataStamp stamp{};
    // Comes before the switch because the handlers look up the model's defaults and caps, and
    // CreateOrReset needs the stamp it fills in.
    LoadModelData(info->pDriverName, &stamp, FALSE);
    const ModelDataFault* fault = ModelDataFaultOf(info->pDriverName);
    switch (event) {
      case DOCUMENTEVENT_CREATEDCPRE:
      case DOCUMENTEVENT_RESETDCPRE:
        // No DC on model data that does not read (the fault is in the event log).
        if (fault) {
          failure = fault->error;
          result = DOCUMENTEVENT_FAILURE;
          break;
        }
        // An application's DEVMODE whose header cannot be read as one makes
        // no DC: nothing of it is taken.
        if (const DEVMODEW* app = ApplicationDevmode(event, pvIn); app && !CheckedDevmodeSize(app)) {
          result = DOCUMENTEVENT_FAILURE;
          break;
        }
        CreateOrReset(*r, printer, dc, event, pvIn, pvOut, info.operator->(), stamp);
        break;
      case DOCUMENTEVENT_CREATEDCPOST:
      case DOCUMENTEVENT_RESETDCPOST: CreateOrResetPost(*r, printer, dc, event, pvIn); break;
      case DOCUMENTEVENT_STARTDOC: StartDoc(*r, printer, dc, pvIn, info.operator->()); break;
      case DOCUMENTEVENT_STARTPAGE: StartPage(*r, printer, dc, info.operator->()); break;
      case DOCUMENTEVENT_ENDPAGE: EndPage(*r, printer, dc, info.operator->()); break;
      case DOCUMENTEVENT_ENDDOC:
      case DOCUMENTEVENT_ABORTDOC: EndOrAbortDoc(*r); break;
      case DOCUMENTEVENT_DELETEDC:
        ReleaseDocumentName(printer, dc, true);
        // Clears dialogFlags too, which the end of a document leaves set; the DEVMODE that
        // CreateOrResetPost stored for the DC goes next.
        r->applicationNameSet = r->jobNameSet = r->dialogFlags = 0;
        RemoveDcDevmode(dc);
        ClearDcJobRecord(r);
        break;
      case DOCUMENTEVENT_ESCAPE: ApplicationEscape(*r, pvIn); break;
      case DOCUMENTEVENT_STARTDOCPOST: result = StartDocPost(*r, printer, dc, pvIn, info.operator->()); break;
      default: break;
    }
  }
  ReleaseDcJobRecord(r);
  // Set after the record is released, since calls made in between could replace the last error.
  if (failure) SetLastError(failure);
  return result;
}

extern "C" ZE_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID pvIn,
                                                 ULONG cbOut, PVOID pvOut) {
  return GuardedEntry<int>(kCategoryDocumentEvent, kIdDocumentEvent, 1,
                           [&] { return DocumentEventBody(printer, dc, event, cbIn, pvIn, cbOut, pvOut); });
}
